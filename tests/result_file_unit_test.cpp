/*
 * Drives TextFile against real files in a directory and judges it by what is left there: the
 * bytes, the list of entries, the file's mode and the status that io_result() gives. The usual
 * path is assign, which ties the object to a path, then append or create_new, then the writes,
 * then close. Two table-driven suites run one body over many cases, one over where byte 0x1A
 * stands in the old content, the other over the ways to create a file. The lock test needs further
 * processes: start_child forks one for a close and exit_code_of brings its status back as an exit
 * code.
 */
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

// The result files: appending with the cut at an end mark, creation with
// the first text, the cut and the locks, names regardless of case.

namespace {

using TextFileTest = InDirectoryTest;

// A failed append leaves the object closed, so the close after it has nothing to end and reports
// code_not_open, a different code from the append's own.
TEST_F(TextFileTest, AppendToMissingFileNeverCreatesIt) {
  TextFile file;
  assign(file, dir.path("PUNCTAJ.TXT"));
  append(file);
  EXPECT_EQ(io_result(), code_file_not_found);
  EXPECT_EQ(file.mode(), FileMode::closed);
  EXPECT_FALSE(dir.exists("PUNCTAJ.TXT"));
  close(file);
  EXPECT_EQ(io_result(), code_not_open);
}

// --- Appending: the cut at the end mark ---------------------------------------

struct AppendCase {
  const char* name;
  // Held as std::string rather than a C string because the content may include NUL bytes, as the
  // last case does.
  std::string before;
  std::string after;  // after appending "NEW"
};

// GoogleTest finds this overload by the argument's type and uses it in messages, so a failing case
// shows its name and not a dump of its bytes.
void PrintTo(const AppendCase& c, std::ostream* out) { *out << c.name; }

using AppendCutTest = InDirectoryCaseTest<AppendCase>;

TEST_P(AppendCutTest, CutsBeforeTheFirstEndMarkOfTheLast128Bytes) {
  const AppendCase& c = GetParam();
  // The three bytes of "NEW" overrun a buffer of 1 and fit in one of 7, so the result must not
  // depend on how the text is split on its way to the file.
  for (const std::size_t capacity : {std::size_t{1}, std::size_t{7}, default_buffer_capacity}) {
    SCOPED_TRACE(testing::Message() << "capacity " << capacity);
    // The content is put back for each capacity, since the round before has already cut and
    // extended the file.
    dir.put("borderou.rez", c.before);
    TextFile file(capacity);
    assign(file, dir.path("borderou.rez"));
    append(file);
    write_str(file, "NEW");
    close(file);
    EXPECT_EQ(io_result(), 0);
    EXPECT_EQ(visible(dir.contents("borderou.rez")), visible(c.after));
  }
}

// These lengths set the end mark at the edges of the 128-byte tail. With x72, the mark and y127
// the file has 200 bytes, the tail starts at offset 72, and the mark there is cut. With y128 it
// has 201 bytes, the tail starts at 73, and the mark at 72 stays as ordinary content.
const std::string x72(72, 'x');
const std::string y127(127, 'y');
const std::string y128(128, 'y');
const std::string y200(200, 'y');

// Some literals are split after \x1A because a hex escape takes in every hex digit that follows:
// "\x1A" "cd" written as one would run on into the c and d. The last case gives lengths, 4 and 7,
// since a NUL would end the string at once. In the case with y200 the file has 204 bytes, so the
// tail starts at 76: the mark at offset 1 is kept, the one at 202 cuts.
INSTANTIATE_TEST_SUITE_P(
    Cases, AppendCutTest,
    testing::Values(
        AppendCase{"empty_file", "", "NEW"},
        AppendCase{"no_end_mark", "Test 1 OK!\r\n", "Test 1 OK!\r\nNEW"},
        AppendCase{"end_mark_last", "Test 1 OK!\r\n\x1A", "Test 1 OK!\r\nNEW"},
        AppendCase{"text_after_end_mark_is_cut", "ab\r\n\x1Atail", "ab\r\nNEW"},
        AppendCase{"several_end_marks_cut_at_first", "ab\x1A" "cd\x1A" "ef\x1A", "abNEW"},
        AppendCase{"end_mark_first_of_short_file", "\x1A" "abc", "NEW"},
        AppendCase{"end_mark_first_of_128_bytes", cat({"\x1A", y127}), "NEW"},
        AppendCase{"end_mark_before_last_128_bytes_is_kept", cat({"\x1A", y128}), cat({"\x1A", y128, "NEW"})},
        AppendCase{"end_mark_first_of_last_128", cat({x72, "\x1A", y127}), cat({x72, "NEW"})},
        AppendCase{"end_mark_just_before_last_128", cat({x72, "\x1A", y128}), cat({x72, "\x1A", y128, "NEW"})},
        AppendCase{"early_end_mark_kept_late_one_cuts", cat({"a\x1A", y200, "\x1Az"}), cat({"a\x1A", y200, "NEW"})},
        AppendCase{"other_bytes_kept", std::string("\0\xFF\r\n", 4), std::string("\0\xFF\r\nNEW", 7)}),
    CaseName());

// --- create_new ---------------------------------------------------------------

TEST_F(TextFileTest, CreateNewHoldsTheFirstTextAtOnce) {
  TextFile file;
  assign(file, dir.path("borderou.rez"));
  EXPECT_EQ(create_new(file, "Problema Zarpa\r\n"), CreateOutcome::created);
  EXPECT_EQ(io_result(), 0);
  EXPECT_EQ(file.mode(), FileMode::writing);
  // Read while the file is still open: the first text must already be in the file and not wait in
  // the buffer for close.
  EXPECT_EQ(dir.contents("borderou.rez"), "Problema Zarpa\r\n") << "before close";
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"borderou.rez"}) << "no temporary file left";
  write_str(file, "Test 3 OK! 10 puncte");
  write_line_end(file);
  close(file);
  EXPECT_EQ(io_result(), 0);
  EXPECT_EQ(dir.contents("borderou.rez"), "Problema Zarpa\r\nTest 3 OK! 10 puncte\r\n");
}

