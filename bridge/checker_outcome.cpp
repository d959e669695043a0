#include "checker_outcome.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "host_calls.h"
#include "checker_run.h"

namespace {

// Result files and screens of one test are a few lines long.
constexpr std::size_t largest_result = 4096;

// Reads a whole small file into `bytes`; false when it is larger than the
// bound or cannot be read. `exists` tells whether it was there at all.
bool read_small_file(const std::string& path, std::string& bytes, bool& exists) {
  bytes.clear();
  const int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  exists = descriptor >= 0;
  if (!exists) return errno == ENOENT;
  char block[largest_result + 1];
  bool ok = true;
  for (;;) {
    const ssize_t got = read_some(descriptor, block, sizeof block);
    if (got <= 0) {
      ok = got == 0;
      break;
    }
    bytes.append(block, static_cast<std::size_t>(got));
    if (bytes.size() > largest_result) {
      ok = false;
      break;
    }
  }
  close(descriptor);
  return ok;
}

// Points as a checker writes them: decimal without leading zeros, 0 to the full mark; -1 otherwise.
int parse_points(std::string_view text) {
  if (text.empty() || text.size() > 2 || (text.size() == 2 && text[0] == '0')) return -1;
  int value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return -1;
    value = value * 10 + (c - '0');
  }
  return value <= full_mark ? value : -1;
}

bool holds_line_end(std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; }

// The verdict of a sheet `header` CR LF `Test 0 <message> <points> puncte` CR
// LF and a tally `<points> 0` CR LF.
CheckerOutcome parse_verdict(const CheckerNames& names, std::string_view sheet, std::string_view tally) {
  const std::string header = std::string(names.score_sheet_header) + "\r\n";
  constexpr std::string_view line_start = "Test 0 ";
  constexpr std::string_view line_end = " puncte\r\n";
  if (sheet.substr(0, header.size()) != header) return failed_outcome("the score sheet does not start with its header");
  std::string_view line = sheet.substr(header.size());
  if (line.substr(0, line_start.size()) != line_start || line.size() < line_start.size() + line_end.size() ||
      line.substr(line.size() - line_end.size()) != line_end) {
    return failed_outcome("the score sheet holds no verdict line for test 0");
  }
  line = line.substr(line_start.size(), line.size() - line_start.size() - line_end.size());
  const std::size_t space = line.rfind(' ');
  if (space == std::string_view::npos || holds_line_end(line))
    return failed_outcome("the score sheet's verdict line is malformed");
  const std::string_view points_text = line.substr(space + 1);
  const int points = parse_points(points_text);
  if (points < 0) return failed_outcome("the score sheet gives points outside 0 to 10");
  if (tally != std::string(points_text) + " 0\r\n") return failed_outcome("the tally does not match the score sheet");
  if (space > max_message_length) return failed_outcome("the score sheet's message is longer than a checker writes");
  CheckerOutcome outcome;
  outcome.kind = CheckerOutcome::Kind::verdict;
  outcome.points = points;
  outcome.message = std::string(line.substr(0, space));
  return outcome;
}

// The last line of the screen without its CR LF.
std::string_view last_line(std::string_view screen) {
  if (screen.size() >= 2 && screen.substr(screen.size() - 2) == "\r\n") screen.remove_suffix(2);
  const std::size_t end = screen.find_last_of("\r\n");
  return end == std::string_view::npos ? screen : screen.substr(end + 1);
}

// A run-time error leaves at most the sheet's header and an empty tally, and
// its report `Runtime error NNN at XXXX:XXXX.` as the screen's last line.
CheckerOutcome parse_run_time_error(const CheckerNames& names, int code, std::string_view sheet, std::string_view tally,
                                    std::string_view screen) {
  const std::string header = std::string(names.score_sheet_header) + "\r\n";
  if (!(sheet.empty() || sheet == header) || !tally.empty()) {
    return failed_outcome("the checker exited with status " + std::to_string(code) + " but wrote a verdict");
  }
  char start[32];
  std::snprintf(start, sizeof start, "Runtime error %03d at ", code);
  const std::string_view report = last_line(screen);
  if (report.substr(0, std::strlen(start)) != start || report.size() != std::strlen(start) + 10) {
    return failed_outcome("the checker exited with status " + std::to_string(code) + " without a run-time error report");
  }
  CheckerOutcome outcome;
  outcome.kind = CheckerOutcome::Kind::run_time_error;
  outcome.code = code;
  outcome.report = std::string(report);
  return outcome;
}

}  // namespace

CheckerOutcome failed_outcome(std::string reason) {
  CheckerOutcome outcome;
  outcome.report = std::move(reason);
  return outcome;
}

CheckerOutcome read_checker_outcome(const CheckerNames& names, const std::string& folder,
                                    const std::string& screen_path, const CheckerExit& ending, int time_bound_seconds) {
  if (ending.kind == CheckerExit::Kind::timed_out) {
    return failed_outcome("the checker ran past the bound of " + std::to_string(time_bound_seconds) + " s and was killed");
  }
  if (ending.kind == CheckerExit::Kind::signalled) {
    return failed_outcome("the checker was killed by signal " + std::to_string(ending.value));
  }
  std::string sheet;
  std::string tally;
  std::string screen;
  bool sheet_exists = false;
  bool tally_exists = false;
  bool screen_exists = false;
  if (!read_small_file(folder + "/" + std::string(score_sheet_name), sheet, sheet_exists) ||
      !read_small_file(folder + "/" + std::string(tally_name), tally, tally_exists) ||
      !read_small_file(screen_path, screen, screen_exists)) {
    return failed_outcome("the checker's result files cannot be read or are too large");
  }
  if (ending.value != 0) return parse_run_time_error(names, ending.value, sheet, tally, screen);
  if (!sheet_exists || !tally_exists) return failed_outcome("the checker exited with status 0 but left no result files");
  return parse_verdict(names, sheet, tally);
}
