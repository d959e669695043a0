#include "judge_drivers.h"

#include <unistd.h>

#include "bridge_command_line.h"
#include "checker_registry.h"
#include "status/io_status.h"
#include "judge_grading.h"
#include "judge_request.h"
#include "run/process_exit.h"
#include "text/screen.h"
#include "standard_streams.h"
#include "testlib_request.h"

namespace {

// The process's end, turned into a return to the fuzzer.
struct ProcessEnd {
  int status;
};

const CheckerEntry& registered(std::string_view name) {
  for (const CheckerEntry& entry : checker_registry) {
    if (entry.name == name) return entry;
  }
  __builtin_trap();  // a fuzz target names a checker of the registry
}

// As serve_judge_request does, but for the time bound.
void grade(const ParsedRequest& parsed) {
  if (!parsed.failure.empty()) __builtin_trap();  // the targets build only command lines a judge may give
  open_screen();
  if (parsed.request.protocol == Protocol::package) read_standard_input_as_it_comes();
  grade_for_judge(parsed.request);
}

}  // namespace

void exit_process(int status) { throw ProcessEnd{status}; }

void set_judge_output_aside(int judge_output, int screen) {
  if (dup2(judge_output, STDOUT_FILENO) < 0) __builtin_trap();
  if (!set_standard_output_aside().empty()) __builtin_trap();
  // The pipe put in its place is never read: a long run of checks would fill it.
  if (dup2(screen, STDOUT_FILENO) < 0) __builtin_trap();
}

namespace {

// The exit status that the grading of `parsed` ends with.
int graded(const ParsedRequest& parsed) {
  // A run that ended in a report left its code pending; a process starts clear.
  io_result();
  try {
    grade(parsed);
  } catch (const ProcessEnd& end) {
    return end.status;
  }
  __builtin_trap();  // a grading never returns
}

}  // namespace

int run_judge_driven(std::string_view name, bool bridge, int argc, char** argv) {
  const CheckerEntry& checker = registered(name);
  return graded(bridge ? parse_bridge_command_line(argc, argv) : parse_judge_command_line(checker, argc, argv));
}

int run_testlib_driven(std::string_view name, int argc, char** argv) {
  return graded(parse_testlib_command_line(registered(name), argc, argv));
}
