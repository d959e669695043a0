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
const Files appended = {{"borderou.rez", earlier_sheet + ok_line}, {"PUNCTAJ.TXT", earlier_tally + tally_line(3, 10)}};
const std::vector<std::string> test_3 = {"vilmak.out", "3"};

class FaultTest : public testing::TestWithParam<EndToEndCase> {};

TEST_P(FaultTest, KeepsEarlierLines) { expect_run(GetParam()); }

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
                         testing::Values(EndToEndCase{"screen_closed",
                                                      "vilmak",
                                                      test_3,
                                                      with(vilmak.correct, earlier),
                                                      "",
                                                      0,
                                                      appended,
                                                      {},
                                                      [] { close_descriptors({1}); }},
                                         EndToEndCase{"all_three_closed",
                                                      "vilmak",
                                                      test_3,
                                                      with(vilmak.correct, earlier),
                                                      "",
                                                      0,
                                                      appended,
                                                      {},
                                                      [] {
                                                        close_descriptors({0, 1, 2});
                                                      }},
                                         EndToEndCase{"input_and_errors_closed",
                                                      "vilmak",
                                                      test_3,
                                                      with(vilmak.correct, earlier),
                                                      ok_line,
                                                      0,
                                                      appended,
                                                      {},
                                                      [] {
                                                        close_descriptors({0, 2});
                                                      }},
                                         EndToEndCase{"all_three_closed_and_result_files_new",
                                                      "vilmak",
                                                      test_3,
                                                      vilmak.correct,
                                                      "",
                                                      0,
                                                      {{"borderou.rez", vilmak.header + ok_line},
                                                       {"PUNCTAJ.TXT", tally_line(3, 10)}},
                                                      {},
                                                      [] {
                                                        close_descriptors({0, 1, 2});
                                                      }},
                                         EndToEndCase{"all_three_closed_and_run_error",
                                                      "vilmak",
                                                      test_3,
                                                      with(without(vilmak.correct, "Vilmak.ok"), earlier),
                                                      "",
                                                      2,
                                                      {},
                                                      {},
                                                      [] {
                                                        close_descriptors({0, 1, 2});
                                                      }}),
                         CaseName());

// The screen is written at the end of each write operation, so the guarded
// check after the verdict's screen line finds 101 before any result file has
// received anything.
INSTANTIATE_TEST_SUITE_P(
    ScreenReaderGone, FaultTest,
    testing::Values(
        EndToEndCase{"verdict", "vilmak", test_3, with(vilmak.correct, earlier), "", 101, {}, {}, screen_reader_gone},
        EndToEndCase{"verdict_with_new_result_files",
                     "vilmak",
                     test_3,
                     vilmak.correct,
                     "",
                     101,
                     {{"borderou.rez", vilmak.header}, {"PUNCTAJ.TXT", ""}},
                     {},
                     screen_reader_gone},
        EndToEndCase{"notice_before_any_result_file_is_opened",
                     "vilmak",
                     {"vilmak.out"},
                     vilmak.correct,
                     "",
                     101,
                     {},
                     {},
                     screen_reader_gone},
        EndToEndCase{"absence_verdict",
                     "vilmak",
                     test_3,
                     with(without(vilmak.correct, "vilmak.out"), earlier),
                     "",
                     101,
                     {},
                     {},
                     screen_reader_gone}),
    CaseName());

