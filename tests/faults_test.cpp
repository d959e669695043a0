#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "end_to_end.h"
#include "bound_user.h"

// Host faults end to end: closed standard descriptors, a screen whose reader
// went away or that is full for a moment, descriptor and file-size limits,
// FIFOs, devices, directories and links in place of files, second names for
// one file, and files and directories the user may not read or write. Each case
// starts from result files holding earlier lines, which must never be lost,
// changed or half-extended.

namespace {

const CheckerProgram& vilmak = checker_program("vilmak");
const std::string earlier_sheet = "Problema Zarpa\r\nTest 1 OK! 10 puncte\r\n";
const std::string earlier_tally = "10 1\r\n";
const Files earlier = {{"borderou.rez", earlier_sheet}, {"PUNCTAJ.TXT", earlier_tally}};
const std::string ok_line = verdict_line(3, "OK!", 10);
const Files appended = {{"borderou.rez", earlier_sheet + ok_line}, {"PUNCTAJ.TXT", earlier_tally + tally_line(3, 10)}};
const std::vector<std::string> test_3 = {"vilmak.out", "3"};
// An output that cannot be read, or is no answer, is graded absent.
const std::string absence_line = verdict_line(3, "Fisier de iesire absent", 0);
const Files absent_graded = {{"borderou.rez", earlier_sheet + absence_line},
                             {"PUNCTAJ.TXT", earlier_tally + tally_line(3, 0)}};

// What a run must show and leave, for the rows below.
struct Expected {
  std::string screen;
  int status;
  Files results;  // the files the run changes or creates
};

// The run ends in the run-time error report for `code`, every file as it was.
Expected refused(int code) { return {error_report(code), code, {}}; }
// The same once the verdict's screen line is out.
Expected refused_after_verdict(int code) { return {ok_line + error_report(code), code, {}}; }
// Test 3 graded correct, its lines after the earlier ones.
const Expected appends = {ok_line, 0, appended};
// Test 3 graded absent, its lines after the earlier ones.
const Expected graded_absent = {absence_line, 0, absent_graded};

// A vilmak run as test 3 over `files`, the directory arranged by `arrange`.
EndToEndCase directory_row(std::string name, Files files, const Expected& expected, Arrange arrange = {}) {
  EndToEndCase row{std::move(name), "vilmak",        test_3,          std::move(files),
                   expected.screen, expected.status, expected.results};
  row.arrange = std::move(arrange);
  return row;
}

// A vilmak run as test 3 over `files`, the checker's process prepared by `setup`.
EndToEndCase process_row(std::string name, Files files, const Expected& expected, ChildSetup setup) {
  EndToEndCase row = directory_row(std::move(name), std::move(files), expected);
  row.in_child = std::move(setup);
  return row;
}

// The correct test and the earlier result files, all of them or all but `name`.
const Files all_files = with(vilmak.correct, earlier);
Files earlier_without(const std::string& name) { return with(without(vilmak.correct, name), earlier); }

class FaultTest : public testing::TestWithParam<EndToEndCase> {};

TEST_P(FaultTest, KeepsEarlierLines) { expect_run(GetParam()); }

void close_descriptors(std::initializer_list<int> descriptors) {
  for (const int descriptor : descriptors) close(descriptor);
}

void limit_file_size(rlim_t bytes) {
  const rlimit limit{bytes, bytes};
  if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(125);
  signal(SIGXFSZ, SIG_DFL);
}

void link_to(const std::string& directory, const std::string& name, const std::string& target) {
  if (symlink(target.c_str(), (directory + "/" + name).c_str()) != 0) FAIL() << "symlink " << name;
}

void make_directory(const std::string& directory, const std::string& name) {
  if (mkdir((directory + "/" + name).c_str(), 0755) != 0) FAIL() << "mkdir " << name;
}

void make_fifo(const std::string& directory, const std::string& name) {
  if (mkfifo((directory + "/" + name).c_str(), 0666) != 0) FAIL() << "mkfifo " << name;
}

// Makes `name`, one of the case's files, a second name of `existing`, whose
// bytes it holds already.
void hard_link(const std::string& directory, const std::string& name, const std::string& existing) {
  const std::string path = directory + "/" + name;
  if (unlink(path.c_str()) != 0 || link((directory + "/" + existing).c_str(), path.c_str()) != 0) {
    FAIL() << "link " << name;
  }
}

// Standard output becomes a packet socket read by a helper, so that each write
// of the checker arrives whole and alone; the helper shows it between brackets
// on the harness's pipe.
void bracket_each_write() {
  int pair[2];
  if (socketpair(AF_UNIX, SOCK_SEQPACKET, 0, pair) != 0) _exit(125);
  const pid_t helper = fork();
  if (helper < 0) _exit(125);
  if (helper == 0) {
    close(pair[1]);
    char packet[65536];
    ssize_t got = 0;
    while ((got = recv(pair[0], packet, sizeof packet, 0)) > 0) {
      std::string shown = "[";
      shown.append(packet, static_cast<std::size_t>(got));
      shown += ']';
      if (write(STDOUT_FILENO, shown.data(), shown.size()) < 0) _exit(1);
    }
    _exit(0);
  }
  close(pair[0]);
  dup2(pair[1], STDOUT_FILENO);
  close(pair[1]);
}

// Standard output a non-blocking pipe, full when the checker starts; a helper
// starts reading it a moment later and passes on all but the filler.
void full_non_blocking_screen() {
  int ends[2];
  if (pipe(ends) != 0 || fcntl(ends[1], F_SETFL, O_NONBLOCK) != 0) _exit(125);
  const std::string filler(4096, 'f');
  std::size_t filled = 0;
  ssize_t put = 0;
  while ((put = write(ends[1], filler.data(), filler.size())) > 0) filled += static_cast<std::size_t>(put);
  const pid_t helper = fork();
  if (helper < 0) _exit(125);
  if (helper == 0) {
    close(ends[1]);
    usleep(300'000);
    char chunk[4096];
    ssize_t got = 0;
    while ((got = read(ends[0], chunk, sizeof chunk)) > 0) {
      const std::size_t skipped = std::min(filled, static_cast<std::size_t>(got));
      filled -= skipped;
      if (write(STDOUT_FILENO, chunk + skipped, static_cast<std::size_t>(got) - skipped) < 0) _exit(1);
    }
    _exit(0);
  }
  close(ends[0]);
  dup2(ends[1], STDOUT_FILENO);
  close(ends[1]);
}

// Standard output a blocking pipe, full when the checker starts, whose reader
// holds it and never reads: the run gives up after its bound instead of
// waiting for ever. The reader ends with the checker.
void full_screen_never_read() {
  int ends[2];
  if (pipe(ends) != 0 || fcntl(ends[1], F_SETFL, O_NONBLOCK) != 0) _exit(125);
  const std::string filler(4096, 'f');
  while (write(ends[1], filler.data(), filler.size()) > 0) {
  }
  if (fcntl(ends[1], F_SETFL, 0) != 0) _exit(125);
  const pid_t checker = getpid();
  const pid_t reader = fork();
  if (reader < 0) _exit(125);
  if (reader == 0) {
    close(ends[1]);
    close(STDOUT_FILENO);
    while (getppid() == checker) usleep(50'000);
    _exit(0);
  }
  close(ends[0]);
  dup2(ends[1], STDOUT_FILENO);
  close(ends[1]);
}

INSTANTIATE_TEST_SUITE_P(
    StandardDescriptors, FaultTest,
    testing::Values(
        process_row("screen_closed", all_files, Expected{"", 0, appended}, [] { close_descriptors({1}); }),
        process_row("all_three_closed", all_files, Expected{"", 0, appended},
                    [] {
                      close_descriptors({0, 1, 2});
                    }),
        process_row("input_and_errors_closed", all_files, appends,
                    [] {
                      close_descriptors({0, 2});
                    }),
        process_row("all_three_closed_and_result_files_new", vilmak.correct,
                    Expected{"", 0, {{"borderou.rez", vilmak.header + ok_line}, {"PUNCTAJ.TXT", tally_line(3, 10)}}},
                    [] {
                      close_descriptors({0, 1, 2});
                    }),
        process_row("all_three_closed_and_run_error", earlier_without("Vilmak.ok"), Expected{"", 2, {}},
                    [] {
                      close_descriptors({0, 1, 2});
                    })),
    CaseName());

// The screen is written at the end of each write operation, so the guarded
// check after the verdict's screen line finds 101 before any result file has
// received anything.
INSTANTIATE_TEST_SUITE_P(
    ScreenReaderGone, FaultTest,
    testing::Values(
        process_row("verdict", all_files, Expected{"", 101, {}}, standard_output_reader_gone),
        process_row("verdict_with_new_result_files", vilmak.correct,
                    Expected{"", 101, {{"borderou.rez", vilmak.header}, {"PUNCTAJ.TXT", ""}}}, standard_output_reader_gone),
        EndToEndCase{"notice_before_any_result_file_is_opened",
                     "vilmak",
                     {"vilmak.out"},
                     vilmak.correct,
                     "",
                     101,
                     {},
                     {},
                     standard_output_reader_gone},
        process_row("absence_verdict", earlier_without("vilmak.out"), Expected{"", 101, {}}, standard_output_reader_gone)),
    CaseName());

// Host failures while opening map to 3 (path), 5 (access, directory); write
// failures to 101. A result file is created only when it is missing.
INSTANTIATE_TEST_SUITE_P(
    FilesInPlace, FaultTest,
    testing::Values(
        directory_row("sheet_linked_to_full_device", with(vilmak.correct, {{"PUNCTAJ.TXT", earlier_tally}}),
                      refused_after_verdict(101),
                      [](const std::string& d) { link_to(d, "borderou.rez", "/dev/full"); }),
        directory_row("tally_linked_to_full_device", with(vilmak.correct, {{"borderou.rez", earlier_sheet}}),
                      refused_after_verdict(101), [](const std::string& d) { link_to(d, "PUNCTAJ.TXT", "/dev/full"); }),
        directory_row("reference_is_a_directory", earlier_without("Vilmak.ok"), refused(5),
                      [](const std::string& d) { make_directory(d, "Vilmak.ok"); }),
        directory_row("output_is_a_directory", earlier_without("vilmak.out"), graded_absent,
                      [](const std::string& d) { make_directory(d, "vilmak.out"); }),
        directory_row("sheet_is_a_directory", with(vilmak.correct, {{"PUNCTAJ.TXT", earlier_tally}}), refused(5),
                      [](const std::string& d) { make_directory(d, "borderou.rez"); }),
        directory_row("tally_is_a_directory_with_other_capitals",
                      with(vilmak.correct, {{"borderou.rez", earlier_sheet}}), refused(5),
                      [](const std::string& d) { make_directory(d, "punctaj.txt"); }),
        directory_row("sheet_link_loop", with(vilmak.correct, {{"PUNCTAJ.TXT", earlier_tally}}), refused(3),
                      [](const std::string& d) { link_to(d, "borderou.rez", "borderou.rez"); }),
        directory_row("reference_path_through_a_file", earlier_without("Vilmak.ok"), refused(3),
                      [](const std::string& d) { link_to(d, "Vilmak.ok", "vilmak.out/Vilmak.ok"); }),
        // A link to a file not there yet: the file is made at the
        // link's end, header first, as a harness sharing one sheet expects.
        directory_row("sheet_link_to_nothing", with(vilmak.correct, {{"PUNCTAJ.TXT", earlier_tally}}),
                      Expected{
                          ok_line,
                          0,
                          {{"PUNCTAJ.TXT", earlier_tally + tally_line(3, 10)}, {"gone.rez", vilmak.header + ok_line}}},
                      [](const std::string& d) { link_to(d, "borderou.rez", "gone.rez"); }),
        directory_row("tally_link_through_a_link_to_nothing", with(vilmak.correct, {{"borderou.rez", earlier_sheet}}),
                      Expected{
                          ok_line, 0, {{"borderou.rez", earlier_sheet + ok_line}, {"gone.txt", tally_line(3, 10)}}},
                      [](const std::string& d) {
                        link_to(d, "PUNCTAJ.TXT", "next.lnk");
                        link_to(d, "next.lnk", "gone.txt");
                      }),
        directory_row("sheet_linked_to_a_file",
                      with(vilmak.correct, {{"PUNCTAJ.TXT", earlier_tally}, {"real.rez", earlier_sheet}}),
                      Expected{
                          ok_line,
                          0,
                          {{"PUNCTAJ.TXT", earlier_tally + tally_line(3, 10)}, {"real.rez", earlier_sheet + ok_line}}},
                      [](const std::string& d) { link_to(d, "borderou.rez", "real.rez"); })),
    CaseName());

// Only regular files are read: a FIFO without a writer, or a device that never
// ends, would hold up the run (and, through it, every run of the directory).
// Such an output is absent; such a reference or input file is an error of the
// test data (5). A result file that would swallow the lines is refused (5)
// before anything is written; a character device such as /dev/null is a
// valid place for them.
const CheckerProgram& tavik = checker_program("tavik");
const CheckerProgram& zarpa = checker_program("zarpa");

INSTANTIATE_TEST_SUITE_P(
    NotRegularFiles, FaultTest,
    testing::Values(directory_row("output_fifo_without_writer", earlier_without("vilmak.out"), graded_absent,
                                  [](const std::string& d) { make_fifo(d, "vilmak.out"); }),
                    directory_row("output_linked_to_dev_zero", earlier_without("vilmak.out"), graded_absent,
                                  [](const std::string& d) { link_to(d, "vilmak.out", "/dev/zero"); }),
                    directory_row("output_linked_to_dev_stdin", earlier_without("vilmak.out"), graded_absent,
                                  [](const std::string& d) { link_to(d, "vilmak.out", "/dev/stdin"); }),
                    directory_row("reference_fifo_without_writer", earlier_without("Vilmak.ok"), refused(5),
                                  [](const std::string& d) { make_fifo(d, "Vilmak.ok"); }),
                    directory_row("reference_linked_to_dev_zero", earlier_without("Vilmak.ok"), refused(5),
                                  [](const std::string& d) { link_to(d, "Vilmak.ok", "/dev/zero"); }),
                    EndToEndCase{"tavik_input_fifo_without_writer",
                                 "tavik",
                                 {"tavik.out", "3"},
                                 with(without(tavik.correct, "Tavik.in"), earlier),
                                 error_report(5),
                                 5,
                                 {},
                                 [](const std::string& d) { make_fifo(d, "Tavik.in"); }},
                    EndToEndCase{"zarpa_input_linked_to_dev_zero",
                                 "zarpa",
                                 {"zarpa.out", "3"},
                                 with(without(zarpa.correct, "Zarpa.in"), earlier),
                                 error_report(5),
                                 5,
                                 {},
                                 [](const std::string& d) { link_to(d, "Zarpa.in", "/dev/zero"); }},
                    directory_row("sheet_fifo", with(vilmak.correct, {{"PUNCTAJ.TXT", earlier_tally}}), refused(5),
                                  [](const std::string& d) { make_fifo(d, "borderou.rez"); }),
                    directory_row("tally_fifo_with_other_capitals",
                                  with(vilmak.correct, {{"borderou.rez", earlier_sheet}}), refused(5),
                                  [](const std::string& d) { make_fifo(d, "Punctaj.txt"); }),
                    directory_row("both_result_files_on_dev_null", vilmak.correct, Expected{ok_line, 0, {}},
                                  [](const std::string& d) {
                                    link_to(d, "borderou.rez", "/dev/null");
                                    link_to(d, "PUNCTAJ.TXT", "/dev/null");
                                  })),
    CaseName());

// Second names. An output that is the reference or the input file itself is
// no answer, whatever the link; a link to any other file is followed, as
// harnesses keep outputs elsewhere. Two names for one result file are one
// file: the run does not wait on itself, and both lines reach it.
const std::string both_lines = earlier_tally + tally_line(3, 10) + ok_line;

INSTANTIATE_TEST_SUITE_P(
    SecondNames, FaultTest,
    testing::Values(
        directory_row("output_hard_link_of_reference", all_files, graded_absent,
                      [](const std::string& d) { hard_link(d, "vilmak.out", "Vilmak.ok"); }),
        directory_row("output_linked_to_reference_with_other_capitals", earlier_without("vilmak.out"), graded_absent,
                      [](const std::string& d) { link_to(d, "Vilmak.out", "Vilmak.ok"); }),
        directory_row("output_linked_to_the_reference_descriptor", earlier_without("vilmak.out"), graded_absent,
                      [](const std::string& d) { link_to(d, "vilmak.out", "/proc/self/fd/3"); }),
        EndToEndCase{"tavik_output_hard_link_of_input",
                     "tavik",
                     {"tavik.out", "3"},
                     with(tavik.correct, with(earlier, {{"tavik.out", "5 3 4\r\n"}})),
                     verdict_line(3, "Fisier de iesire absent:", 0),
                     0,
                     {{"borderou.rez", earlier_sheet + verdict_line(3, "Fisier de iesire absent:", 0)},
                      {"PUNCTAJ.TXT", earlier_tally + tally_line(3, 0)}},
                     [](const std::string& d) { hard_link(d, "tavik.out", "Tavik.in"); }},
        EndToEndCase{"zarpa_output_linked_to_input",
                     "zarpa",
                     {"zarpa.out", "3"},
                     with(without(zarpa.correct, "zarpa.out"), earlier),
                     absence_line,
                     0,
                     absent_graded,
                     [](const std::string& d) { link_to(d, "zarpa.out", "ZARPA.IN"); }},
        directory_row("output_linked_to_another_file",
                      with(without(vilmak.correct, "vilmak.out"), with(earlier, {{"answer.txt", "17\r\n"}})), appends,
                      [](const std::string& d) { link_to(d, "vilmak.out", "answer.txt"); }),
        directory_row("sheet_hard_link_of_tally",
                      with(vilmak.correct, {{"PUNCTAJ.TXT", earlier_tally}, {"borderou.rez", earlier_tally}}),
                      Expected{ok_line, 0, {{"PUNCTAJ.TXT", both_lines}, {"borderou.rez", both_lines}}},
                      [](const std::string& d) { hard_link(d, "borderou.rez", "PUNCTAJ.TXT"); }),
        directory_row("sheet_linked_to_tally", with(vilmak.correct, {{"PUNCTAJ.TXT", earlier_tally}}),
                      Expected{ok_line, 0, {{"PUNCTAJ.TXT", both_lines}}},
                      [](const std::string& d) { link_to(d, "borderou.rez", "PUNCTAJ.TXT"); })),
    CaseName());

// Each screen line reaches standard output whole, in one write at the check
// that ends it (tavik's two lines of compared values go with its verdict), so
// checkers sharing one output stream never interleave inside a line. A full
// non-blocking pipe is waited for, not taken for a reader that went away.
const std::string test_0_line = verdict_line(0, "OK!", 10);

INSTANTIATE_TEST_SUITE_P(
    ScreenWrites, FaultTest,
    testing::Values(EndToEndCase{"one_write_per_line",
                                 "vilmak",
                                 {"vilmak.out"},
                                 vilmak.correct,
                                 "[nr test\r\n][" + test_0_line + "]",
                                 0,
                                 {{"borderou.rez", vilmak.header + test_0_line}, {"PUNCTAJ.TXT", tally_line(0, 10)}},
                                 {},
                                 bracket_each_write},
                    EndToEndCase{"tavik_compared_values_with_the_verdict",
                                 "tavik",
                                 {"tavik.out", "3"},
                                 tavik.correct,
                                 "[" + tavik.diagnostics + ok_line + "]",
                                 0,
                                 {{"borderou.rez", tavik.header + ok_line}, {"PUNCTAJ.TXT", tally_line(3, 10)}},
                                 {},
                                 bracket_each_write},
                    EndToEndCase{"report_after_the_notice",
                                 "vilmak",
                                 {"vilmak.out"},
                                 without(vilmak.correct, "Vilmak.ok"),
                                 "[nr test\r\n][" + error_report(2) + "]",
                                 2,
                                 {},
                                 {},
                                 bracket_each_write},
                    process_row("full_non_blocking_pipe", all_files, appends, full_non_blocking_screen),
                    process_row("full_pipe_never_read", all_files, Expected{"", 101, {}}, full_screen_never_read)),
    CaseName());

// A write that the file-size limit cuts short: the run ends with 101 and the
// file keeps none of the line. The tally is written out before the sheet, and
// taken back when the sheet's line cannot follow: both lines or neither.
INSTANTIATE_TEST_SUITE_P(
    FileSizeLimit, FaultTest,
    testing::Values(process_row("tally_line_cut_short",
                                with(vilmak.correct, {{"borderou.rez", earlier_sheet},
                                                      {"PUNCTAJ.TXT", std::string(200, '0') + "\r\n"}}),
                                refused_after_verdict(101), [] { limit_file_size(205); }),
                    process_row("tally_at_the_limit",
                                with(vilmak.correct, {{"borderou.rez", earlier_sheet},
                                                      {"PUNCTAJ.TXT", std::string(200, '0') + "\r\n"}}),
                                refused_after_verdict(101), [] { limit_file_size(202); }),
                    process_row("sheet_line_cut_short",
                                with(vilmak.correct, {{"borderou.rez", std::string(300, 's') + "\r\n"},
                                                      {"PUNCTAJ.TXT", earlier_tally}}),
                                refused_after_verdict(101), [] { limit_file_size(310); }),
                    process_row("new_sheet_header_cut_short", vilmak.correct,
                                Expected{error_report(101), 101, {{"PUNCTAJ.TXT", ""}}}, [] { limit_file_size(5); })),
    CaseName());

// A result file on a terminal, a character device that keeps what it is sent
// and cannot take it back: like a disk file it gets the run's line in one write
// at the close, and only once the other file has taken its own, so that a file
// that cannot take its line leaves the terminal without one too.
class TerminalResultTest : public testing::TestWithParam<EndToEndCase> {};

TEST_P(TerminalResultTest, GetsTheLineOnlyWithTheOtherFile) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0) GTEST_SKIP() << "no pseudo-terminal can be opened here";
  close(master);
  expect_run(GetParam());
}

// In the checker's process: the result file `name` becomes a link to a
// pseudo-terminal in raw mode. A helper holds its other end and, once the checker has ended
// (its end of a pipe the checker inherits is closed), shows between braces on
// standard output what the terminal received.
void result_on_a_terminal(const char* name) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) _exit(125);
  const char* const path = ptsname(master);
  const int terminal = path == nullptr ? -1 : open(path, O_RDWR | O_NOCTTY);
  termios mode{};
  if (terminal < 0 || tcgetattr(terminal, &mode) != 0) _exit(125);
  cfmakeraw(&mode);
  if (tcsetattr(terminal, TCSANOW, &mode) != 0 || symlink(path, name) != 0) _exit(125);
  int lifeline[2];
  if (pipe(lifeline) != 0) _exit(125);
  const pid_t helper = fork();
  if (helper < 0) _exit(125);
  if (helper == 0) {
    close(lifeline[1]);
    char byte = 0;
    while (read(lifeline[0], &byte, 1) > 0) {
    }
    std::string received = "{";
    pollfd ready{master, POLLIN, 0};
    char chunk[4096];
    ssize_t got = 0;
    while (poll(&ready, 1, 500) > 0 && (got = read(master, chunk, sizeof chunk)) > 0) {
      received.append(chunk, static_cast<std::size_t>(got));
    }
    received += '}';
    if (write(STDOUT_FILENO, received.data(), received.size()) < 0) _exit(1);
    _exit(0);
  }
  close(lifeline[0]);
  close(terminal);
  close(master);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TerminalResultTest,
    testing::Values(
        process_row("sheet_on_a_terminal", with(vilmak.correct, {{"PUNCTAJ.TXT", earlier_tally}}),
                    Expected{ok_line + "{" + ok_line + "}", 0, {{"PUNCTAJ.TXT", earlier_tally + tally_line(3, 10)}}},
                    [] { result_on_a_terminal("borderou.rez"); }),
        process_row("sheet_on_a_terminal_tally_cut_short",
                    with(vilmak.correct, {{"PUNCTAJ.TXT", std::string(200, '0') + "\r\n"}}),
                    Expected{ok_line + error_report(101) + "{}", 101, {}},
                    [] {
                      limit_file_size(205);
                      result_on_a_terminal("borderou.rez");
                    }),
        process_row("tally_on_a_terminal", with(vilmak.correct, {{"borderou.rez", earlier_sheet}}),
                    Expected{ok_line + "{" + tally_line(3, 10) + "}", 0, {{"borderou.rez", earlier_sheet + ok_line}}},
                    [] { result_on_a_terminal("PUNCTAJ.TXT"); }),
        process_row("tally_on_a_terminal_sheet_cut_short",
                    with(vilmak.correct, {{"borderou.rez", std::string(300, 's') + "\r\n"}}),
                    Expected{ok_line + error_report(101) + "{}", 101, {}},
                    [] {
                      limit_file_size(310);
                      result_on_a_terminal("PUNCTAJ.TXT");
                    })),
    CaseName());

