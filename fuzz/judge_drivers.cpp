#include "judge_drivers.h"

#include <unistd.h>

#include "bridge_command_line.h"
#include "checker_drivers.h"
#include "judge_grading.h"
#include "judge_program.h"
#include "judge_request.h"
#include "text/screen.h"
#include "standard_streams.h"
#include "testlib_program.h"
#include "testlib_request.h"

namespace {

// As serve_judge_request does, but for the time bound: a refused call is
// reported with its status, any other graded.
void serve(const ParsedRequest& parsed) {
  if (!parsed.failure.empty()) refuse_judge_request(parsed);
  open_screen();
  if (parsed.request.protocol == Protocol::package) read_standard_input_as_it_comes();
  grade_for_judge(parsed.request);
}

}  // namespace

void set_judge_output_aside(int judge_output, int screen) {
  if (dup2(judge_output, STDOUT_FILENO) < 0) __builtin_trap();
  if (!set_standard_output_aside().empty()) __builtin_trap();
  // The pipe put in its place is never read: a long run of checks would fill it.
  if (dup2(screen, STDOUT_FILENO) < 0) __builtin_trap();
}

int run_judge_driven(std::string_view name, bool bridge, int argc, char** argv, int& bound_status) {
  const CheckerEntry& checker = registered_checker(name);
  bound_status = -1;
  return until_process_end([&] {
    const std::string program = bridge ? "judge-bridge" : "judge-" + std::string(name);
    answer_info_request_if_asked(argc, argv, program, bridge ? bridge_usage() : judge_program_usage(name),
                                 refusal_status);
    const ParsedRequest parsed =
        bridge ? parse_bridge_command_line(argc, argv) : parse_judge_command_line(checker, argc, argv);
    bound_status = time_bound_status(parsed);
    serve(parsed);
  });
}

int run_testlib_driven(std::string_view name, int argc, char** argv) {
  const CheckerEntry& checker = registered_checker(name);
  return until_process_end([&] {
    answer_testlib_info_if_asked(checker, argc, argv);
    const ParsedRequest parsed = parse_testlib_command_line(checker, argc, argv);
    if (!parsed.failure.empty()) refuse_testlib_call(parsed);
    open_screen();
    grade_for_judge(parsed.request);
  });
}
