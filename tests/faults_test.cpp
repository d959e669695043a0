#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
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

// Host faults end to end: closed standard descriptors, a screen whose reader
// went away, descriptor and file-size limits, devices, directories and links
// in place of files, and files the user may not read or write. Each case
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
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

RunOutcome run_case(const Case& c, const std::string& directory) {
  write_files(directory, c.files);
  if (c.arrange) c.arrange(directory);
  return run_checker_prepared(directory, "vilmak", c.arguments, c.in_child);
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
                    Case{"sheet_linked_to_a_file",
                         with(vilmak.correct, {{"PUNCTAJ.TXT", earlier_tally}, {"real.rez", earlier_sheet}}),
                         [](const std::string& d) { link_to(d, "borderou.rez", "real.rez"); },
                         {},
                         ok_line,
                         0,
                         with(vilmak.correct, {{"PUNCTAJ.TXT", earlier_tally + tally_line(3, 10)},
                                               {"real.rez", earlier_sheet + ok_line}})}),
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

// Permission bits, as a user they apply to: as root the checker runs as the
// user nobody, in a directory made open to it.
constexpr uid_t nobody = 65534;

void become_user_the_bits_apply_to() {
  if (geteuid() != 0) return;
  if (setgroups(0, nullptr) != 0 || setgid(nobody) != 0 || setuid(nobody) != 0) _exit(125);
}

// True when a file that allows reading only refuses to be opened for writing
// by the checker's user.
bool permission_bits_apply() {
  const std::string directory = make_temporary_directory();
  chmod(directory.c_str(), 0777);
  write_files(directory, {{"probe", ""}});
  chmod((directory + "/probe").c_str(), 0444);
  const pid_t child = fork();
  if (child == 0) {
    become_user_the_bits_apply_to();
    if (chdir(directory.c_str()) != 0) _exit(2);
    _exit(open("probe", O_RDWR) < 0 && errno == EACCES ? 0 : 1);
  }
  int status = -1;
  waitpid(child, &status, 0);
  remove_directory(directory);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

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
  if (!permission_bits_apply()) GTEST_SKIP() << "permission bits do not bind the checker's user here";
  const PermissionCase& c = GetParam();
  const std::string directory = make_temporary_directory();
  write_files(directory, c.files);
  for (const auto& [name, mode] : c.modes) chmod((directory + "/" + name).c_str(), mode);
  chmod(directory.c_str(), c.directory_mode);
  const RunOutcome outcome =
      run_checker_prepared(directory, "vilmak", {"vilmak.out", "3"}, become_user_the_bits_apply_to);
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
                       with(vilmak.correct, graded)}),
    CaseName());

}  // namespace
