#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <string>
#include <vector>

#include "checker_programs.h"
#include "harness.h"
#include "other_user.h"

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
const Files graded = {{"borderou.rez", earlier_sheet + ok_line}, {"PUNCTAJ.TXT", earlier_tally + tally_line(3, 10)}};

struct Case {
  std::string name;
  Files files;                                      // vilmak's files unless the case says otherwise
  std::function<void(const std::string&)> arrange;  // links, directories, modes
  ChildSetup in_child;                              // runs in the checker's process before exec
  std::string screen;                               // error location as XXXX:XXXX
  int status;
  Files after;  // every regular file of the directory after the run
  std::vector<std::string> arguments = {"vilmak.out", "3"};
  std::string program = "vilmak";
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

RunOutcome run_case(const Case& c, const std::string& directory) {
  write_files(directory, c.files);
  if (c.arrange) c.arrange(directory);
  return run_checker_prepared(directory, c.program, c.arguments, c.in_child);
}

class FaultTest : public testing::TestWithParam<Case> {};

TEST_P(FaultTest, KeepsEarlierLines) {
  const Case& c = GetParam();
  const std::string directory = make_temporary_directory();
  const RunOutcome outcome = run_case(c, directory);
  remove_directory(directory);
  expect_outcome(outcome, c.screen, c.status, c.after);
}

void close_descriptors(std::initializer_list<int> descriptors) {
  for (const int descriptor : descriptors) close(descriptor);
}

// Standard output on a pipe that nobody reads any more.
void screen_reader_gone() {
  int ends[2];
  if (pipe(ends) != 0) _exit(125);
  close(ends[0]);
  dup2(ends[1], STDOUT_FILENO);
  close(ends[1]);
  // A harness may have left SIGPIPE at its default; the checker must cope.
  signal(SIGPIPE, SIG_DFL);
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

void hard_link(const std::string& directory, const std::string& name, const std::string& existing) {
  if (link((directory + "/" + existing).c_str(), (directory + "/" + name).c_str()) != 0) FAIL() << "link " << name;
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

INSTANTIATE_TEST_SUITE_P(StandardDescriptors, FaultTest,
                         testing::Values(Case{"screen_closed",
                                              with(vilmak.correct, earlier),
                                              {},
                                              [] { close_descriptors({1}); },
                                              "",
                                              0,
                                              with(vilmak.correct, graded)},
                                         Case{"all_three_closed",
                                              with(vilmak.correct, earlier),
                                              {},
                                              [] {
                                                close_descriptors({0, 1, 2});
                                              },
                                              "",
                                              0,
                                              with(vilmak.correct, graded)},
                                         Case{"input_and_errors_closed",
                                              with(vilmak.correct, earlier),
                                              {},
                                              [] {
                                                close_descriptors({0, 2});
                                              },
                                              ok_line,
                                              0,
                                              with(vilmak.correct, graded)},
                                         Case{"all_three_closed_and_result_files_new",
                                              vilmak.correct,
                                              {},
                                              [] {
                                                close_descriptors({0, 1, 2});
                                              },
                                              "",
                                              0,
                                              with(vilmak.correct, {{"borderou.rez", vilmak.header + ok_line},
                                                                    {"PUNCTAJ.TXT", tally_line(3, 10)}})},
                                         Case{"all_three_closed_and_run_error",
                                              with(without(vilmak.correct, "Vilmak.ok"), earlier),
                                              {},
                                              [] {
                                                close_descriptors({0, 1, 2});
                                              },
                                              "",
                                              2,
                                              with(without(vilmak.correct, "Vilmak.ok"), earlier)}),
                         CaseName());

// The screen is written at the end of each write operation, so the guarded
// check after the verdict's screen line finds 101 before any result file has
// received anything.
INSTANTIATE_TEST_SUITE_P(
    ScreenReaderGone, FaultTest,
    testing::Values(
        Case{"verdict", with(vilmak.correct, earlier), {}, screen_reader_gone, "", 101, with(vilmak.correct, earlier)},
        Case{"verdict_with_new_result_files",
             vilmak.correct,
             {},
             screen_reader_gone,
             "",
             101,
             with(vilmak.correct, {{"borderou.rez", vilmak.header}, {"PUNCTAJ.TXT", ""}})},
        Case{"notice_before_any_result_file_is_opened",
             vilmak.correct,
             {},
             screen_reader_gone,
             "",
             101,
             vilmak.correct,
             {"vilmak.out"}},
        Case{"absence_verdict",
             with(without(vilmak.correct, "vilmak.out"), earlier),
             {},
             screen_reader_gone,
             "",
             101,
             with(without(vilmak.correct, "vilmak.out"), earlier)}),
    CaseName());

// Host failures while opening map to 3 (path), 5 (access, directory); write
// failures to 101. A result file is created only when it is missing.
INSTANTIATE_TEST_SUITE_P(
    FilesInPlace, FaultTest,
    testing::Values(Case{"sheet_linked_to_full_device",
                         with(vilmak.correct, {{"PUNCTAJ.TXT", earlier_tally}}),
                         [](const std::string& d) { link_to(d, "borderou.rez", "/dev/full"); },
                         {},
                         ok_line + error_report(101),
                         101,
                         with(vilmak.correct, {{"PUNCTAJ.TXT", earlier_tally}})},
                    Case{"tally_linked_to_full_device",
                         with(vilmak.correct, {{"borderou.rez", earlier_sheet}}),
                         [](const std::string& d) { link_to(d, "PUNCTAJ.TXT", "/dev/full"); },
                         {},
                         ok_line + error_report(101),
                         101,
                         with(vilmak.correct, {{"borderou.rez", earlier_sheet}})},
                    Case{"reference_is_a_directory",
                         with(without(vilmak.correct, "Vilmak.ok"), earlier),
                         [](const std::string& d) { make_directory(d, "Vilmak.ok"); },
                         {},
                         error_report(5),
                         5,
                         with(without(vilmak.correct, "Vilmak.ok"), earlier)},
                    Case{"output_is_a_directory",
                         with(without(vilmak.correct, "vilmak.out"), earlier),
                         [](const std::string& d) { make_directory(d, "vilmak.out"); },
                         {},
                         verdict_line(3, "Fisier de iesire absent", 0),
                         0,
                         with(without(vilmak.correct, "vilmak.out"),
                              {{"borderou.rez", earlier_sheet + verdict_line(3, "Fisier de iesire absent", 0)},
                               {"PUNCTAJ.TXT", earlier_tally + tally_line(3, 0)}})},
                    Case{"sheet_is_a_directory",
                         with(vilmak.correct, {{"PUNCTAJ.TXT", earlier_tally}}),
                         [](const std::string& d) { make_directory(d, "borderou.rez"); },
                         {},
                         error_report(5),
                         5,
                         with(vilmak.correct, {{"PUNCTAJ.TXT", earlier_tally}})},
                    Case{"tally_is_a_directory_with_other_capitals",
                         with(vilmak.correct, {{"borderou.rez", earlier_sheet}}),
                         [](const std::string& d) { make_directory(d, "punctaj.txt"); },
                         {},
                         error_report(5),
                         5,
                         with(vilmak.correct, {{"borderou.rez", earlier_sheet}})},
                    Case{"sheet_link_loop",
                         with(vilmak.correct, {{"PUNCTAJ.TXT", earlier_tally}}),
                         [](const std::string& d) { link_to(d, "borderou.rez", "borderou.rez"); },
                         {},
                         error_report(3),
                         3,
                         with(vilmak.correct, {{"PUNCTAJ.TXT", earlier_tally}})},
                    Case{"reference_path_through_a_file",
                         with(without(vilmak.correct, "Vilmak.ok"), earlier),
                         [](const std::string& d) { link_to(d, "Vilmak.ok", "vilmak.out/Vilmak.ok"); },
                         {},
                         error_report(3),
                         3,
                         with(without(vilmak.correct, "Vilmak.ok"), earlier)},
                    // A link to a file not there yet: the file is made at the
                    // link's end, header first, as a harness sharing one sheet expects.
                    Case{"sheet_link_to_nothing",
                         with(vilmak.correct, {{"PUNCTAJ.TXT", earlier_tally}}),
                         [](const std::string& d) { link_to(d, "borderou.rez", "gone.rez"); },
                         {},
                         ok_line,
                         0,
                         with(vilmak.correct, {{"PUNCTAJ.TXT", earlier_tally + tally_line(3, 10)},
                                               {"gone.rez", vilmak.header + ok_line}})},
                    Case{"tally_link_through_a_link_to_nothing",
                         with(vilmak.correct, {{"borderou.rez", earlier_sheet}}),
                         [](const std::string& d) {
                           link_to(d, "PUNCTAJ.TXT", "next.lnk");
                           link_to(d, "next.lnk", "gone.txt");
                         },
                         {},
                         ok_line,
                         0,
                         with(vilmak.correct, {{"borderou.rez", earlier_sheet + ok_line},
                                               {"gone.txt", tally_line(3, 10)}})},
                    Case{"sheet_linked_to_a_file",
                         with(vilmak.correct, {{"PUNCTAJ.TXT", earlier_tally}, {"real.rez", earlier_sheet}}),
                         [](const std::string& d) { link_to(d, "borderou.rez", "real.rez"); },
                         {},
                         ok_line,
                         0,
                         with(vilmak.correct, {{"PUNCTAJ.TXT", earlier_tally + tally_line(3, 10)},
                                               {"real.rez", earlier_sheet + ok_line}})}),
    CaseName());

// Only regular files are read: a FIFO without a writer, or a device that never
// ends, would hold up the run (and, through it, every run of the directory).
// Such an output is absent; such a reference or input file is an error of the
// test data (5). A result file that would swallow the lines is refused (5)
// before anything is written; a character device such as /dev/null is a
// valid place for them.
const Files absent_graded = {{"borderou.rez", earlier_sheet + verdict_line(3, "Fisier de iesire absent", 0)},
                             {"PUNCTAJ.TXT", earlier_tally + tally_line(3, 0)}};
const CheckerProgram& tavik = checker_program("tavik");
const CheckerProgram& zarpa = checker_program("zarpa");

INSTANTIATE_TEST_SUITE_P(
    NotRegularFiles, FaultTest,
    testing::Values(Case{"output_fifo_without_writer",
                         with(without(vilmak.correct, "vilmak.out"), earlier),
                         [](const std::string& d) { make_fifo(d, "vilmak.out"); },
                         {},
                         verdict_line(3, "Fisier de iesire absent", 0),
                         0,
                         with(without(vilmak.correct, "vilmak.out"), absent_graded)},
                    Case{"output_linked_to_dev_zero",
                         with(without(vilmak.correct, "vilmak.out"), earlier),
                         [](const std::string& d) { link_to(d, "vilmak.out", "/dev/zero"); },
                         {},
                         verdict_line(3, "Fisier de iesire absent", 0),
                         0,
                         with(without(vilmak.correct, "vilmak.out"), absent_graded)},
                    Case{"output_linked_to_dev_stdin",
                         with(without(vilmak.correct, "vilmak.out"), earlier),
                         [](const std::string& d) { link_to(d, "vilmak.out", "/dev/stdin"); },
                         {},
                         verdict_line(3, "Fisier de iesire absent", 0),
                         0,
                         with(without(vilmak.correct, "vilmak.out"), absent_graded)},
                    Case{"reference_fifo_without_writer",
                         with(without(vilmak.correct, "Vilmak.ok"), earlier),
                         [](const std::string& d) { make_fifo(d, "Vilmak.ok"); },
                         {},
                         error_report(5),
                         5,
                         with(without(vilmak.correct, "Vilmak.ok"), earlier)},
                    Case{"reference_linked_to_dev_zero",
                         with(without(vilmak.correct, "Vilmak.ok"), earlier),
                         [](const std::string& d) { link_to(d, "Vilmak.ok", "/dev/zero"); },
                         {},
                         error_report(5),
                         5,
                         with(without(vilmak.correct, "Vilmak.ok"), earlier)},
                    Case{"tavik_input_fifo_without_writer",
                         with(without(tavik.correct, "Tavik.in"), earlier),
                         [](const std::string& d) { make_fifo(d, "Tavik.in"); },
                         {},
                         error_report(5),
                         5,
                         with(without(tavik.correct, "Tavik.in"), earlier),
                         {"tavik.out", "3"},
                         "tavik"},
                    Case{"zarpa_input_linked_to_dev_zero",
                         with(without(zarpa.correct, "Zarpa.in"), earlier),
                         [](const std::string& d) { link_to(d, "Zarpa.in", "/dev/zero"); },
                         {},
                         error_report(5),
                         5,
                         with(without(zarpa.correct, "Zarpa.in"), earlier),
                         {"zarpa.out", "3"},
                         "zarpa"},
                    Case{"sheet_fifo",
                         with(vilmak.correct, {{"PUNCTAJ.TXT", earlier_tally}}),
                         [](const std::string& d) { make_fifo(d, "borderou.rez"); },
                         {},
                         error_report(5),
                         5,
                         with(vilmak.correct, {{"PUNCTAJ.TXT", earlier_tally}})},
                    Case{"tally_fifo_with_other_capitals",
                         with(vilmak.correct, {{"borderou.rez", earlier_sheet}}),
                         [](const std::string& d) { make_fifo(d, "Punctaj.txt"); },
                         {},
                         error_report(5),
                         5,
                         with(vilmak.correct, {{"borderou.rez", earlier_sheet}})},
                    Case{"both_result_files_on_dev_null",
                         vilmak.correct,
                         [](const std::string& d) {
                           link_to(d, "borderou.rez", "/dev/null");
                           link_to(d, "PUNCTAJ.TXT", "/dev/null");
                         },
                         {},
                         ok_line,
                         0,
                         vilmak.correct}),
    CaseName());

// Second names. An output that is the reference or the input file itself is
// no answer, whatever the link; a link to any other file is followed, as
// harnesses keep outputs elsewhere. Two names for one result file are one
// file: the run does not wait on itself, and both lines reach it.
const Files one_result_file = {{"PUNCTAJ.TXT", earlier_tally}};
const std::string both_lines = earlier_tally + tally_line(3, 10) + ok_line;

INSTANTIATE_TEST_SUITE_P(
    SecondNames, FaultTest,
    testing::Values(Case{"output_hard_link_of_reference",
                         with(without(vilmak.correct, "vilmak.out"), earlier),
                         [](const std::string& d) { hard_link(d, "vilmak.out", "Vilmak.ok"); },
                         {},
                         verdict_line(3, "Fisier de iesire absent", 0),
                         0,
                         with(vilmak.correct, absent_graded)},
                    Case{"output_linked_to_reference_with_other_capitals",
                         with(without(vilmak.correct, "vilmak.out"), earlier),
                         [](const std::string& d) { link_to(d, "Vilmak.out", "Vilmak.ok"); },
                         {},
                         verdict_line(3, "Fisier de iesire absent", 0),
                         0,
                         with(without(vilmak.correct, "vilmak.out"), absent_graded)},
                    Case{"output_linked_to_the_reference_descriptor",
                         with(without(vilmak.correct, "vilmak.out"), earlier),
                         [](const std::string& d) { link_to(d, "vilmak.out", "/proc/self/fd/3"); },
                         {},
                         verdict_line(3, "Fisier de iesire absent", 0),
                         0,
                         with(without(vilmak.correct, "vilmak.out"), absent_graded)},
                    Case{"tavik_output_hard_link_of_input",
                         with(without(tavik.correct, "tavik.out"), earlier),
                         [](const std::string& d) { hard_link(d, "tavik.out", "Tavik.in"); },
                         {},
                         verdict_line(3, "Fisier de iesire absent:", 0),
                         0,
                         with(with(tavik.correct, {{"tavik.out", "5 3 4\r\n"}}),
                              {{"borderou.rez", earlier_sheet + verdict_line(3, "Fisier de iesire absent:", 0)},
                               {"PUNCTAJ.TXT", earlier_tally + tally_line(3, 0)}}),
                         {"tavik.out", "3"},
                         "tavik"},
                    Case{"zarpa_output_linked_to_input",
                         with(without(zarpa.correct, "zarpa.out"), earlier),
                         [](const std::string& d) { link_to(d, "zarpa.out", "ZARPA.IN"); },
                         {},
                         verdict_line(3, "Fisier de iesire absent", 0),
                         0,
                         with(without(zarpa.correct, "zarpa.out"), absent_graded),
                         {"zarpa.out", "3"},
                         "zarpa"},
                    Case{"output_linked_to_another_file",
                         with(without(vilmak.correct, "vilmak.out"), with(earlier, {{"answer.txt", "17\r\n"}})),
                         [](const std::string& d) { link_to(d, "vilmak.out", "answer.txt"); },
                         {},
                         ok_line,
                         0,
                         with(without(vilmak.correct, "vilmak.out"), with(graded, {{"answer.txt", "17\r\n"}}))},
                    Case{"sheet_hard_link_of_tally",
                         with(vilmak.correct, one_result_file),
                         [](const std::string& d) { hard_link(d, "borderou.rez", "PUNCTAJ.TXT"); },
                         {},
                         ok_line,
                         0,
                         with(vilmak.correct, {{"PUNCTAJ.TXT", both_lines}, {"borderou.rez", both_lines}})},
                    Case{"sheet_linked_to_tally",
                         with(vilmak.correct, one_result_file),
                         [](const std::string& d) { link_to(d, "borderou.rez", "PUNCTAJ.TXT"); },
                         {},
                         ok_line,
                         0,
                         with(vilmak.correct, {{"PUNCTAJ.TXT", both_lines}})}),
    CaseName());

// Each screen line reaches standard output whole, in one write at the check
// that ends it (tavik's two lines of compared values go with its verdict), so
// checkers sharing one output stream never interleave inside a line. A full
// non-blocking pipe is waited for, not taken for a reader that went away.
INSTANTIATE_TEST_SUITE_P(
    ScreenWrites, FaultTest,
    testing::Values(Case{"one_write_per_line",
                         vilmak.correct,
                         {},
                         bracket_each_write,
                         "[nr test\r\n][" + verdict_line(0, "OK!", 10) + "]",
                         0,
                         with(vilmak.correct, {{"borderou.rez", vilmak.header + verdict_line(0, "OK!", 10)},
                                               {"PUNCTAJ.TXT", tally_line(0, 10)}}),
                         {"vilmak.out"}},
                    Case{"tavik_compared_values_with_the_verdict",
                         tavik.correct,
                         {},
                         bracket_each_write,
                         "[" + tavik.diagnostics + ok_line + "]",
                         0,
                         with(tavik.correct, {{"borderou.rez", tavik.header + ok_line},
                                              {"PUNCTAJ.TXT", tally_line(3, 10)}}),
                         {"tavik.out", "3"},
                         "tavik"},
                    Case{"report_after_the_notice",
                         without(vilmak.correct, "Vilmak.ok"),
                         {},
                         bracket_each_write,
                         "[nr test\r\n][" + error_report(2) + "]",
                         2,
                         without(vilmak.correct, "Vilmak.ok"),
                         {"vilmak.out"}},
                    Case{"full_non_blocking_pipe",
                         with(vilmak.correct, earlier),
                         {},
                         full_non_blocking_screen,
                         ok_line,
                         0,
                         with(vilmak.correct, graded)}),
    CaseName());

// A write that the file-size limit cuts short: the run ends with 101 and the
// file keeps none of the line. The tally is written out before the sheet, and
// taken back when the sheet's line cannot follow: both lines or neither.
INSTANTIATE_TEST_SUITE_P(
    FileSizeLimit, FaultTest,
    testing::Values(
        Case{"tally_line_cut_short",
             with(vilmak.correct, {{"borderou.rez", earlier_sheet}, {"PUNCTAJ.TXT", std::string(200, '0') + "\r\n"}}),
             {},
             [] { limit_file_size(205); },
             ok_line + error_report(101),
             101,
             with(vilmak.correct, {{"borderou.rez", earlier_sheet}, {"PUNCTAJ.TXT", std::string(200, '0') + "\r\n"}})},
        Case{"tally_at_the_limit",
             with(vilmak.correct, {{"borderou.rez", earlier_sheet}, {"PUNCTAJ.TXT", std::string(200, '0') + "\r\n"}}),
             {},
             [] { limit_file_size(202); },
             ok_line + error_report(101),
             101,
             with(vilmak.correct, {{"borderou.rez", earlier_sheet}, {"PUNCTAJ.TXT", std::string(200, '0') + "\r\n"}})},
        Case{"sheet_line_cut_short",
             with(vilmak.correct, {{"borderou.rez", std::string(300, 's') + "\r\n"}, {"PUNCTAJ.TXT", earlier_tally}}),
             {},
             [] { limit_file_size(310); },
             ok_line + error_report(101),
             101,
             with(vilmak.correct, {{"borderou.rez", std::string(300, 's') + "\r\n"}, {"PUNCTAJ.TXT", earlier_tally}})},
        Case{"new_sheet_header_cut_short",
             vilmak.correct,
             {},
             [] { limit_file_size(5); },
             error_report(101),
             101,
             with(vilmak.correct, {{"PUNCTAJ.TXT", ""}})}),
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
    const RunOutcome first = run_checker_prepared(fresh, "vilmak", {"vilmak.out", "3"}, lower);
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
    write_files(existing, with(vilmak.correct, earlier));
    const RunOutcome second = run_checker_prepared(existing, "vilmak", {"vilmak.out", "3"}, lower);
    remove_directory(existing);
    if (stage != graded_fully) {
      EXPECT_EQ(second.files, with(vilmak.correct, earlier)) << "limit " << descriptors;
    } else {
      EXPECT_EQ(second.files, with(vilmak.correct, graded)) << "limit " << descriptors;
    }
  }
  for (const Stage stage : {tally_failed, sheet_failed, output_failed, graded_fully}) {
    EXPECT_NE(std::find(stages.begin(), stages.end(), stage), stages.end()) << "no limit reached stage " << stage;
  }
}

// Permission bits, as a user they bind (other_user.h): as root the checker
// runs as the user nobody, from a copy of the programs that user can reach.
struct PermissionCase {
  std::string name;
  Files files;
  std::vector<std::pair<std::string, mode_t>> modes;
  mode_t directory_mode;
  std::string screen;
  int status;
  Files after;
};

void PrintTo(const PermissionCase& c, std::ostream* out) { *out << c.name; }

class PermissionTest : public testing::TestWithParam<PermissionCase> {};

TEST_P(PermissionTest, KeepsEarlierLines) {
  const BoundUser& user = bound_user();
  if (!user.unusable_because().empty()) GTEST_SKIP() << user.unusable_because();
  const PermissionCase& c = GetParam();
  const std::string directory = user.make_directory();
  ASSERT_FALSE(directory.empty());
  write_files(directory, c.files);
  for (const auto& [name, mode] : c.modes) chmod((directory + "/" + name).c_str(), mode);
  chmod(directory.c_str(), c.directory_mode);
  const RunOutcome outcome =
      run_checker_prepared(directory, user.program("vilmak"), {"vilmak.out", "3"}, user.become());
  remove_directory(directory);
  expect_outcome(outcome, c.screen, c.status, c.after);
}

const Files all_files = with(vilmak.correct, earlier);

INSTANTIATE_TEST_SUITE_P(
    Cases, PermissionTest,
    testing::Values(
        // Appending opens for reading and writing, so either bit missing refuses it.
        PermissionCase{"sheet_writable_not_readable",
                       all_files,
                       {{"borderou.rez", 0222}, {"PUNCTAJ.TXT", 0666}},
                       0777,
                       error_report(5),
                       5,
                       all_files},
        PermissionCase{"sheet_readable_not_writable",
                       all_files,
                       {{"borderou.rez", 0444}, {"PUNCTAJ.TXT", 0666}},
                       0777,
                       error_report(5),
                       5,
                       all_files},
        PermissionCase{"tally_writable_not_readable",
                       all_files,
                       {{"borderou.rez", 0666}, {"PUNCTAJ.TXT", 0222}},
                       0777,
                       error_report(5),
                       5,
                       all_files},
        PermissionCase{"tally_readable_not_writable",
                       all_files,
                       {{"borderou.rez", 0666}, {"PUNCTAJ.TXT", 0444}},
                       0777,
                       error_report(5),
                       5,
                       all_files},
        PermissionCase{"reference_unreadable", all_files, {{"Vilmak.ok", 0200}}, 0777, error_report(5), 5, all_files},
        PermissionCase{
            "output_unreadable",
            all_files,
            {{"vilmak.out", 0200}, {"borderou.rez", 0666}, {"PUNCTAJ.TXT", 0666}},
            0777,
            verdict_line(3, "Fisier de iesire absent", 0),
            0,
            with(vilmak.correct, {{"borderou.rez", earlier_sheet + verdict_line(3, "Fisier de iesire absent", 0)},
                                  {"PUNCTAJ.TXT", earlier_tally + tally_line(3, 0)}})},
        PermissionCase{
            "no_result_files_in_a_closed_directory", vilmak.correct, {}, 0555, error_report(5), 5, vilmak.correct},
        PermissionCase{"no_sheet_in_a_closed_directory",
                       with(vilmak.correct, {{"PUNCTAJ.TXT", earlier_tally}}),
                       {{"PUNCTAJ.TXT", 0666}},
                       0555,
                       error_report(5),
                       5,
                       with(vilmak.correct, {{"PUNCTAJ.TXT", earlier_tally}})},
        // Existing result files need no room in the directory.
        PermissionCase{"existing_result_files_in_a_closed_directory",
                       all_files,
                       {{"borderou.rez", 0666}, {"PUNCTAJ.TXT", 0666}},
                       0555,
                       ok_line,
                       0,
                       with(vilmak.correct, graded)},
        // A directory that can be entered but not listed: exact names are
        // found; a missing one may be there under other capitals, so the run
        // ends instead of grading it absent or starting a second file.
        PermissionCase{"exact_names_in_an_unlistable_directory",
                       all_files,
                       {{"borderou.rez", 0666}, {"PUNCTAJ.TXT", 0666}},
                       0333,
                       ok_line,
                       0,
                       with(vilmak.correct, graded)},
        PermissionCase{"output_with_other_capitals_in_an_unlistable_directory",
                       with(without(all_files, "vilmak.out"), {{"VILMAK.OUT", "17\r\n"}}),
                       {{"borderou.rez", 0666}, {"PUNCTAJ.TXT", 0666}},
                       0333,
                       error_report(5),
                       5,
                       with(without(all_files, "vilmak.out"), {{"VILMAK.OUT", "17\r\n"}})},
        PermissionCase{"result_files_with_other_capitals_in_an_unlistable_directory",
                       with(vilmak.correct, {{"Borderou.REZ", earlier_sheet}, {"punctaj.txt", earlier_tally}}),
                       {{"Borderou.REZ", 0666}, {"punctaj.txt", 0666}},
                       0333,
                       error_report(5),
                       5,
                       with(vilmak.correct, {{"Borderou.REZ", earlier_sheet}, {"punctaj.txt", earlier_tally}})}),
    CaseName());

}  // namespace
