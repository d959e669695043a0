#include "command_line.h"

#include <string_view>

namespace {

constexpr std::string_view checker_dir_option = "--checker-dir=";
constexpr std::string_view time_bound_option = "--time-bound=";

bool starts_with(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// A whole number of seconds from 1 to 3600, or 0 when the text is not one.
int parse_seconds(std::string_view text) {
  if (text.empty() || text.size() > 4) return 0;
  int value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return 0;
    value = value * 10 + (c - '0');
  }
  return value <= 3600 ? value : 0;
}

// Reads the options before the protocol word; returns the index of that word,
// or 0 when there is none. The first unknown option is recorded in `parsed`,
// and the rest is still read, so that its judge error reaches the feedback folder.
int parse_options(int argc, char** argv, ParsedCommand& parsed) {
  int index = 1;
  for (; index < argc && starts_with(argv[index], "--"); ++index) {
    const std::string_view word = argv[index];
    const int seconds = starts_with(word, time_bound_option) ? parse_seconds(word.substr(time_bound_option.size())) : 0;
    if (starts_with(word, checker_dir_option) && word.size() > checker_dir_option.size()) {
      parsed.request.checker_dir = std::string(word.substr(checker_dir_option.size()));
    } else if (seconds > 0) {
      parsed.request.time_bound_seconds = seconds;
    } else if (parsed.failure.empty()) {
      parsed.failure = "unknown option " + std::string(word);
    }
  }
  if (!parsed.failure.empty()) return index < argc ? index : 0;
  if (index >= argc) {
    parsed.failure = "no protocol given: the first word must be kattis or cms";
    return 0;
  }
  return index;
}

Protocol protocol_named(std::string_view word) {
  if (word == "kattis") return Protocol::kattis;
  if (word == "cms") return Protocol::cms;
  return Protocol::unknown;
}

void parse_flags(int argc, char** argv, int first, ParsedCommand& parsed) {
  for (int index = first; index < argc && parsed.failure.empty(); ++index) {
    const std::string_view flag = argv[index];
    if (flag == "partial") {
      parsed.request.partial = true;
    } else if (flag == "raw") {
      parsed.request.raw = true;
    } else {
      parsed.failure = "unknown flag " + std::string(flag) + " (known: partial, raw)";
    }
  }
}

// Records `failure` unless an earlier one is there.
void record_failure(ParsedCommand& parsed, std::string failure) {
  if (parsed.failure.empty()) parsed.failure = std::move(failure);
}

}  // namespace

ParsedCommand parse_command_line(int argc, char** argv) {
  ParsedCommand parsed;
  const int at = parse_options(argc, argv, parsed);
  if (at == 0) return parsed;
  BridgeRequest& request = parsed.request;
  request.protocol = protocol_named(argv[at]);
  if (request.protocol == Protocol::unknown) {
    record_failure(parsed, "unknown protocol " + std::string(argv[at]) + " (known: kattis, cms)");
    return parsed;
  }
  // Both forms name a checker, then three paths: two files and the feedback
  // folder, or three files.
  if (argc - at < 5) {
    record_failure(parsed, request.protocol == Protocol::kattis
                               ? "usage: judge-bridge kattis CHECKER judge_input judge_answer feedback_dir [FLAG...]"
                               : "usage: judge-bridge cms CHECKER input correct_output contestant_output [FLAG...]");
    return parsed;
  }
  request.checker = argv[at + 1];
  request.input = argv[at + 2];
  request.answer = argv[at + 3];
  if (request.protocol == Protocol::kattis) {
    request.feedback_dir = argv[at + 4];
  } else {
    request.output = argv[at + 4];
  }
  parse_flags(argc, argv, at + 5, parsed);
  return parsed;
}