// The first limits on open descriptors at which the run still starts: each
// fails at a later open with error 4, the output's open included (too many open
// files is no fault of the contestant), and no limit loses an earlier line.
TEST(TooManyOpenFiles, FailsAtEachOpenInTurn) {
  enum Stage { tally_failed, sheet_failed, output_failed, graded_fully, other };
  std::vector<Stage> stages;
  for (rlim_t descriptors = 4; descriptors <= 12; ++descriptors) {
    const auto lower = [descriptors] {
      const rlimit limit{descriptors, descriptors};
      if (setrlimit(RLIMIT_NOFILE, &limit) != 0) _exit(125);
    };
    const std::string fresh = make_temporary_directory();
    write_files(fresh, vilmak.correct);
    const RunOutcome first = run_program_prepared(fresh, "vilmak", {"vilmak.out", "3"}, lower);
    remove_directory(fresh);

    const std::string shown = mask_error_location(first.screen);
    Stage stage = other;
    if (first.status == 4 && shown == error_report(4) && first.files == vilmak.correct) {
      stage = tally_failed;
    } else if (first.status == 4 && shown == error_report(4) &&
               first.files == with(vilmak.correct, {{"PUNCTAJ.TXT", ""}})) {
      stage = sheet_failed;
    } else if (first.status == 4 && shown == error_report(4) &&
               first.files == with(vilmak.correct, {{"borderou.rez", vilmak.header}, {"PUNCTAJ.TXT", ""}})) {
      stage = output_failed;
    } else if (first.status == 0 && shown == ok_line &&
               first.files == with(vilmak.correct,
                                   {{"borderou.rez", vilmak.header + ok_line}, {"PUNCTAJ.TXT", tally_line(3, 10)}})) {
      stage = graded_fully;
    }
    EXPECT_NE(stage, other) << "limit " << descriptors << ": status " << first.status << "\n" << visible(first.screen);
    EXPECT_EQ(first.errors, "");
    if (!stages.empty()) {
      EXPECT_GE(stage, stages.back()) << "limit " << descriptors;
    }
    stages.push_back(stage);

    // The same limit against existing result files.
    const std::string existing = make_temporary_directory();
    write_files(existing, all_files);
    const RunOutcome second = run_program_prepared(existing, "vilmak", {"vilmak.out", "3"}, lower);
    remove_directory(existing);
    if (stage != graded_fully) {
      EXPECT_EQ(second.files, all_files) << "limit " << descriptors;
    } else {
      EXPECT_EQ(second.files, with(vilmak.correct, appended)) << "limit " << descriptors;
    }
  }
  for (const Stage stage : {tally_failed, sheet_failed, output_failed, graded_fully}) {
    EXPECT_NE(std::find(stages.begin(), stages.end(), stage), stages.end()) << "no limit reached stage " << stage;
  }
}

