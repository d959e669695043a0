/*
 * Turns a judge program's command line into a ParsedRequest. Options are read first, then the kind
 * of file the third word names picks the protocol, and only then are the paths stored and the
 * trailing flags checked, because both steps depend on that protocol. A fault in an option or flag
 * does not stop the parsing: the first one is kept as the failure while the remaining fields are
 * still filled in.
 */
#include "judge_request.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <string_view>


namespace {

constexpr std::string_view time_bound_option = "--time-bound=";
constexpr std::string_view checker_dir_option = "--checker-dir=";
constexpr std::string_view package_flags = "partial, raw";
constexpr std::string_view cms_flags = "batch, outputonly, partial, raw";

bool starts_with(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

bool is_option(std::string_view word) { return starts_with(word, "--"); }

// A whole number of seconds from 1 to 3600, or 0 when the text is not one.
int parse_seconds(std::string_view text) {
  // Four characters at most keep the value within 9999, so the sum below cannot overflow.
  if (text.empty() || text.size() > 4) return 0;
  int value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return 0;
    value = value * 10 + (c - '0');
  }
  // "90" gives 9, then 9 * 10 + 0 = 90; "3601" passes the length check but gives 0 here, and "0"
  // is 0 by itself, so both are refused.
  return value <= 3600 ? value : 0;
}

}  // namespace

void record_failure(ParsedRequest& parsed, std::string failure) {
  // The earliest fault wins: after an unknown option, a missing path does not replace the message
  // with the usage text.
  if (parsed.failure.empty()) parsed.failure = std::move(failure);
}

// --checker-dir=DIR is judge-bridge's only: the checks are built in, so it is
// taken and has no effect.
int parse_options(int argc, char** argv, bool bridge, ParsedRequest& parsed) {
  const std::string known = bridge ? "--time-bound=SECONDS, --checker-dir=DIR" : "--time-bound=SECONDS";
  int index = 1;
  // Stops at the first word without a leading "--" and returns its index, which callers take as
  // the first path. The index equals argc when only options were given.
  for (; index < argc && is_option(argv[index]); ++index) {
    const std::string_view word = argv[index];
    if (starts_with(word, time_bound_option)) {
      const int seconds = parse_seconds(word.substr(time_bound_option.size()));
      if (seconds == 0) {
        record_failure(parsed, "option --time-bound takes a whole number of seconds from 1 to 3600, not " +
                                   std::string(word.substr(time_bound_option.size())));
      } else {
        // When the option is repeated, the last valid value stands.
        parsed.request.time_bound_seconds = seconds;
      }
    } else if (bridge && starts_with(word, checker_dir_option) && word.size() > checker_dir_option.size()) {
      // An empty DIR does not get here: "--checker-dir=" alone is reported as an unknown option.
      continue;
    } else {
      record_failure(parsed, "unknown option " + std::string(word) + " (known: " + known + ")");
    }
  }
  return index;
}

namespace {

// The protocol must be set before this call, since it decides whether the CMS task types are
// accepted.
void parse_flags(int argc, char** argv, int first, ParsedRequest& parsed) {
  JudgeRequest& request = parsed.request;
  const bool cms = request.protocol == Protocol::cms;
  for (int index = first; index < argc; ++index) {
    const std::string_view flag = argv[index];
    if (flag == "raw") {
      request.raw = true;
    } else if (flag == "partial") {
      request.partial = true;
    } else if (cms && (flag == "batch" || flag == "outputonly")) {
      continue;  // CMS's task type; the grading is the same
    } else if (is_option(flag)) {
      record_failure(parsed, "option " + std::string(flag) + " must come before the judge's words");
    } else {
      record_failure(parsed, "unknown flag " + std::string(flag) + " (known: " +
                                 std::string(cms ? cms_flags : package_flags) + ")");
    }
  }
}

}  // namespace

// The caller must have checked that three words exist from `first` on, and must have set the
// protocol, which decides where the third one is stored.
void parse_paths(int argc, char** argv, int first, ParsedRequest& parsed) {
  JudgeRequest& request = parsed.request;
  request.input = argv[first];
  request.answer = argv[first + 1];
  if (request.protocol == Protocol::package) {
    request.feedback_dir = argv[first + 2];
  } else {
    request.output = argv[first + 2];
  }
  parse_flags(argc, argv, first + 3, parsed);
}

namespace {

enum class ThirdWord { folder, other, nothing };

// The third word tells the protocol: a feedback folder or a user_output file.
ThirdWord third_word_kind(const char* path, int& error) {
  struct stat info{};
  // stat follows symbolic links, so a link to a folder counts as a folder.
  if (stat(path, &info) != 0) {
    error = errno;
    return ThirdWord::nothing;
  }
  return S_ISDIR(info.st_mode) ? ThirdWord::folder : ThirdWord::other;
}

}  // namespace

ParsedRequest parse_judge_command_line(const CheckerEntry& checker, int argc, char** argv) {
  ParsedRequest parsed;
  parsed.request.checker = &checker;
  const int at = parse_options(argc, argv, false, parsed);
  // With one option and three paths argc is 5 and `at` is 2, which leaves exactly 3. With fewer
  // words the protocol stays unknown.
  if (argc - at < 3) {
    record_failure(parsed, "usage: judge-" + std::string(checker.name) +
                               " judge_input judge_answer feedback_dir [partial] [raw] < team_output, or " +
                               "input correct_output user_output [batch|outputonly]");
    return parsed;
  }
  int error = 0;
  const ThirdWord third = third_word_kind(argv[at + 2], error);
  // A path that does not exist must stop here: taken as a file, a mistyped feedback folder would
  // turn a package call into a CMS one.
  if (third == ThirdWord::nothing) {
    record_failure(parsed, std::string(argv[at + 2]) + " names neither a feedback folder nor a user_output file: " +
                               std::strerror(error));
    return parsed;
  }
  parsed.request.protocol = third == ThirdWord::folder ? Protocol::package : Protocol::cms;
  parse_paths(argc, argv, at, parsed);
  return parsed;
}

std::string judge_program_usage(std::string_view checker) {
  const std::string name = "judge-" + std::string(checker);
  return "usage: " + name + " [--time-bound=SECONDS] judge_input judge_answer feedback_dir [partial] [raw] < team_output\n" +
         "       " + name + " [--time-bound=SECONDS] input correct_output user_output [batch|outputonly] [raw]\n" +
         "Grades one team output with the check of " + std::string(checker) +
         ", as a problem package's output validator (exit 42 accepted, 43 wrong answer) or as CMS's checker "
         "(the score on standard output, the message on standard error). A third word that is a folder is the "
         "feedback folder of the first form. Any other exit status is a judge error.\n";
}

