#include "testlib_protocol.h"

#include <cerrno>
#include <cstring>
#include "system/text_view.h"
#include <vector>

#include "run/checker_run.h"
#include "report_text.h"
#include "system/host.h"
#include "testlib_build.h"

namespace {

// In the order of outcome_forms.
enum class Outcome { accepted, wrong_answer, points, fail };

// What one run tells the judge.
struct TestlibResult {
  Outcome outcome = Outcome::fail;
  std::string points;   // Outcome::points: the points on the build's scale
  std::string message;  // the check's message, or why the run cannot grade
};

// How testlib tells each outcome: the words that start the standard-error
// line, the XML outcome, and the exit code, by default and built for ejudge.
struct OutcomeForm {
  TextView words;
  TextView xml;
  int exit_code;
  int ejudge_exit_code;
};

constexpr OutcomeForm outcome_forms[] = {
    {"ok ", "accepted", 0, 0},
    {"wrong answer ", "wrong-answer", 1, 5},
    {"points ", "points", 7, 7},
    {"FAIL ", "fail", 3, 6},
};

const OutcomeForm& form_of(Outcome outcome) { return outcome_forms[static_cast<int>(outcome)]; }

int exit_code(Outcome outcome) {
  return built_for_ejudge ? form_of(outcome).ejudge_exit_code : form_of(outcome).exit_code;
}

// 1 to 9 points of the full mark on the build's scale: 7, 70 or 0.7.
std::string scaled_points(int points) {
  if (points_scale == 1) return fraction_of_full_mark(points);
  return std::to_string(points * points_scale / full_mark);
}

// testlib prints the points attribute as a double: a whole number keeps one
// zero after the point.
std::string points_attribute(const std::string& points) {
  return points.find('.') == std::string::npos ? points + ".0" : points;
}

// The message as quitp writes it: the points, a space and the text.
std::string file_message(const TestlibResult& result) {
  if (result.outcome != Outcome::points) return result.message;
  return result.points + " " + result.message;
}

// The standard-error line, or two for absolute points.
std::string error_lines(const TestlibResult& result) {
  const std::string message = one_line(result.message);
  if (result.outcome != Outcome::points) return std::string(form_of(result.outcome).words) + message + "\n";
  if (points_scale == full_mark) return "points " + result.points + "\n" + message + "\n";
  return "points " + result.points + " " + message + "\n";
}

// The message as testlib writes it into XML: the four markup bytes as
// entities, each byte from 0 to 31 as a dot; bytes from 0x80 as they are.
std::string xml_text(const std::string& message) {
  std::string text;
  for (const char byte : message) {
    if (byte == '&') {
      text += "&amp;";
    } else if (byte == '<') {
      text += "&lt;";
    } else if (byte == '>') {
      text += "&gt;";
    } else if (byte == '"') {
      text += "&quot;";
    } else if (static_cast<unsigned char>(byte) < 0x20) {
      text += '.';
    } else {
      text += byte;
    }
  }
  return text;
}

std::string xml_line(const TestlibResult& result) {
  std::string line = "<?xml version=\"1.0\" encoding=\"windows-1251\"?><result outcome = \"" +
                     std::string(form_of(result.outcome).xml) + "\"";
  if (result.outcome == Outcome::points) line += " points = \"" + points_attribute(result.points) + "\"";
  return line + ">" + xml_text(file_message(result)) + "</result>\n";
}

int finish(const TestlibResult& result) {
  write_text(standard_error, error_lines(result));
  return exit_code(result.outcome);
}

// Writes the result file, truncated first; "" when done, else why not. An
// open that would wait for a reader (a FIFO) fails at once instead.
std::string write_result_file(const JudgeRequest& request, const TestlibResult& result) {
  const int file = create_for_writing(request.result_file.c_str());
  if (file < 0) return "cannot write the result file " + request.result_file + ": " + std::strerror(errno);
  const std::string text = request.appes ? xml_line(result) : one_line(file_message(result));
  const bool written = write_text(file, text);
  const bool closed = close_descriptor(file) == 0;
  if (written && closed) return "";
  return "cannot write the result file " + request.result_file + ": the write was cut short";
}

// A result file that cannot be written makes the run's result a FAIL that
// names it, on standard error.
int report(const JudgeRequest& request, const TestlibResult& result) {
  if (request.result_file.empty()) return finish(result);
  const std::string failure = write_result_file(request, result);
  if (!failure.empty()) return finish({Outcome::fail, "", failure});
  write_text(standard_error, "\nSee file to check exit message\n");
  return exit_code(result.outcome);
}

TestlibResult verdict_result(const Grade& grade) {
  if (grade.points >= full_mark) return {Outcome::accepted, "", grade.message};
  if (grade.points == 0) return {Outcome::wrong_answer, "", grade.message};
  return {Outcome::points, scaled_points(grade.points), grade.message};
}

FileLabels testlib_labels(const JudgeRequest& request) {
  return {"input " + request.input, "answer " + request.answer, "output " + request.output};
}

VerdictReport report_testlib_verdict(const JudgeRequest& request, const Grade& grade) {
  return {report(request, verdict_result(grade)), ""};
}

// A FAIL has its own status on the build's codes, whatever `status` says.
int report_testlib_judge_error(const JudgeRequest& request, const std::string& reason, int) {
  return report_testlib_failure(request, reason);
}

}  // namespace