// An empty first text still has to make the name appear and leave the file open for writing.
TEST_F(TextFileTest, CreateNewWithoutFirstText) {
  TextFile file;
  assign(file, dir.path("PUNCTAJ.TXT"));
  EXPECT_EQ(create_new(file, ""), CreateOutcome::created);
  EXPECT_EQ(file.mode(), FileMode::writing);
  EXPECT_TRUE(dir.exists("PUNCTAJ.TXT"));
  write_str(file, "10 3");
  close(file);
  EXPECT_EQ(io_result(), 0);
  EXPECT_EQ(dir.contents("PUNCTAJ.TXT"), "10 3");
}

// A name already taken is an outcome and not an error: the status stays 0, and the caller tells
// the case apart by the returned value. The empty text is tried too, since it may be created
// exclusively, which a text may not.
TEST_F(TextFileTest, CreateNewLeavesAnExistingFileAlone) {
  for (const char* first_text : {"Problema Zarpa\r\n", ""}) {
    SCOPED_TRACE(first_text);
    dir.put("borderou.rez", "old\r\n");
    TextFile file;
    assign(file, dir.path("borderou.rez"));
    EXPECT_EQ(create_new(file, first_text), CreateOutcome::already_exists);
    EXPECT_EQ(io_result(), 0);
    EXPECT_EQ(file.mode(), FileMode::closed);
    EXPECT_EQ(dir.contents("borderou.rez"), "old\r\n");
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"borderou.rez"});
  }
}

TEST_F(TextFileTest, CreateNewFailureLeavesItsCode) {
  // A regular file stands where the path needs a folder, so creation fails for a reason other than
  // a taken name and must return failed with a code.
  dir.put("plain", "x");
  for (const char* first_text : {"Problema Zarpa\r\n", ""}) {
    TextFile file;
    assign(file, dir.path("plain/borderou.rez"));
    EXPECT_EQ(create_new(file, first_text), CreateOutcome::failed);
    EXPECT_EQ(io_result(), code_path_not_found);
    EXPECT_EQ(file.mode(), FileMode::closed);
  }
}

