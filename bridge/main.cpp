/*
 * Runs one judge call: start-up may end the process with its own status, otherwise the parsed
 * request is served.
 */
#include "bridge_command_line.h"
#include "judge_program.h"
#include "run/process_exit.h"

int main(int argc, char** argv) {
  const JudgeStart start = start_judge_program(argc, argv, "judge-bridge", bridge_usage());
  if (start.ended) exit_process(start.status);
  exit_process(serve_judge_request(parse_bridge_command_line(argc, argv), start.input_failure));
}
