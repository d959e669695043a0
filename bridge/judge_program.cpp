#include "judge_program.h"

#include <string>
#include "system/text_view.h"

#include "feedback_files.h"
#include "judge_grading.h"
#include "protocols.h"
#include "run/standard_descriptors.h"
#include "standard_streams.h"
#include "text/text_file.h"
#include "time_bound.h"

namespace {

// Why the request that its words allow cannot be graded, or "".
std::string request_failure(const JudgeProtocol& protocol, const JudgeRequest& request,
                            const std::string& input_failure) {
  if (protocol.feedback_folder) {
    const std::string failure = feedback_folder_failure(request.feedback_dir);
    if (!failure.empty()) return failure;
  }
  return protocol.team_on_standard_input ? input_failure : "";
}

}  // namespace

int time_bound_status(const ParsedRequest& parsed) {
  return parsed.failure.empty() ? protocol_of(parsed.request.protocol).judge_error_status : refusal_status;
}

int refuse_judge_request(const ParsedRequest& parsed) {
  return report_judge_error(parsed.request, parsed.failure, refusal_status);
}

StepEnd answer_info_request_if_asked(int argc, char** argv, const std::string& program, const std::string& usage,
                                     int status_among_words) {
  const InfoRequest info = info_request_anywhere(argc, argv);
  if (info == InfoRequest::none) return {false, 0};
  return answer_info_request(info, program, usage, status_among_words, argc == 2, judge_standard_output());
}

JudgeStart start_judge_program(int argc, char** argv, const std::string& program, const std::string& usage) {
  const StepEnd answered = answer_info_request_if_asked(argc, argv, program, usage, refusal_status);
  if (answered.ended) return {true, answered.status, ""};
  // Asked before a closed standard input can be given /dev/null in its place,
  // and a closed standard error likewise.
  note_standard_error_at_start();
  std::string input_failure = standard_input_failure();
  if (prepare_standard_descriptors() != 0) {
    // No file may be opened now, or it would take a closed standard
    // descriptor's place: the reason goes to standard error alone, as for a
    // request of no protocol yet.
    const JudgeRequest none;
    return {true,
            report_judge_error(none, "a closed standard descriptor cannot be opened on /dev/null",
                               protocol_of(none.protocol).judge_error_status),
            ""};
  }
  return {false, 0, input_failure};
}

// The time bound runs from the first step that may wait, the report of a
// request that cannot be served included. A refused call ends with
// refusal_status, at the bound too.
int serve_judge_request(const ParsedRequest& parsed, const std::string& input_failure) {
  const JudgeRequest& request = parsed.request;
  const JudgeProtocol& protocol = protocol_of(request.protocol);
  const int status = time_bound_status(parsed);
  start_time_bound(request, status, protocol.feedback_folder ? request.feedback_dir : "");
  if (!parsed.failure.empty()) return refuse_judge_request(parsed);
  const std::string failure = request_failure(protocol, request, input_failure);
  if (!failure.empty()) return report_judge_error(request, failure, status);
  const std::string aside = set_standard_output_aside();
  if (!aside.empty()) return report_judge_error(request, aside, status);
  open_screen();
  if (protocol.team_on_standard_input) read_standard_input_as_it_comes();
  return grade_for_judge(request);
}

int run_judge_program(const CheckerEntry& checker, const JudgeForm& form, int argc, char** argv) {
  const std::string name = "judge-" + std::string(checker.name);
  const JudgeStart start = start_judge_program(argc, argv, name, form.usage(checker.name));
  if (start.ended) return start.status;
  return serve_judge_request(form.parse(checker, argc, argv), start.input_failure);
}
