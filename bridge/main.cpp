#include "bridge_command_line.h"
#include "judge_program.h"

int main(int argc, char** argv) {
  const std::string input_failure = start_judge_program(argc, argv, "judge-bridge", bridge_usage());
  serve_judge_request(parse_bridge_command_line(argc, argv), input_failure);
}