// Host failures while opening map to 3 (path), 5 (access, directory); write
// failures to 101. A result file is created only when it is missing.
INSTANTIATE_TEST_SUITE_P(
    FilesInPlace, FaultTest,
    testing::Values(EndToEndCase{"sheet_linked_to_full_device",
                                 "vilmak",
                                 test_3,
                                 with(vilmak.correct, {{"PUNCTAJ.TXT", earlier_tally}}),
                                 ok_line + error_report(101),
                                 101,
                                 {},
                                 [](const std::string& d) { link_to(d, "borderou.rez", "/dev/full"); }},
                    EndToEndCase{"tally_linked_to_full_device",
                                 "vilmak",
                                 test_3,
                                 with(vilmak.correct, {{"borderou.rez", earlier_sheet}}),
                                 ok_line + error_report(101),
                                 101,
                                 {},
                                 [](const std::string& d) { link_to(d, "PUNCTAJ.TXT", "/dev/full"); }},
                    EndToEndCase{"reference_is_a_directory",
                                 "vilmak",
                                 test_3,
                                 with(without(vilmak.correct, "Vilmak.ok"), earlier),
                                 error_report(5),
                                 5,
                                 {},
                                 [](const std::string& d) { make_directory(d, "Vilmak.ok"); }},
                    EndToEndCase{"output_is_a_directory",
                                 "vilmak",
                                 test_3,
                                 with(without(vilmak.correct, "vilmak.out"), earlier),
                                 verdict_line(3, "Fisier de iesire absent", 0),
                                 0,
                                 {{"borderou.rez", earlier_sheet + verdict_line(3, "Fisier de iesire absent", 0)},
                                  {"PUNCTAJ.TXT", earlier_tally + tally_line(3, 0)}},
                                 [](const std::string& d) { make_directory(d, "vilmak.out"); }},
                    EndToEndCase{"sheet_is_a_directory",
                                 "vilmak",
                                 test_3,
                                 with(vilmak.correct, {{"PUNCTAJ.TXT", earlier_tally}}),
                                 error_report(5),
                                 5,
                                 {},
                                 [](const std::string& d) { make_directory(d, "borderou.rez"); }},
                    EndToEndCase{"tally_is_a_directory_with_other_capitals",
                                 "vilmak",
                                 test_3,
                                 with(vilmak.correct, {{"borderou.rez", earlier_sheet}}),
                                 error_report(5),
                                 5,
                                 {},
                                 [](const std::string& d) { make_directory(d, "punctaj.txt"); }},
                    EndToEndCase{"sheet_link_loop",
                                 "vilmak",
                                 test_3,
                                 with(vilmak.correct, {{"PUNCTAJ.TXT", earlier_tally}}),
                                 error_report(3),
                                 3,
                                 {},
                                 [](const std::string& d) { link_to(d, "borderou.rez", "borderou.rez"); }},
                    EndToEndCase{"reference_path_through_a_file",
                                 "vilmak",
                                 test_3,
                                 with(without(vilmak.correct, "Vilmak.ok"), earlier),
                                 error_report(3),
                                 3,
                                 {},
                                 [](const std::string& d) { link_to(d, "Vilmak.ok", "vilmak.out/Vilmak.ok"); }},
                    // The name is taken, so no file is made behind the link's back.
                    EndToEndCase{"sheet_link_to_nothing",
                                 "vilmak",
                                 test_3,
                                 with(vilmak.correct, {{"PUNCTAJ.TXT", earlier_tally}}),
                                 error_report(2),
                                 2,
                                 {},
                                 [](const std::string& d) { link_to(d, "borderou.rez", "gone.rez"); }},
                    EndToEndCase{
                        "sheet_linked_to_a_file",
                        "vilmak",
                        test_3,
                        with(vilmak.correct, {{"PUNCTAJ.TXT", earlier_tally}, {"real.rez", earlier_sheet}}),
                        ok_line,
                        0,
                        {{"PUNCTAJ.TXT", earlier_tally + tally_line(3, 10)}, {"real.rez", earlier_sheet + ok_line}},
                        [](const std::string& d) { link_to(d, "borderou.rez", "real.rez"); }}),
    CaseName());

// A write that the file-size limit cuts short: the run ends with 101 and the
// file keeps none of the line. The tally is written out before the sheet.
INSTANTIATE_TEST_SUITE_P(
    FileSizeLimit, FaultTest,
    testing::Values(EndToEndCase{"tally_line_cut_short",
                                 "vilmak",
                                 test_3,
                                 with(vilmak.correct, {{"borderou.rez", earlier_sheet},
                                                       {"PUNCTAJ.TXT", std::string(200, '0') + "\r\n"}}),
                                 ok_line + error_report(101),
                                 101,
                                 {},
                                 {},
                                 [] { limit_file_size(205); }},
                    EndToEndCase{"tally_at_the_limit",
                                 "vilmak",
                                 test_3,
                                 with(vilmak.correct, {{"borderou.rez", earlier_sheet},
                                                       {"PUNCTAJ.TXT", std::string(200, '0') + "\r\n"}}),
                                 ok_line + error_report(101),
                                 101,
                                 {},
                                 {},
                                 [] { limit_file_size(202); }},
                    EndToEndCase{"sheet_line_cut_short",
                                 "vilmak",
                                 test_3,
                                 with(vilmak.correct, {{"borderou.rez", std::string(300, 's') + "\r\n"},
                                                       {"PUNCTAJ.TXT", earlier_tally}}),
                                 ok_line + error_report(101),
                                 101,
                                 {{"PUNCTAJ.TXT", earlier_tally + tally_line(3, 10)}},
                                 {},
                                 [] { limit_file_size(310); }},
                    EndToEndCase{"new_sheet_header_cut_short",
                                 "vilmak",
                                 test_3,
                                 vilmak.correct,
                                 error_report(101),
                                 101,
                                 {{"PUNCTAJ.TXT", ""}},
                                 {},
                                 [] { limit_file_size(5); }}),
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
      EXPECT_EQ(second.files, with(vilmak.correct, appended)) << "limit " << descriptors;
    }
  }
  for (const Stage stage : {tally_failed, sheet_failed, output_failed, graded_fully}) {
    EXPECT_NE(std::find(stages.begin(), stages.end(), stage), stages.end()) << "no limit reached stage " << stage;
  }
}

