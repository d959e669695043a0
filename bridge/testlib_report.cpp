#include "testlib_report.h"

#include <cerrno>
#include <cstring>
#include "system/text_view.h"

#include "run/checker_run.h"
#include "run/process_exit.h"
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

[[noreturn]] void finish(const TestlibResult& result) {
  write_text(standard_error, error_lines(result));
  exit_process(exit_code(result.outcome));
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

[[noreturn]] void report(const JudgeRequest& request, const TestlibResult& result) {
  if (request.result_file.empty()) finish(result);
  const std::string failure = write_result_file(request, result);
  if (!failure.empty()) finish({Outcome::fail, "", failure});
  write_text(standard_error, "\nSee file to check exit message\n");
  exit_process(exit_code(result.outcome));
}

TestlibResult result_of(const Grade& grade) {
  if (grade.kind == Grade::Kind::judge_error) return {Outcome::fail, "", grade.reason};
  if (grade.points >= full_mark) return {Outcome::accepted, "", grade.message};
  if (grade.points == 0) return {Outcome::wrong_answer, "", grade.message};
  return {Outcome::points, scaled_points(grade.points), grade.message};
}

}  // namespace

void report_testlib_grade(const JudgeRequest& request, const Grade& grade) { report(request, result_of(grade)); }

void report_testlib_failure(const JudgeRequest& request, const std::string& reason) {
  report(request, {Outcome::fail, "", reason});
}

int testlib_failure_status() { return exit_code(Outcome::fail); }