int report_testlib_failure(const JudgeRequest& request, const std::string& reason) {
  return report(request, {Outcome::fail, "", reason});
}

int testlib_failure_status() { return exit_code(Outcome::fail); }

// judge-<name> takes no call of testlib's and judge-bridge has no word for
// it: the testlib form reads its call itself (parse_testlib_command_line).
const JudgeProtocol testlib_protocol = {
    Protocol::testlib,
    "",
    "INPUT OUTPUT ANSWER",
    {"", "", ""},
    "",
    false,  // the team output on standard input
    false,  // a feedback folder
    testlib_failure_status(),
    testlib_labels,
    report_testlib_verdict,
    report_testlib_judge_error,
};

namespace {

bool is_named_option(TextView word) { return word == "--testset" || word == "--group"; }

bool is_appes(TextView word) { return word == "-appes" || word == "-APPES"; }

std::string call_words(TextView checker) {
  return "testlib-" + std::string(checker) + " INPUT OUTPUT ANSWER [RESULT_FILE [-appes]]";
}

constexpr TextView file_word_names[] = {"INPUT", "OUTPUT", "ANSWER", "RESULT_FILE"};

// The words of the call, the named options taken out; "" when they are
// words of testlib's form, else why not. A word that starts with '-' is
// never a file: it is refused unless it may be -appes, the fifth word.
std::string take_words(int argc, char** argv, std::vector<std::string>& words) {
  for (int index = 1; index < argc; ++index) {
    const TextView word = argv[index];
    if (is_named_option(word)) {
      if (++index == argc) return "option " + std::string(word) + " takes a name";
    } else if (is_dash_word(word) && !is_appes(word) && words.size() != 4) {
      return "unknown option " + std::string(word) +
             " (known: --testset NAME, --group NAME, and -appes after RESULT_FILE)";
    } else {
      words.emplace_back(word);
    }
  }
  return "";
}

// Whether two names are one file: the same name, or one file to the host.
bool same_file(const std::string& one, const std::string& other) {
  return one == other || names_one_file(one.c_str(), other.c_str());
}

// Why `result_file` may not be written for the request, or "": it would
// overwrite a file of the jury's or the contestant's.
std::string result_file_failure(const JudgeRequest& request, const std::string& result_file) {
  const struct {
    TextView role;
    const std::string& path;
  } given[] = {{"INPUT", request.input}, {"OUTPUT", request.output}, {"ANSWER", request.answer}};
  for (const auto& file : given) {
    if (same_file(result_file, file.path)) {
      return "RESULT_FILE " + result_file + " is the same file as " + std::string(file.role) + " " + file.path +
             ": the result would overwrite it";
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
  const std::string overwrite = result_file_failure(request, words[3]);
  if (!overwrite.empty()) {
    record_failure(parsed, overwrite);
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
