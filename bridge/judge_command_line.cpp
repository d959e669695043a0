#include "judge_command_line.h"

#include <sys/stat.h>

#include <cerrno>
#include "system/text_view.h"

#include "protocols.h"

namespace {

constexpr TextView time_bound_option = "--time-bound=";
constexpr TextView checker_dir_option = "--checker-dir=";

// Whether `flag` is one of the words of `group`.
bool group_has(TextView group, TextView flag) {
  while (!group.empty()) {
    const std::size_t bar = group.find('|');
    if (group.substr(0, bar) == flag) return true;
    if (bar == TextView::npos) break;
    group.remove_prefix(bar + 1);
  }
  return false;
}

bool form_accepts(const JudgeProtocol& form, TextView flag) {
  for (const TextView group : form.flag_groups) {
    if (!group.empty() && group_has(group, flag)) return true;
  }
  return false;
}

// Every flag word of the form: "batch, outputonly, partial, raw".
std::string known_flags(const JudgeProtocol& form) {
  std::string known;
  for (const TextView group : form.flag_groups) {
    if (group.empty()) continue;
    for (const char c : group) known += c == '|' ? std::string(", ") : std::string(1, c);
    known += ", ";
  }
  return known.substr(0, known.size() - 2);
}

bool starts_with(TextView text, TextView prefix) { return text.substr(0, prefix.size()) == prefix; }

// A whole number of seconds from 1 to 3600, or 0 when the text is not one.
int parse_seconds(TextView text) {
  if (text.empty() || text.size() > 4) return 0;
  int value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return 0;
    value = value * 10 + (c - '0');
  }
  return value <= 3600 ? value : 0;
}

}  // namespace

namespace {

std::string known_options(bool bridge) {
  return bridge ? "--time-bound=SECONDS, --checker-dir=DIR" : "--time-bound=SECONDS";
}

bool is_known_option(TextView word, bool bridge) {
  return starts_with(word, time_bound_option) ||
         (bridge && starts_with(word, checker_dir_option) && word.size() > checker_dir_option.size());
}

// Why a word that starts with '-' and stands where an option may not is refused.
std::string misplaced_dash_word(TextView word, bool bridge) {
  if (is_known_option(word, bridge)) return "option " + std::string(word) + " must come before the judge's words";
  return "unknown option " + std::string(word) + " (known: " + known_options(bridge) + ")";
}

// Why a file word of the judge's cannot name the file of `role`, or "".
std::string file_word_failure(TextView word, TextView role, bool bridge) {
  if (word.empty()) return std::string(role) + " is an empty word: it names no file";
  if (is_dash_word(word)) return misplaced_dash_word(word, bridge);
  return "";
}

}  // namespace

// --checker-dir=DIR is judge-bridge's only: the checks are built in, so it is
// taken and has no effect. Every word that starts with '-' before the judge's
// words is an option, known or refused.
int parse_options(int argc, char** argv, bool bridge, ParsedRequest& parsed) {
  int index = 1;
  for (; index < argc && is_dash_word(argv[index]); ++index) {
    const TextView word = argv[index];
    if (starts_with(word, time_bound_option)) {
      const int seconds = parse_seconds(word.substr(time_bound_option.size()));
      if (seconds == 0) {
        record_failure(parsed, "option --time-bound takes a whole number of seconds from 1 to 3600, not " +
                                   std::string(word.substr(time_bound_option.size())));
      } else {
        parsed.request.time_bound_seconds = seconds;
      }
    } else if (!is_known_option(word, bridge)) {
      record_failure(parsed, misplaced_dash_word(word, bridge));
    }
  }
  return index;
}

namespace {

void parse_flags(int argc, char** argv, int first, bool bridge, ParsedRequest& parsed) {
  JudgeRequest& request = parsed.request;
  const JudgeProtocol& form = protocol_of(request.protocol);
  for (int index = first; index < argc; ++index) {
    const TextView flag = argv[index];
    if (form_accepts(form, flag)) {
      request.raw = request.raw || flag == "raw";
      request.partial = request.partial || flag == "partial";
    } else if (is_dash_word(flag)) {
      record_failure(parsed, misplaced_dash_word(flag, bridge));
    } else {
      record_failure(parsed, "unknown flag " + std::string(flag) + " (known: " + known_flags(form) + ")");
    }
  }
}

// The name of the form's path `index`, as its usage writes it: judge_answer.
TextView path_name(const JudgeProtocol& form, int index) {
  TextView names = form.paths;
  for (int skipped = 0; skipped < index; ++skipped) names.remove_prefix(names.find(' ') + 1);
  return names.substr(0, names.find(' '));
}

}  // namespace

void parse_paths(int argc, char** argv, int first, bool bridge, ParsedRequest& parsed) {
  JudgeRequest& request = parsed.request;
  const JudgeProtocol& form = protocol_of(request.protocol);
  // A broken file word may mean a shifted call: no word of it names the
  // feedback folder then, and the reason goes to standard error alone.
  for (int index = 0; index < 3; ++index) {
    const std::string failure = file_word_failure(argv[first + index], path_name(form, index), bridge);
    if (!failure.empty()) {
      record_failure(parsed, failure);
      return;
    }
  }
  request.input = argv[first];
  request.answer = argv[first + 1];
  if (form.feedback_folder) {
    request.feedback_dir = argv[first + 2];
  } else {
    request.output = argv[first + 2];
  }
  parse_flags(argc, argv, first + 3, bridge, parsed);
}

// The third word tells the protocol: a feedback folder or a user_output file.
ThirdWord third_word_kind(const char* path, int& error) {
  struct stat info{};
  if (stat(path, &info) != 0) {
    error = errno;
    return ThirdWord::nothing;
  }
  return S_ISDIR(info.st_mode) ? ThirdWord::folder : ThirdWord::other;
}

namespace {

// The judge's words before they tell the protocol.
constexpr TextView word_names[] = {"the judge's first word", "the judge's second word",
                                           "the judge's third word"};

}  // namespace

int judge_words_at(int argc, char** argv, const std::string& usage, ParsedRequest& parsed) {
  const int at = parse_options(argc, argv, false, parsed);
  if (argc - at < 3) {
    record_failure(parsed, usage);
    return -1;
  }
  // A shifted or broken call is refused before its third word is looked at:
  // its files would be taken in the wrong roles.
  for (int index = 0; index < 3; ++index) {
    const std::string failure = file_word_failure(argv[at + index], word_names[index], false);
    if (!failure.empty()) {
      record_failure(parsed, failure);
      return -1;
    }
  }
  return at;
}

std::string usage_line(Protocol protocol, TextView program, TextView before_paths) {
  const JudgeProtocol& form = protocol_of(protocol);
  std::string line = std::string(program) + " [--time-bound=SECONDS] " + std::string(before_paths) +
                     std::string(form.paths);
  for (const TextView group : form.flag_groups) {
    if (!group.empty()) line += " [" + std::string(group) + "]";
  }
  return line + std::string(form.team_output);
}