// The README's table of run-time errors: each limit on open descriptors from
// 3 stops a later open of vilmak's, at its own location, with error 4, until
// the run has all it needs.
TEST(TooManyOpenFiles, EachLimitStopsTheOpenTheReadmeNames) {
  if (!CHECKER_PROGRAMS_STATIC)
    GTEST_SKIP() << "the programs are linked dynamically (CHECKERS_STATIC is off or not possible)";
  const struct {
    rlim_t descriptors;
    std::string screen;
  } limits[] = {
      {3, "Runtime error 004 at 0000:0003.\r\n"},  // the reference
      {4, "Runtime error 004 at 0000:0004.\r\n"},  // the tally
      {5, "Runtime error 004 at 0000:0005.\r\n"},  // the score sheet
      {6, "Runtime error 004 at 0000:0007.\r\n"},  // the output
      {7, ok_line},
  };
  for (const auto& limit : limits) {
    SCOPED_TRACE("ulimit -n " + std::to_string(limit.descriptors));
    const rlim_t descriptors = limit.descriptors;
    const std::string directory = make_temporary_directory();
    write_files(directory, vilmak.correct);
    const RunOutcome outcome = run_program_prepared(directory, "vilmak", test_3, [descriptors] {
      const rlimit bound{descriptors, descriptors};
      if (setrlimit(RLIMIT_NOFILE, &bound) != 0) _exit(125);
    });
    remove_directory(directory);
    EXPECT_EQ(outcome.screen, limit.screen);
    EXPECT_EQ(outcome.status, descriptors == 7 ? 0 : 4);
  }
}

