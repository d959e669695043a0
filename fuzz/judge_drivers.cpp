#include "judge_drivers.h"

#include <unistd.h>

#include "bridge_command_line.h"
#include "checker_drivers.h"
#include "judge_grading.h"
#include "protocols.h"
#include "status/io_status.h"
#include "judge_command_line.h"
#include "text/screen.h"
#include "standard_streams.h"
#include "testlib_protocol.h"

namespace {

// As serve_judge_request does, but for the time bound.
int grade(const ParsedRequest& parsed) {
  if (!parsed.failure.empty()) __builtin_trap();  // the targets build only command lines a judge may give
  // A run that ended in a run-time error left its code pending; a process starts clear.
  io_result();
  open_screen();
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

int run_judge_driven(std::string_view name, bool bridge, int argc, char** argv) {
  const CheckerEntry& checker = registered_checker(name);
  return grade(bridge ? parse_bridge_command_line(argc, argv) : parse_judge_command_line(checker, argc, argv));
}

int run_testlib_driven(std::string_view name, int argc, char** argv) {
  const CheckerEntry& checker = registered_checker(name);
  return grade(parse_testlib_command_line(checker, argc, argv));
}