// Each way of creating a file, as the file system in use offers it: a way it
// refuses passes to the next, so the last ways run here whatever it offers.
struct WayCase {
  const char* name;
  CreationWay way;
};

void PrintTo(const WayCase& c, std::ostream* out) { *out << c.name; }

using CreationWayTest = InDirectoryCaseTest<WayCase>;

TEST_P(CreationWayTest, TheNameAppearsWithItsText) {
  // The three blocks build on one another in this order: the second needs the file the first one
  // made, and the third counts that file among the entries.
  const CreationWay way = GetParam().way;
  {
    TextFile file;
    assign(file, dir.path("borderou.rez"));
    EXPECT_EQ(create_new(file, "Problema Zarpa\r\n", way), CreateOutcome::created);
    EXPECT_EQ(io_result(), 0);
    EXPECT_EQ(dir.contents("borderou.rez"), "Problema Zarpa\r\n") << "before close";
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"borderou.rez"}) << "no temporary file left";
    write_str(file, "Test 3 OK! 10 puncte\r\n");
    close(file);
    EXPECT_EQ(io_result(), 0);
    EXPECT_EQ(dir.contents("borderou.rez"), "Problema Zarpa\r\nTest 3 OK! 10 puncte\r\n");
  }
  {
    SCOPED_TRACE("the name taken");
    TextFile file;
    assign(file, dir.path("borderou.rez"));
    EXPECT_EQ(create_new(file, "Problema Olmo\r\n", way), CreateOutcome::already_exists);
    EXPECT_EQ(io_result(), 0);
    EXPECT_EQ(file.mode(), FileMode::closed);
    EXPECT_EQ(dir.contents("borderou.rez"), "Problema Zarpa\r\nTest 3 OK! 10 puncte\r\n");
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"borderou.rez"});
  }
  {
    SCOPED_TRACE("a link to nothing yet");
    // The link's name differs from borderou.rez only in case, yet the entry spelled exactly as
    // asked must win. Its target does not exist, so creation goes through the link and makes
    // sheets.rez beside it, instead of reporting the name as taken.
    ASSERT_EQ(symlink("sheets.rez", dir.path("BORDEROU.REZ").c_str()), 0);
    TextFile file;
    assign(file, dir.path("BORDEROU.REZ"));
    EXPECT_EQ(create_new(file, "Problema Olmo\r\n", way), CreateOutcome::created);
    close(file);
    EXPECT_EQ(io_result(), 0);
    EXPECT_EQ(dir.contents("sheets.rez"), "Problema Olmo\r\n");
    // The link is still listed next to its new target; a creation that replaced the link would
    // leave no sheets.rez. Capitals sort before small letters here.
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"BORDEROU.REZ", "borderou.rez", "sheets.rez"}));
  }
}

// CreationWay::exclusive is left out because this body always passes a text, which that way
// refuses; it has its own test below.
INSTANTIATE_TEST_SUITE_P(Ways, CreationWayTest,
                         testing::Values(WayCase{"unnamed", CreationWay::unnamed},
                                         WayCase{"unnamed_by_descriptor", CreationWay::unnamed_by_descriptor},
                                         WayCase{"temporary_linked", CreationWay::temporary_linked},
                                         WayCase{"temporary_renamed", CreationWay::temporary_renamed}),
                         CaseName());

