#include "testlib_request.h"

#include <sys/stat.h>

#include <vector>

#include "testlib_build.h"

namespace {

bool is_named_option(std::string_view word) { return word == "--testset" || word == "--group"; }

bool is_appes(std::string_view word) { return word == "-appes" || word == "-APPES"; }

std::string call_words(std::string_view checker) {
  return "testlib-" + std::string(checker) + " INPUT OUTPUT ANSWER [RESULT_FILE [-appes]]";
}

constexpr std::string_view file_word_names[] = {"INPUT", "OUTPUT", "ANSWER", "RESULT_FILE"};

// The words of the call, the named options taken out; "" when they are
// words of testlib's form, else why not. A word that starts with '-' is
// never a file: it is refused unless it may be -appes, the fifth word.
std::string take_words(int argc, char** argv, std::vector<std::string>& words) {
  for (int index = 1; index < argc; ++index) {
    const std::string_view word = argv[index];
    if (is_named_option(word)) {
      if (++index == argc) return "option " + std::string(word) + " takes a name";
    } else if (is_dash_word(word) && !is_appes(word) && words.size() != 4) {
      return "unknown option " + std::string(word) + " (known: --testset NAME, --group NAME, and -appes after RESULT_FILE)";
    } else {
      words.emplace_back(word);
    }
  }
  return "";
}

// Whether two names are one file: the same name, or the same device and inode.
bool same_file(const std::string& one, const std::string& other) {
  if (one == other) return true;
  struct stat first{};
  struct stat second{};
  return stat(one.c_str(), &first) == 0 && stat(other.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
         first.st_ino == second.st_ino;
}

// Why the result file may not be written, or "": it would overwrite a file
// of the jury's or the contestant's.
std::string result_file_failure(const JudgeRequest& request) {
  const struct {
    std::string_view role;
    const std::string& path;
  } given[] = {{"INPUT", request.input}, {"OUTPUT", request.output}, {"ANSWER", request.answer}};
  for (const auto& file : given) {
    if (same_file(request.result_file, file.path)) {
      return "RESULT_FILE " + request.result_file + " is the same file as " + std::string(file.role) + " " +
             file.path + ": the result would overwrite it";
    }
  }
  return "";
}

}  // namespace

ParsedRequest parse_testlib_command_line(const CheckerEntry& checker, int argc, char** argv) {
  ParsedRequest parsed;
  JudgeRequest& request = parsed.request;
  request.protocol = Protocol::testlib;
  request.checker = &checker;
  std::vector<std::string> words;
  const std::string failure = take_words(argc, argv, words);
  if (!failure.empty()) {
    record_failure(parsed, failure);
    return parsed;
  }
  if (words.size() < 3 || words.size() > 5) {
    record_failure(parsed, "usage: " + call_words(checker.name) + ", not " + std::to_string(words.size()) +
                               " file words");
    return parsed;
  }
  for (std::size_t index = 0; index < words.size() && index < 4; ++index) {
    if (is_appes(words[index])) {
      record_failure(parsed, words[index] + " comes fifth, after RESULT_FILE, not as " +
                                 std::string(file_word_names[index]));
      return parsed;
    }
    // Built for ejudge, the fourth word is ignored, whatever it is.
    if (words[index].empty() && (index < 3 || !built_for_ejudge)) {
      record_failure(parsed, std::string(file_word_names[index]) + " is an empty word: it names no file");
      return parsed;
    }
  }
  request.input = words[0];
  request.output = words[1];
  request.answer = words[2];
  if (built_for_ejudge || words.size() == 3) return parsed;
  if (words.size() == 5 && !is_appes(words[4])) {
    record_failure(parsed, "the fifth word must be -appes or -APPES, not " + words[4]);
    return parsed;
  }
  // Named only once the call is known to be valid: a refusal never writes it.
  JudgeRequest with_result = request;
  with_result.result_file = words[3];
  const std::string overwrite = result_file_failure(with_result);
  if (!overwrite.empty()) {
    record_failure(parsed, overwrite);
    return parsed;
  }
  request.result_file = words[3];
  request.appes = words.size() == 5;
  return parsed;
}

std::string testlib_usage(std::string_view checker) {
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
