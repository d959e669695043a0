#include "judge_name_command_line.h"

#include <cstring>
#include "system/text_view.h"

#include "judge_command_line.h"

namespace {

TextView base_name(TextView path) { return path.substr(path.rfind('/') + 1); }

// CMS calls its checker with these names alone. Three files named otherwise
// may be testlib's call, the contestant's output second and the answer
// third: graded as CMS's, the answer would be taken for the output.
constexpr TextView cms_answer_name = "correct_output.txt";
constexpr TextView cms_output_name = "user_output.txt";

bool named_as_cms(TextView answer, TextView output) {
  return base_name(answer) == cms_answer_name && base_name(output) == cms_output_name;
}

}  // namespace

ParsedRequest parse_judge_command_line(const CheckerEntry& checker, int argc, char** argv) {
  ParsedRequest parsed;
  parsed.request.checker = &checker;
  const std::string name = "judge-" + std::string(checker.name);
  const int at = judge_words_at(
      argc, argv, "usage: " + usage_line(Protocol::package, name, "") + ", or " + usage_line(Protocol::cms, name, ""),
      parsed);
  if (at < 0) return parsed;
  int error = 0;
  const ThirdWord third = third_word_kind(argv[at + 2], error);
  if (third == ThirdWord::nothing) {
    record_failure(parsed, std::string(argv[at + 2]) + " names neither a feedback folder nor a user_output file: " +
                               std::strerror(error));
    return parsed;
  }
  if (third == ThirdWord::folder) {
    parsed.request.protocol = Protocol::package;
  } else if (named_as_cms(argv[at + 1], argv[at + 2])) {
    parsed.request.protocol = Protocol::cms;
  } else {
    // Three files in another order are testlib's call, and are answered as
    // testlib's checkers answer: a failure, never a grade.
    parsed.request.protocol = Protocol::testlib;
    record_failure(parsed, "judge-" + std::string(checker.name) + " takes three files only as CMS names them (" +
                               std::string(cms_answer_name) + " and " + std::string(cms_output_name) +
                               "); a judge that calls INPUT OUTPUT ANSWER needs testlib-" + std::string(checker.name) +
                               ", and judge-bridge cms " + std::string(checker.name) + " takes CMS's call under any names");
    return parsed;
  }
  parse_paths(argc, argv, at, false, parsed);
  return parsed;
}

std::string judge_program_usage(TextView checker) {
  const std::string name = "judge-" + std::string(checker);
  return "usage: " + usage_line(Protocol::package, name, "") + "\n" +
         "       " + usage_line(Protocol::cms, name, "") + "\n" +
         "Grades one team output with the check of " + std::string(checker) +
         ", as a problem package's output validator (exit 42 accepted, 43 wrong answer) or as CMS's checker "
         "(the score on standard output, the message on standard error). A third word that is a folder is the "
         "feedback folder of the first form; the second form takes CMS's names, correct_output.txt and "
         "user_output.txt. Any other exit status is a judge error.\n";
}
