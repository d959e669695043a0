#include "testlib_request.h"

#include <utility>
#include <vector>

#include "testlib_build.h"

namespace {

bool is_named_option(TextView word) { return word == "--testset" || word == "--group"; }

bool is_appes(TextView word) { return word == "-appes" || word == "-APPES"; }

// Records `failure` unless an earlier one is there.
void note_failure(ParsedRequest& parsed, std::string failure) {
  if (parsed.failure.empty()) parsed.failure = std::move(failure);
}

std::string call_words(TextView checker) {
  return "testlib-" + std::string(checker) + " INPUT OUTPUT ANSWER [RESULT_FILE [-appes]]";
}

}  // namespace

ParsedRequest parse_testlib_command_line(const CheckerEntry& checker, int argc, char** argv) {
  ParsedRequest parsed;
  JudgeRequest& request = parsed.request;
  request.protocol = Protocol::testlib;
  request.checker = &checker;
  std::vector<std::string> words;
  for (int index = 1; index < argc; ++index) {
    const TextView word = argv[index];
    if (!is_named_option(word)) {
      words.emplace_back(word);
    } else if (++index == argc) {
      note_failure(parsed, "option " + std::string(word) + " takes a name");
      return parsed;
    }
  }
  if (words.size() < 3 || words.size() > 5) {
    note_failure(parsed, "usage: " + call_words(checker.name) + ", not " + std::to_string(words.size()) +
                               " file words");
    return parsed;
  }
  request.input = words[0];
  request.output = words[1];
  request.answer = words[2];
  if (built_for_ejudge || words.size() == 3) return parsed;
  if (words.size() == 5 && !is_appes(words[4])) {
    note_failure(parsed, "the fifth word must be -appes or -APPES, not " + words[4]);
    return parsed;
  }
  request.result_file = words[3];
  request.appes = words.size() == 5;
  return parsed;
}

std::string testlib_usage(TextView checker) {
  const std::string wrong = built_for_ejudge ? "5" : "1";
  const std::string fail = built_for_ejudge ? "6" : "3";
  const std::string result_file = built_for_ejudge
                                      ? "Built for ejudge, RESULT_FILE and -appes are taken and ignored."
                                      : "A RESULT_FILE gets the message (with -appes, testlib's XML line).";
  return "usage: " + call_words(checker) + " [--testset NAME] [--group NAME]\n" +
         "Grades the contestant's OUTPUT against the jury's ANSWER with the check of " + std::string(checker) +
         ", as a checker written with testlib: exit 0 and \"ok\" on standard error for full marks, " + wrong +
         " and \"wrong answer\" for a wrong one, 7 and \"points\" for partial points, " + fail +
         " and \"FAIL\" when the jury's files or the call are at fault. " + result_file + "\n";
}
