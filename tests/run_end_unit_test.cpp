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

// The report goes to standard output; here it is caught in a file so that its
// form can be checked, and standard error must stay empty.
struct EndCase {
  const char* name;
  void (*end)();
  int status;
  const char* screen;  // pattern of standard output
};

void PrintTo(const EndCase& c, std::ostream* out) { *out << c.name; }

using EndRunTest = InDirectoryCaseTest<EndCase>;

TEST_P(EndRunTest, EndsTheProcess) {
  const EndCase& c = GetParam();
  const std::string screen_path = dir.path("screen");
  EXPECT_EXIT(
      {
        const int out = open(screen_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(out, STDOUT_FILENO);
        c.end();
      },
      testing::ExitedWithCode(c.status), "^$");
  const std::string shown = dir.contents("screen");
  EXPECT_TRUE(std::regex_match(shown, std::regex(c.screen))) << visible(shown);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EndRunTest,
    testing::Values(
        EndCase{"check_io_invalid_number",
                [] {
                  set_io_status(code_invalid_number);
                  check_io(harness_ending);
                },
                106, "Runtime error 106 at [0-9A-F]{4}:[0-9A-F]{4}\\.\r\n"},
        EndCase{"check_io_file_not_found",
                [] {
                  set_io_status(code_file_not_found);
                  check_io(harness_ending);
                },
                2, "Runtime error 002 at [0-9A-F]{4}:[0-9A-F]{4}\\.\r\n"},
        EndCase{"check_io_with_nothing_pending_returns",
                [] {
                  check_io(harness_ending);
                  end_run(0);
                },
                0, ""},
        EndCase{"run_error", [] { run_error(harness_ending, code_size_out_of_range); }, 201,
                "Runtime error 201 at [0-9A-F]{4}:[0-9A-F]{4}\\.\r\n"},
        EndCase{"screen_text_comes_first",
                [] {
                  write_str(screen(), "nr test 3");
                  write_line_end(screen());
                  run_error(harness_ending, code_not_open);
                },
                103, "nr test 3\r\nRuntime error 103 at [0-9A-F]{4}:[0-9A-F]{4}\\.\r\n"},
        EndCase{"pending_code_stops_screen_writes",
                [] {
                  set_io_status(code_invalid_number);
                  write_str(screen(), "lost");
                  check_io(harness_ending);
                },
                106, "Runtime error 106 at [0-9A-F]{4}:[0-9A-F]{4}\\.\r\n"},
        EndCase{"end_run_status", [] { end_run(7); }, 7, ""}),
    CaseName());

}  // namespace