// An exclusive creation makes the name appear empty: a text written after it
// could follow another run's line, so only an empty file is made that way.
TEST_F(TextFileTest, ExclusiveCreationTakesNoText) {
  TextFile file;
  assign(file, dir.path("borderou.rez"));
  EXPECT_EQ(create_new(file, "Problema Zarpa\r\n", CreationWay::exclusive), CreateOutcome::failed);
  EXPECT_EQ(io_result(), code_access_denied);
  EXPECT_EQ(file.mode(), FileMode::closed);
  // The refusal must come before the name is made; an entry left behind would turn the next call's
  // created into already_exists.
  EXPECT_TRUE(dir.entries().empty());
  EXPECT_EQ(create_new(file, "", CreationWay::exclusive), CreateOutcome::created);
  EXPECT_EQ(create_new(file, "", CreationWay::exclusive), CreateOutcome::already_exists);
  EXPECT_EQ(io_result(), 0);
}

TEST_F(TextFileTest, CreateNewFollowsAChainOfLinksOnlySoFar) {
  // The links a and b point at each other, so following them never reaches a file name.
  ASSERT_EQ(symlink("b", dir.path("a").c_str()), 0);
  ASSERT_EQ(symlink("a", dir.path("b").c_str()), 0);
  // Link i points at i + 1, up to chain49, whose target chain50 does not exist. This chain has an
  // end, and fails only for its 50 links.
  for (int link = 0; link < 50; ++link) {
    const std::string target = "chain" + std::to_string(link + 1);
    ASSERT_EQ(symlink(target.c_str(), dir.path("chain" + std::to_string(link)).c_str()), 0);
  }
  ASSERT_EQ(symlink("c2", dir.path("c0").c_str()), 0);
  ASSERT_EQ(symlink("c3", dir.path("c2").c_str()), 0);
  // Taken once all the links exist, so that a failed creation can be shown to add nothing, neither
  // a target nor a temporary file.
  const std::vector<std::string> links_only = dir.entries();
  for (const char* name : {"a", "chain0"}) {
    SCOPED_TRACE(name);
    TextFile file;
    assign(file, dir.path(name));
    EXPECT_EQ(create_new(file, "Problema Zarpa\r\n"), CreateOutcome::failed);
    EXPECT_EQ(io_result(), code_path_not_found);
    EXPECT_EQ(dir.entries(), links_only);
  }
  TextFile file;
  // Two links, c0 to c2 to c3, are still followed, and the file is made at the missing end, c3.
  // The test thus fixes only that 2 links pass and 50 do not.
  assign(file, dir.path("c0"));
  EXPECT_EQ(create_new(file, "Problema Zarpa\r\n"), CreateOutcome::created);
  EXPECT_EQ(dir.contents("c3"), "Problema Zarpa\r\n");
}

// --- The cut and the locks ----------------------------------------------------

// A tail that cannot be read, or a file that cannot be cut, is the host's code.
TEST_F(TextFileTest, CutThatCannotBeMadeIsTheHostsCode) {
  const std::string sheet = "Test 1 OK! 10 puncte\r\n\x1A";
  dir.put("borderou.rez", sheet);
  // The cut has to read the tail and then shorten the file. A read-only descriptor fails at the
  // second, a write-only one at the first, and both must leave the sheet as it was.
  for (const int flags : {O_RDONLY, O_WRONLY}) {
    const int descriptor = open(dir.path("borderou.rez").c_str(), flags | O_CLOEXEC);
    ASSERT_GE(descriptor, 0);
    EXPECT_EQ(cut_at_end_mark(descriptor), code_access_denied) << (flags == O_RDONLY ? "read-only" : "write-only");
    // With an int this is the system's close; with a TextFile the same name calls the overload
    // that finishes a result file.
    close(descriptor);
    EXPECT_EQ(dir.contents("borderou.rez"), sheet);
  }
  const int descriptor = open(dir.path("borderou.rez").c_str(), O_RDWR | O_CLOEXEC);
  EXPECT_EQ(cut_at_end_mark(descriptor), 0);
  close(descriptor);
  EXPECT_EQ(dir.contents("borderou.rez"), "Test 1 OK! 10 puncte\r\n");
}

// Runs `step` in a child process, which exits with the status code it left.
pid_t start_child(const std::function<void()>& step) {
  // The child gets its own copy of the open TextFiles, buffers included, so what it does to them
  // does not change the parent's objects.
  const pid_t child = fork();
  if (child == 0) {
    step();
    // Leaves without running destructors or exit handlers, which belong to the parent's test. An
    // exit status carries only 8 bits, so the code must be below 256 to arrive whole.
    _exit(io_result());
  }
  return child;
}

