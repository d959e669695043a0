#include "judge_drivers.h"

#include <unistd.h>

#include "bridge_command_line.h"
#include "checker_drivers.h"
#include "judge_command_line.h"
#include "judge_name_command_line.h"
#include "judge_grading.h"
#include "judge_program.h"
#include "protocols.h"
#include "standard_streams.h"
#include "status/io_status.h"
#include "testlib_program.h"
#include "testlib_protocol.h"
#include "text/screen.h"

namespace {

// As a judge program starts: the check's screen open, and the I/O status
// clear, as a new process's is (a run that ended in a run-time error left its
// code pending).
void start_grading() {
  io_result();
  open_screen();
}

// As serve_judge_request does, but for the time bound: a refused call is
// reported with its status, any other graded.
int serve(const ParsedRequest& parsed) {
  if (!parsed.failure.empty()) return refuse_judge_request(parsed);
  start_grading();
  if (protocol_of(parsed.request.protocol).team_on_standard_input) read_standard_input_as_it_comes();
  return grade_for_judge(parsed.request);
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
  const std::string program = bridge ? "judge-bridge" : "judge-" + std::string(name);
  const StepEnd answered =
      answer_info_request_if_asked(argc, argv, program, bridge ? bridge_usage() : judge_program_usage(name),
                                   refusal_status);
  if (answered.ended) return answered.status;
  const ParsedRequest parsed =
      bridge ? parse_bridge_command_line(argc, argv) : parse_judge_command_line(checker, argc, argv);
  bound_status = time_bound_status(parsed);
  return serve(parsed);
}

// The testlib form answers --help and --version on the process's standard
// output itself, where the judge would read them: the judge's output is put
// there for that answer alone, and the screen back after it.
StepEnd answer_testlib_info_to_judge(const CheckerEntry& checker, int argc, char** argv) {
  const int screen = dup(STDOUT_FILENO);
  if (screen < 0 || dup2(judge_standard_output(), STDOUT_FILENO) < 0) __builtin_trap();
  const StepEnd answered = answer_testlib_info_if_asked(checker, argc, argv);
  if (dup2(screen, STDOUT_FILENO) < 0) __builtin_trap();
  close(screen);
  return answered;
}

int run_testlib_driven(std::string_view name, int argc, char** argv) {
  const CheckerEntry& checker = registered_checker(name);
  const StepEnd answered = answer_testlib_info_to_judge(checker, argc, argv);
  if (answered.ended) return answered.status;
  const ParsedRequest parsed = parse_testlib_command_line(checker, argc, argv);
  if (!parsed.failure.empty()) return refuse_testlib_call(parsed);
  start_grading();
  return grade_for_judge(parsed.request);
}
