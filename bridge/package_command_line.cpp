/*
 * Turns an output validator's command line into a ParsedRequest and builds the matching usage
 * text. The third judge word decides the path: one that names nothing or is not a folder is
 * recorded as a failure in the returned value, and only a folder lets the paths be parsed. A
 * caller therefore learns of a refusal from the result, not from an exception or exit here.
 */
#include "package_command_line.h"

#include <cstring>
#include "system/text_view.h"

#include "judge_command_line.h"
#include "protocols.h"

ParsedRequest parse_package_command_line(const CheckerEntry& checker, int argc, char** argv) {
  ParsedRequest parsed;
  parsed.request.checker = &checker;
  const std::string name = "judge-" + std::string(checker.name);
  const int at = judge_words_at(argc, argv, "usage: " + usage_line(Protocol::package, name, ""), parsed);
  if (at < 0) return parsed;
  int error = 0;
  // The index marks the first judge word, so with it at 1 the feedback folder is argv[3].
  const ThirdWord third = third_word_kind(argv[at + 2], error);
  if (third == ThirdWord::nothing) {
    record_failure(parsed, std::string(argv[at + 2]) + " names no feedback folder: " + std::strerror(error));
    return parsed;
  }
  if (third == ThirdWord::other) {
    // A file there is another judge's call (CMS's or testlib's), whose
    // files would be taken in the wrong roles: refused, never graded.
    record_failure(parsed, std::string(argv[at + 2]) + " is not a folder: this output validator takes " +
                               std::string(protocol_of(Protocol::package).paths) + " alone, the third a feedback folder");
    return parsed;
  }
  // Set only after both refusals have returned.
  parsed.request.protocol = Protocol::package;
  parse_paths(argc, argv, at, false, parsed);
  return parsed;
}

std::string package_program_usage(TextView checker) {
  const std::string name = "judge-" + std::string(checker);
  return "usage: " + usage_line(Protocol::package, name, "") + "\n" +
         "Grades one team output with the check of " + std::string(checker) +
         " as this problem package's output validator: exit 42 accepted, 43 wrong answer, and any other exit "
         "status a judge error.\n";
}