// A tally on a null device takes its line at once and cannot give it back;
// the score sheet's full device then refuses its own. Neither file holds a
// line of this run that could not be taken back, so the run reports the
// write error at the close, 101, not 107.
TEST(ResultFilesOnDevices, NullTallyAndFullSheetGiveWriteErrorAtTheClose) {
  const std::string directory = make_temporary_directory();
  write_files(directory, vilmak.correct);
  link_to(directory, "PUNCTAJ.TXT", "/dev/null");
  link_to(directory, "borderou.rez", "/dev/full");
  const RunOutcome outcome = run_program_prepared(directory, "vilmak", test_3, {});
  remove_directory(directory);
  EXPECT_EQ(outcome.screen, ok_line + "Runtime error 101 at 0000:000A.\r\n");
  EXPECT_EQ(outcome.status, 101);
  EXPECT_EQ(outcome.errors, "");
}

// With only the standard descriptors, as `ulimit -n 3` leaves them, the first
// open (the reference) fails: every program reports error 4 and touches no
// file. A dynamically linked program cannot get that far: the loader needs a
// descriptor before main.
TEST(TooManyOpenFiles, ThreeDescriptorsGiveErrorFourInEveryProgram) {
  if (!CHECKER_PROGRAMS_STATIC)
    GTEST_SKIP() << "the programs are linked dynamically (CHECKERS_STATIC is off or not possible)";
  const auto three_descriptors = [] {
    const rlimit limit{3, 3};
    if (setrlimit(RLIMIT_NOFILE, &limit) != 0) _exit(125);
  };
  for (const CheckerProgram& p : checker_programs()) {
    const std::string directory = make_temporary_directory();
    write_files(directory, with(p.correct, earlier));
    const RunOutcome outcome = run_program_prepared(directory, p.name, {p.output, "3"}, three_descriptors);
    remove_directory(directory);
    SCOPED_TRACE(p.name);
    expect_outcome(outcome, error_report(4), 4, with(p.correct, earlier));
  }
}