// With only the standard descriptors, as `ulimit -n 3` leaves them, the first
// open (the reference) fails: every program reports error 4 and touches no
// file. A dynamically linked program cannot get that far: the loader needs a
// descriptor before main.
TEST(TooManyOpenFiles, ThreeDescriptorsGiveErrorFourInEveryProgram) {
  if (!CHECKER_PROGRAMS_STATIC) GTEST_SKIP() << "the programs are linked dynamically (CHECKERS_STATIC is off or not possible)";
  const auto three_descriptors = [] {
    const rlimit limit{3, 3};
    if (setrlimit(RLIMIT_NOFILE, &limit) != 0) _exit(125);
  };
  for (const CheckerProgram& p : checker_programs()) {
    const std::string directory = make_temporary_directory();
    write_files(directory, with(p.correct, earlier));
    const RunOutcome outcome = run_checker_prepared(directory, p.name, {p.output, "3"}, three_descriptors);
    remove_directory(directory);
    SCOPED_TRACE(p.name);
    expect_outcome(outcome, error_report(4), 4, with(p.correct, earlier));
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

// Sets the modes of the case's files, then that of the directory itself.
Arrange modes(std::vector<std::pair<std::string, mode_t>> files, mode_t directory_mode) {
  return [files, directory_mode](const std::string& directory) {
    for (const auto& [name, mode] : files) chmod((directory + "/" + name).c_str(), mode);
    chmod(directory.c_str(), directory_mode);
  };
}

class PermissionTest : public testing::TestWithParam<EndToEndCase> {};

TEST_P(PermissionTest, KeepsEarlierLines) {
  if (!permission_bits_apply()) GTEST_SKIP() << "permission bits do not bind the checker's user here";
  expect_run(GetParam());
}

const Files all_files = with(vilmak.correct, earlier);

INSTANTIATE_TEST_SUITE_P(
    Cases, PermissionTest,
    testing::Values(
        // Appending opens for reading and writing, so either bit missing refuses it.
        EndToEndCase{"sheet_writable_not_readable",
                     "vilmak",
                     test_3,
                     all_files,
                     error_report(5),
                     5,
                     {},
                     modes({{"borderou.rez", 0222}, {"PUNCTAJ.TXT", 0666}}, 0777),
                     become_user_the_bits_apply_to},
        EndToEndCase{"sheet_readable_not_writable",
                     "vilmak",
                     test_3,
                     all_files,
                     error_report(5),
                     5,
                     {},
                     modes({{"borderou.rez", 0444}, {"PUNCTAJ.TXT", 0666}}, 0777),
                     become_user_the_bits_apply_to},
        EndToEndCase{"tally_writable_not_readable",
                     "vilmak",
                     test_3,
                     all_files,
                     error_report(5),
                     5,
                     {},
                     modes({{"borderou.rez", 0666}, {"PUNCTAJ.TXT", 0222}}, 0777),
                     become_user_the_bits_apply_to},
        EndToEndCase{"tally_readable_not_writable",
                     "vilmak",
                     test_3,
                     all_files,
                     error_report(5),
                     5,
                     {},
                     modes({{"borderou.rez", 0666}, {"PUNCTAJ.TXT", 0444}}, 0777),
                     become_user_the_bits_apply_to},
        EndToEndCase{"reference_unreadable",
                     "vilmak",
                     test_3,
                     all_files,
                     error_report(5),
                     5,
                     {},
                     modes({{"Vilmak.ok", 0200}}, 0777),
                     become_user_the_bits_apply_to},
        EndToEndCase{"output_unreadable",
                     "vilmak",
                     test_3,
                     all_files,
                     verdict_line(3, "Fisier de iesire absent", 0),
                     0,
                     {{"borderou.rez", earlier_sheet + verdict_line(3, "Fisier de iesire absent", 0)},
                      {"PUNCTAJ.TXT", earlier_tally + tally_line(3, 0)}},
                     modes({{"vilmak.out", 0200}, {"borderou.rez", 0666}, {"PUNCTAJ.TXT", 0666}}, 0777),
                     become_user_the_bits_apply_to},
        EndToEndCase{"no_result_files_in_a_closed_directory",
                     "vilmak",
                     test_3,
                     vilmak.correct,
                     error_report(5),
                     5,
                     {},
                     modes({}, 0555),
                     become_user_the_bits_apply_to},
        EndToEndCase{"no_sheet_in_a_closed_directory",
                     "vilmak",
                     test_3,
                     with(vilmak.correct, {{"PUNCTAJ.TXT", earlier_tally}}),
                     error_report(5),
                     5,
                     {},
                     modes({{"PUNCTAJ.TXT", 0666}}, 0555),
                     become_user_the_bits_apply_to},
        // Existing result files need no room in the directory.
        EndToEndCase{"existing_result_files_in_a_closed_directory", "vilmak", test_3, all_files, ok_line, 0, appended,
                     modes({{"borderou.rez", 0666}, {"PUNCTAJ.TXT", 0666}}, 0555), become_user_the_bits_apply_to}),
    CaseName());

}  // namespace