int exit_code_of(pid_t child) {
  int status = 0;
  // A signal may interrupt the wait, which is then simply taken up again.
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  // A child ended by a signal gives -1, which no exit status can equal, so it cannot pass for a
  // status code.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A result file that another holds locked past the bound at the close keeps
// none of this run's text, alone or as one of the pair: 5. Both closes wait at
// once, in two processes, so the test takes the bound once.
TEST_F(TextFileTest, LockHeldPastTheBoundAtTheClose) {
  dir.put("alone.rez", "old\r\n");
  dir.put("PUNCTAJ.TXT", "10 1\r\n");
  dir.put("borderou.rez", "Test 1 OK! 10 puncte\r\n");
  auto alone = std::make_unique<TextFile>();
  auto tally = std::make_unique<TextFile>();
  auto sheet = std::make_unique<TextFile>();
  const std::pair<TextFile*, const char*> opened[] = {
      {alone.get(), "alone.rez"}, {tally.get(), "PUNCTAJ.TXT"}, {sheet.get(), "borderou.rez"}};
  for (const auto& [file, name] : opened) {
    assign(*file, dir.path(name));
    append(*file);
    write_str(*file, "Test 3 OK! 10 puncte\r\n");
  }
  ASSERT_EQ(io_result(), 0);
  std::vector<int> holders;
  // A separate open gives a lock of its own, which conflicts even with descriptors of this same
  // process, and flock needs no write access. The locks are taken after the appends, since the
  // bound under test is the one at the close. PUNCTAJ.TXT stays free: it must lose its line only
  // because its partner is locked.
  for (const char* name : {"alone.rez", "borderou.rez"}) {
    holders.push_back(open(dir.path(name).c_str(), O_RDONLY | O_CLOEXEC));
    ASSERT_EQ(flock(holders.back(), LOCK_EX), 0);
  }
  const pid_t closing_alone = start_child([&] { close(*alone); });
  const pid_t closing_pair = start_child([&] { close_pair(*tally, *sheet); });
  EXPECT_EQ(exit_code_of(closing_alone), code_access_denied);
  EXPECT_EQ(exit_code_of(closing_pair), code_access_denied);
  // Released only after both children have ended; sooner, a waiting close could get its lock and
  // succeed.
  for (const int holder : holders) close(holder);
  EXPECT_EQ(dir.contents("alone.rez"), "old\r\n");
  EXPECT_EQ(dir.contents("PUNCTAJ.TXT"), "10 1\r\n");
  EXPECT_EQ(dir.contents("borderou.rez"), "Test 1 OK! 10 puncte\r\n");
}

// --- Names regardless of case -------------------------------------------------

TEST_F(TextFileTest, AppendAndCreationUseTheMatchingEntry) {
  dir.put("PUNCTAJ.TXT", "10 1\r\n");
  dir.put("BORDEROU.REZ", "old");
  TextFile tally;
  assign(tally, dir.path("punctaj.txt"));
  append(tally);
  write_str(tally, "0 2\r\n");
  close(tally);
  TextFile sheet;
  assign(sheet, dir.path("borderou.rez"));
  EXPECT_EQ(create_new(sheet, "new"), CreateOutcome::already_exists);
  EXPECT_EQ(io_result(), 0);
  // Two entries and no more: on a case-sensitive file system, a lookup by exact spelling would
  // have failed the append and made a second borderou.rez.
  EXPECT_EQ(dir.entries(), (std::vector<std::string>{"BORDEROU.REZ", "PUNCTAJ.TXT"}));
  EXPECT_EQ(dir.contents("PUNCTAJ.TXT"), "10 1\r\n0 2\r\n");
  EXPECT_EQ(dir.contents("BORDEROU.REZ"), "old");
}

}  // namespace