// Under an open-files limit of 0, poll cannot watch the screen: a full pipe
// whose reader never reads is bounded in the write itself, so the report gives
// up after the screen's bound and the run ends with its code, every file as it
// was.
TEST(TooManyOpenFiles, NoDescriptorToSpareAndAScreenNeverReadEndWithinTheBound) {
  if (!CHECKER_PROGRAMS_STATIC)
    GTEST_SKIP() << "the programs are linked dynamically (CHECKERS_STATIC is off or not possible)";
  const auto no_descriptor_and_full_screen = [] {
    full_screen_never_read();
    const rlimit none{0, 0};
    if (setrlimit(RLIMIT_NOFILE, &none) != 0) _exit(125);
  };
  const std::string directory = make_temporary_directory();
  write_files(directory, all_files);
  const RunOutcome outcome = run_program_prepared(directory, "vilmak", test_3, no_descriptor_and_full_screen);
  remove_directory(directory);
  EXPECT_FALSE(outcome.timed_out);
  expect_outcome(outcome, "", 4, all_files);
}

// Permission bits, as a user they bind (bound_user.h): as root the checker
// runs as the user nobody, from a copy of the programs that user can reach.

// Sets the modes of the case's files, then that of the directory itself.
Arrange modes(std::vector<std::pair<std::string, mode_t>> files, mode_t directory_mode) {
  return [files, directory_mode](const std::string& directory) {
    for (const auto& [name, mode] : files) chmod((directory + "/" + name).c_str(), mode);
    chmod(directory.c_str(), directory_mode);
  };
}

