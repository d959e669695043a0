#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <memory>
#include <ostream>
#include <regex>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "text/short_text.h"
#include "end_to_end.h"
#include "status/io_status.h"
#include "text/name_match.h"
#include "reading/reading.h"
#include "result_files/result_file.h"
#include "scratch_directory.h"
#include "run/run_end.h"
#include "text/text_file.h"
#include "in_directory.h"

// The two ways a run ends: the run-time error report and the normal end.

namespace {

// --- Ending the run -----------------------------------------------------------

// Each case's steps leave their outcome in a run's error; the end of the run
// then shows it, and its status becomes the exit status. The report goes to
// standard output; here it is caught in a file so that its form can be
// checked, and standard error must stay empty.
struct EndCase {
  const char* name;
  void (*steps)(RunError& error);
  int status;
  const char* screen;  // pattern of standard output
};

void PrintTo(const EndCase& c, std::ostream* out) { *out << c.name; }

using EndRunTest = InDirectoryCaseTest<EndCase>;

TEST_P(EndRunTest, EndsWithTheRunsOutcome) {
  const EndCase& c = GetParam();
  const std::string screen_path = dir.path("screen");
  EXPECT_EXIT(
      {
        const int out = open(screen_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(out, STDOUT_FILENO);
        RunError error;
        c.steps(error);
        _exit(end_run(error));
      },
      testing::ExitedWithCode(c.status), "^$");
  const std::string shown = dir.contents("screen");
  EXPECT_TRUE(std::regex_match(shown, std::regex(c.screen))) << visible(shown);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EndRunTest,
    testing::Values(
        EndCase{"check_io_invalid_number",
                [](RunError& error) {
                  set_io_status(code_invalid_number);
                  check_io(error);
                },
                106, "Runtime error 106 at [0-9A-F]{4}:[0-9A-F]{4}\\.\r\n"},
        EndCase{"check_io_file_not_found",
                [](RunError& error) {
                  set_io_status(code_file_not_found);
                  check_io(error);
                },
                2, "Runtime error 002 at [0-9A-F]{4}:[0-9A-F]{4}\\.\r\n"},
        EndCase{"check_io_with_nothing_pending_passes",
                [](RunError& error) {
                  if (!check_io(error)) write_str(screen(), "failed");
                },
                0, ""},
        EndCase{"run_error", [](RunError& error) { run_error(error, code_size_out_of_range); }, 201,
                "Runtime error 201 at [0-9A-F]{4}:[0-9A-F]{4}\\.\r\n"},
        EndCase{"a_step_is_its_location",
                [](RunError& error) { run_error(error, code_disk_write, RunStep::tally_line); }, 101,
                "Runtime error 101 at 0000:0009\\.\r\n"},
        EndCase{"screen_text_comes_first",
                [](RunError& error) {
                  write_str(screen(), "nr test 3");
                  write_line_end(screen());
                  run_error(error, code_not_open);
                },
                103, "nr test 3\r\nRuntime error 103 at [0-9A-F]{4}:[0-9A-F]{4}\\.\r\n"},
        EndCase{"pending_code_stops_screen_writes",
                [](RunError& error) {
                  set_io_status(code_invalid_number);
                  write_str(screen(), "lost");
                  check_io(error);
                },
                106, "Runtime error 106 at [0-9A-F]{4}:[0-9A-F]{4}\\.\r\n"},
        // Once the run has failed, its code stays pending: nothing more is
        // shown, and a later failure does not replace the first.
        EndCase{"the_first_failure_stands",
                [](RunError& error) {
                  set_io_status(code_invalid_number);
                  check_io(error);
                  write_str(screen(), "lost");
                  run_error(error, code_file_not_found, RunStep::verdict_line);
                  set_io_status(code_disk_write);
                  if (check_io(error)) write_str(screen(), "passed");
                },
                106, "Runtime error 106 at [0-9A-F]{4}:[0-9A-F]{4}\\.\r\n"}),
    CaseName());

}  // namespace
