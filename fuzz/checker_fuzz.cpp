// Grades arbitrary bytes as the contestant's output of one checker, against a
// small fixed test, over and over in one process. Built once per checker with
// FUZZ_CHECKER_<name> defined. Every run must end in a verdict (status 0, one
// well-formed line in each result file) or in the run-time error report for a
// malformed number (status 106, nothing in the result files).

#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "io_status.h"
#include "process_exit.h"
#include "test_run.h"


#if defined(FUZZ_CHECKER_tavik)
#include "tavik.h"
#define CHECKER_CONFIG tavik_config
#elif defined(FUZZ_CHECKER_zarpa)
#include "zarpa.h"
#define CHECKER_CONFIG zarpa_config
#define CHECKER_CHECK check_zarpa
#elif defined(FUZZ_CHECKER_olmo)
#include "olmo.h"
#define CHECKER_CONFIG olmo_config
#define CHECKER_CHECK check_olmo
#elif defined(FUZZ_CHECKER_vilmak)
#include "vilmak.h"
#define CHECKER_CONFIG vilmak_config
#define CHECKER_CHECK check_vilmak
#else
#error "define FUZZ_CHECKER_<name>"
#endif

namespace {

// The process's end, turned into a return to the fuzzer.
struct ProcessEnd {
  int status;
};

struct FixtureFile {
  const char* name;
  std::string_view bytes;
};

// The test's fixed files; only the output varies.
#if defined(FUZZ_CHECKER_tavik)
constexpr FixtureFile fixture[] = {{"Tavik.in", "5 3 4\r\n"}, {"Tavik.ok", "12 2\r\n"}};
#elif defined(FUZZ_CHECKER_zarpa)
constexpr FixtureFile fixture[] = {{"Zarpa.in", "3 2\r\n"}, {"Zarpa.ok", "1 2 3\r\n4 5 6\r\n"}};
#elif defined(FUZZ_CHECKER_olmo)
constexpr FixtureFile fixture[] = {{"olmo.ok", "ab xo\r\ncd\r\n"}};
#else
constexpr FixtureFile fixture[] = {{"Vilmak.ok", "17\r\n"}};
#endif

std::string directory;
int start_directory = -1;  // the fuzzer's own, for its corpus and artifact paths

std::string read_file(const char* name) {
  std::string bytes;
  const int fd = open(name, O_RDONLY);
  if (fd < 0) return bytes;
  char block[4096];
  ssize_t got;
  while ((got = read(fd, block, sizeof block)) > 0) bytes.append(block, static_cast<std::size_t>(got));
  close(fd);
  return bytes;
}

// The steps of the program's entry, in its order.
[[noreturn]] void run_checker(TestRun& run, int argc, char** argv) {
  start_test_run(run, CHECKER_CONFIG, argc, argv);
#if defined(FUZZ_CHECKER_tavik)
  const TavikInput input = read_tavik_input(run);
  open_output(run, CHECKER_CONFIG);
  check_tavik(run, input);
#else
  open_output(run, CHECKER_CONFIG);
  CHECKER_CHECK(run);
#endif
}

void cleanup() {
  if (directory.empty()) return;
  for (const FixtureFile& file : fixture) unlink((directory + "/" + file.name).c_str());
  for (std::string_view name : {CHECKER_CONFIG.output_name, score_sheet_name, tally_name}) {
    unlink((directory + "/" + std::string(name)).c_str());
  }
  rmdir(directory.c_str());
}

}  // namespace

void exit_process(int status) { throw ProcessEnd{status}; }

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char pattern[] = "/tmp/checker-fuzz-XXXXXX";
  require(mkdtemp(pattern) != nullptr);
  directory = pattern;
  start_directory = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  require(start_directory >= 0);
  atexit(cleanup);
  for (const FixtureFile& file : fixture) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(file.bytes.data());
    write_whole_file(directory + "/" + file.name, bytes, file.bytes.size());
  }
  // The screen goes nowhere: verdict lines would drown the fuzzer's own.
  const int null = open("/dev/null", O_WRONLY);
  require(null >= 0);
  require(dup2(null, STDOUT_FILENO) == STDOUT_FILENO);
  close(null);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  // The checker opens its files by their bare names, in the test's directory.
  require(chdir(directory.c_str()) == 0);
  const std::string output_name(CHECKER_CONFIG.output_name);
  write_whole_file(output_name, data, size);
  unlink(std::string(score_sheet_name).c_str());
  unlink(std::string(tally_name).c_str());
  // A run-time error report leaves its code pending; each run starts clear.
  io_result();

  char program[] = "checker";
  char output_argument[] = "output";
  char test_argument[] = "3";
  char* argv[] = {program, output_argument, test_argument, nullptr};
  int status = -1;
  try {
    TestRun run;
    run_checker(run, 3, argv);
  } catch (const ProcessEnd& end) {
    status = end.status;
  }

  const std::string header = std::string(CHECKER_CONFIG.score_sheet_header) + "\r\n";
  const std::string sheet = read_file(std::string(score_sheet_name).c_str());
  const std::string tally = read_file(std::string(tally_name).c_str());
  if (status == 0) {
    // "P 3" in the tally and "Test 3 <message> P puncte" after the header.
    require(tally.size() >= 5 && tally.substr(tally.size() - 4) == " 3\r\n");
    const std::string points = tally.substr(0, tally.size() - 4);
    require(points == "0" || points == "1" || points == "2" || points == "3" || points == "4" || points == "5" ||
            points == "6" || points == "7" || points == "8" || points == "9" || points == "10");
    const std::string head = header + "Test 3 ";
    const std::string tail = " " + points + " puncte\r\n";
    require(sheet.size() > head.size() + tail.size());
    require(sheet.compare(0, head.size(), head) == 0);
    require(sheet.compare(sheet.size() - tail.size(), tail.size(), tail) == 0);
    const std::string message = sheet.substr(head.size(), sheet.size() - head.size() - tail.size());
    require(!message.empty() && message.size() <= max_message_length);
    require(message.find_first_of("\r\n") == std::string::npos);
    require((points == "10") == (message == "OK!"));
  } else {
    // Only a malformed number of the output can stop this run early.
    require(status == code_invalid_number);
    require(tally.empty());
    require(sheet == header);
  }
  require(fchdir(start_directory) == 0);
  return 0;
}