class PermissionTest : public testing::TestWithParam<EndToEndCase> {};

TEST_P(PermissionTest, KeepsEarlierLines) {
  const std::string& unusable_because = bound_user().unusable_because();
  if (!unusable_because.empty()) GTEST_SKIP() << unusable_because;
  expect_run_as_bound_user(GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PermissionTest,
    testing::Values(
        // Appending opens for reading and writing, so either bit missing refuses it.
        directory_row("sheet_writable_not_readable", all_files, refused(5),
                      modes({{"borderou.rez", 0222}, {"PUNCTAJ.TXT", 0666}}, 0777)),
        directory_row("sheet_readable_not_writable", all_files, refused(5),
                      modes({{"borderou.rez", 0444}, {"PUNCTAJ.TXT", 0666}}, 0777)),
        directory_row("tally_writable_not_readable", all_files, refused(5),
                      modes({{"borderou.rez", 0666}, {"PUNCTAJ.TXT", 0222}}, 0777)),
        directory_row("tally_readable_not_writable", all_files, refused(5),
                      modes({{"borderou.rez", 0666}, {"PUNCTAJ.TXT", 0444}}, 0777)),
        directory_row("reference_unreadable", all_files, refused(5), modes({{"Vilmak.ok", 0200}}, 0777)),
        directory_row("output_unreadable", all_files, graded_absent,
                      modes({{"vilmak.out", 0200}, {"borderou.rez", 0666}, {"PUNCTAJ.TXT", 0666}}, 0777)),
        directory_row("no_result_files_in_a_closed_directory", vilmak.correct, refused(5), modes({}, 0555)),
        directory_row("no_sheet_in_a_closed_directory", with(vilmak.correct, {{"PUNCTAJ.TXT", earlier_tally}}),
                      refused(5), modes({{"PUNCTAJ.TXT", 0666}}, 0555)),
        // Existing result files need no room in the directory.
        directory_row("existing_result_files_in_a_closed_directory", all_files, appends,
                      modes({{"borderou.rez", 0666}, {"PUNCTAJ.TXT", 0666}}, 0555)),
        // A directory that can be entered but not listed: exact names are
        // found; a missing one may be there under other capitals, so the run
        // ends instead of grading it absent or starting a second file.
        directory_row("exact_names_in_an_unlistable_directory", all_files, appends,
                      modes({{"borderou.rez", 0666}, {"PUNCTAJ.TXT", 0666}}, 0333)),
        directory_row("output_with_other_capitals_in_an_unlistable_directory",
                      with(without(all_files, "vilmak.out"), {{"VILMAK.OUT", "17\r\n"}}), refused(5),
                      modes({{"borderou.rez", 0666}, {"PUNCTAJ.TXT", 0666}}, 0333)),
        directory_row("result_files_with_other_capitals_in_an_unlistable_directory",
                      with(vilmak.correct, {{"Borderou.REZ", earlier_sheet}, {"punctaj.txt", earlier_tally}}),
                      refused(5), modes({{"Borderou.REZ", 0666}, {"punctaj.txt", 0666}}, 0333))),
    CaseName());

}  // namespace
