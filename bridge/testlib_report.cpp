#include "testlib_report.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "run/checker_run.h"
#include "run/process_exit.h"
#include "standard_streams.h"
#include "testlib_build.h"

namespace {

enum class Outcome { accepted, wrong_answer, points, fail };

// What one run tells the judge.
struct TestlibResult {
  Outcome outcome = Outcome::fail;
  std::string points;   // Outcome::points: the points on the build's scale
  std::string message;  // the check's message, or why the run cannot grade
};

int exit_code(Outcome outcome) {
  switch (outcome) {
    case Outcome::accepted:
      return 0;
    case Outcome::wrong_answer:
      return built_for_ejudge ? 5 : 1;
    case Outcome::points:
      return 7;
    case Outcome::fail:
      break;
  }
  return built_for_ejudge ? 6 : 3;
}

std::string verdict_words(Outcome outcome) {
  switch (outcome) {
    case Outcome::accepted:
      return "ok ";
    case Outcome::wrong_answer:
      return "wrong answer ";
    case Outcome::points:
      return "points ";
    case Outcome::fail:
      break;
  }
  return "FAIL ";
}

std::string xml_outcome(Outcome outcome) {
  switch (outcome) {
    case Outcome::accepted:
      return "accepted";
    case Outcome::wrong_answer:
      return "wrong-answer";
    case Outcome::points:
      return "points";
    case Outcome::fail:
      break;
  }
  return "fail";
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
  if (result.outcome != Outcome::points) return verdict_words(result.outcome) + message + "\n";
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
                     xml_outcome(result.outcome) + "\"";
  if (result.outcome == Outcome::points) line += " points = \"" + points_attribute(result.points) + "\"";
  return line + ">" + xml_text(file_message(result)) + "</result>\n";
}

[[noreturn]] void finish(const TestlibResult& result) {
  write_text(STDERR_FILENO, error_lines(result));
  exit_process(exit_code(result.outcome));
}

// Writes the result file, truncated first; "" when done, else why not. An
// open that would wait for a reader (a FIFO) fails at once instead.
std::string write_result_file(const JudgeRequest& request, const TestlibResult& result) {
  const int file = open(request.result_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_NOCTTY | O_CLOEXEC,
                        0666);
  if (file < 0) return "cannot write the result file " + request.result_file + ": " + std::strerror(errno);
  const std::string text = request.appes ? xml_line(result) : one_line(file_message(result));
  const bool written = write_text(file, text);
  const bool closed = close(file) == 0;
  if (written && closed) return "";
  return "cannot write the result file " + request.result_file + ": the write was cut short";
}

[[noreturn]] void report(const JudgeRequest& request, const TestlibResult& result) {
  if (request.result_file.empty()) finish(result);
  const std::string failure = write_result_file(request, result);
  if (!failure.empty()) finish({Outcome::fail, "", failure});
  write_text(STDERR_FILENO, "\nSee file to check exit message\n");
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
