/*
 * Exercises the text file handle against real files on disk, checking after each step the status
 * code, the handle's mode and the bytes another reader would find. A handle is assigned a path,
 * opened, written through a buffer and closed, and the close brings buffered text to the disk. The
 * status is shared between handles and steps: io_result returns the pending code and resets it,
 * while a code left pending makes later writes do nothing, so the order of the io_result calls
 * matters. Two table-driven suites cover the opening operations and the writers; the remaining
 * tests set up reopening, host failures and folder permissions one by one.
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

// The text file handle: its status rules, reopening, host failures, the
// writers and the opening for reading.

namespace {

using TextFileTest = InDirectoryTest;

// --- The status rules of the opening operations and close --------------------

enum class Target { existing_file, missing_file, directory };

struct StatusCase {
  const char* name;
  Target target;
  // When the target is missing this open fails, which gives the case of a close after a failed
  // open.
  bool open_first;  // open_read before the operation (for close)
  void (*operation)(TextFile&);
  int16_t failure;  // 0: the operation succeeds
  FileMode mode;    // the handle's mode afterwards
  // Not compared for a directory target, so those rows hold nullptr even though the name exists.
  const char* after;  // the file's bytes afterwards; nullptr: no such file
};

// GoogleTest finds this by argument-dependent lookup and shows the case name in a failure message
// instead of the struct's raw bytes.
void PrintTo(const StatusCase& c, std::ostream* out) { *out << c.name; }

using OpenStatusTest = InDirectoryCaseTest<StatusCase>;

// With no code pending the operation leaves its own code or none; with 106
// pending a success leaves the 106 and a failure replaces it.
TEST_P(OpenStatusTest, RunsWhateverTheStatusHolds) {
  const StatusCase& c = GetParam();
  for (const int16_t pending : {int16_t{0}, code_invalid_number}) {
    SCOPED_TRACE(testing::Message() << "pending " << pending);
    if (c.target == Target::existing_file) dir.put("data.txt", "old\r\n");
    if (c.target == Target::directory) dir.make_directory("data.txt");
    // A fresh handle for each pass, so that no mode carries over from the previous pending value.
    TextFile file;
    assign(file, dir.path("data.txt"));
    if (c.open_first) open_read(file);
    // Drops the code a failed open_read may have left, so that the code checked below comes from
    // the operation or from the pending value set next.
    io_result();
    set_io_status(pending);
    c.operation(file);
    // With 106 pending, append to a missing file gives code_file_not_found, while append to an
    // existing file still gives 106.
    EXPECT_EQ(io_result(), c.failure != 0 ? c.failure : pending);
    EXPECT_EQ(io_result(), 0) << "io_result resets the status";
    EXPECT_EQ(file.mode(), c.mode);
    // Closing a handle that is already closed would itself raise code_not_open, and the check
    // below expects no code.
    if (file.mode() != FileMode::closed) close(file);
    EXPECT_EQ(io_result(), 0);
    if (c.target != Target::directory) {
      EXPECT_EQ(dir.exists("data.txt"), c.after != nullptr);
      if (c.after != nullptr) {
        EXPECT_EQ(dir.contents("data.txt"), c.after);
      }
    }
    // The next pass needs the name free again: create_new_succeeds leaves data.txt behind, and a
    // second create over it would leave the handle closed. A directory needs rmdir, since unlink
    // does not remove one.
    if (c.target == Target::directory) {
      rmdir(dir.path("data.txt").c_str());
    } else {
      unlink(dir.path("data.txt").c_str());
    }
  }
}

// A create over an existing file or directory raises no code; in the status it looks like a
// success, and only the closed mode (or the returned outcome) tells them apart. The table uses
// read_open and create_empty because open_read returns a value and create_new takes a text, so
// neither fits the plain function pointer of the case.
INSTANTIATE_TEST_SUITE_P(
    Cases, OpenStatusTest,
    testing::Values(
        StatusCase{"open_read_succeeds", Target::existing_file, false, read_open, 0, FileMode::reading, "old\r\n"},
        StatusCase{"create_new_succeeds", Target::missing_file, false, create_empty, 0, FileMode::writing, ""},
        StatusCase{"create_new_leaves_an_existing_file", Target::existing_file, false, create_empty, 0, FileMode::closed, "old\r\n"},
        StatusCase{"append_succeeds", Target::existing_file, false, append, 0, FileMode::writing, "old\r\n"},
        StatusCase{"close_succeeds", Target::existing_file, true, close, 0, FileMode::closed, "old\r\n"},
        StatusCase{"open_read_missing", Target::missing_file, false, read_open, code_file_not_found,
                   FileMode::closed, nullptr},
        StatusCase{"append_missing", Target::missing_file, false, append, code_file_not_found,
                   FileMode::closed, nullptr},
        StatusCase{"open_read_directory", Target::directory, false, read_open, code_access_denied,
                   FileMode::closed, nullptr},
        StatusCase{"create_new_over_a_directory", Target::directory, false, create_empty, 0, FileMode::closed, nullptr},
        StatusCase{"append_directory", Target::directory, false, append, code_access_denied, FileMode::closed, nullptr},
        StatusCase{"close_not_opened", Target::existing_file, false, close, code_not_open, FileMode::closed, "old\r\n"},
        StatusCase{"close_after_failed_open", Target::missing_file, true, close, code_not_open,
                   FileMode::closed, nullptr}),
    CaseName());

TEST_F(TextFileTest, NeverAssignedHandleCannotBeOpened) {
  TextFile file;
  open_read(file);
  EXPECT_EQ(io_result(), code_not_assigned);
  append(file);
  EXPECT_EQ(io_result(), code_not_assigned);
  // A create reports this failure twice, in its return value and in the status, unlike a create
  // over an existing file, which leaves the status alone.
  EXPECT_EQ(create_new(file, "text"), CreateOutcome::failed);
  EXPECT_EQ(io_result(), code_not_assigned);
  EXPECT_EQ(file.mode(), FileMode::closed);
  close(file);
  EXPECT_EQ(io_result(), code_not_open);
}

// A cut name would open another file: one that does not fit opens nothing.
TEST_F(TextFileTest, NameLongerThan79CharactersIsNeverCut) {
  TextFile file;
  assign(file, std::string(100, 'n'));
  EXPECT_EQ(file.mode(), FileMode::closed);
  // Each io_result below resets the status, so the code seen in the second and third passes must
  // come from the opening itself and not from the earlier assign.
  for (void (*open_as)(TextFile&) : {read_open, create_empty, append}) {
    open_as(file);
    EXPECT_EQ(io_result(), code_path_not_found);
    EXPECT_EQ(file.mode(), FileMode::closed);
  }
}

TEST_F(TextFileTest, WritingNeedsAHandleOpenForWriting) {
  dir.put("in.txt", "5\r\n");
  TextFile file;
  assign(file, dir.path("in.txt"));
  // The status is read after each refused write; a code left pending would silence the next write
  // and hide whether it raises its own.
  write_str(file, "x");
  EXPECT_EQ(io_result(), code_not_open_for_output) << "closed handle";
  open_read(file);
  write_str(file, "x");
  EXPECT_EQ(io_result(), code_not_open_for_output) << "handle open for reading";
  write_line_end(file);
  EXPECT_EQ(io_result(), code_not_open_for_output);
  // Refused writes leave the handle open for reading, so this close succeeds.
  close(file);
  EXPECT_EQ(io_result(), 0);
  EXPECT_EQ(dir.contents("in.txt"), "5\r\n");

  assign(file, dir.path("out.txt"));
  create_new(file, "");
  // A refused read still returns a value, 0, which the status alone distinguishes from a 0 in the
  // file.
  EXPECT_EQ(read_int(file), 0);
  EXPECT_EQ(io_result(), code_not_open_for_input) << "handle open for writing";
}

TEST_F(TextFileTest, WritesDoNothingWhileACodeIsPending) {
  TextFile file;
  assign(file, dir.path("out.txt"));
  create_new(file, "");
  set_io_status(code_invalid_number);
  write_str(file, "lost");
  write_char(file, 'c');
  write_int(file, 12);
  write_line_end(file);
  // This read also clears the code, which is what lets the next write through.
  EXPECT_EQ(io_result(), code_invalid_number);
  write_str(file, "kept");
  close(file);
  EXPECT_EQ(io_result(), 0);
  EXPECT_EQ(dir.contents("out.txt"), "kept");

  // Nor does a write to a closed handle replace the pending code with 105.
  set_io_status(code_file_not_found);
  write_str(file, "x");
  EXPECT_EQ(io_result(), code_file_not_found);
}

// --- Reopening and failed opens -----------------------------------------------

TEST_F(TextFileTest, OpeningAnOpenHandleClosesItFirst) {
  TextFile file;
  assign(file, dir.path("out.txt"));
  create_new(file, "");
  write_str(file, "abc");
  // Reads the disk, not the handle: the three bytes are still in the handle's buffer.
  EXPECT_EQ(dir.contents("out.txt"), "") << "still buffered";
  open_read(file);  // closing first writes the buffered text out
  EXPECT_EQ(io_result(), 0);
  EXPECT_EQ(file.mode(), FileMode::reading);
  EXPECT_EQ(read_line(file, 255).view(), "abc");
  open_read(file);  // and a reopened reader starts at the beginning again
  EXPECT_EQ(read_line(file, 255).view(), "abc");
  EXPECT_EQ(io_result(), 0);
}

// Appending again on the same handle closes it first, its text written out.
TEST_F(TextFileTest, AppendingAgainOnTheSameHandleClosesFirst) {
  // The file must exist beforehand, because append does not create one.
  dir.put("sheet.rez", "");
  TextFile file;
  assign(file, dir.path("sheet.rez"));
  append(file);
  write_str(file, "a");
  append(file);
  write_str(file, "b");
  close(file);
  EXPECT_EQ(io_result(), 0);
  EXPECT_EQ(dir.contents("sheet.rez"), "ab");
}

TEST_F(TextFileTest, FailedOpenOfAnOpenHandleLeavesItClosed) {
  dir.put("in.txt", "1\r\n");
  TextFile file;
  assign(file, dir.path("in.txt"));
  open_read(file);
  ASSERT_EQ(file.mode(), FileMode::reading);
  // The open descriptor outlives the removed name, so the handle is still validly reading when
  // append is called. Append closes it first and then fails to find the name, so the handle must
  // not go back to its old mode.
  unlink(dir.path("in.txt").c_str());
  append(file);
  EXPECT_EQ(io_result(), code_file_not_found);
  EXPECT_EQ(file.mode(), FileMode::closed);
  close(file);
  EXPECT_EQ(io_result(), code_not_open);
}

// --- Host failures ------------------------------------------------------------

TEST_F(TextFileTest, PathThroughAFileIsPathNotFound) {
  // A regular file used as a folder makes the host refuse the path itself, which is reported
  // differently from a missing last name.
  dir.put("plain", "x");
  for (void (*operation)(TextFile&) : {read_open, create_empty, append}) {
    TextFile file;
    assign(file, dir.path("plain/inner.txt"));
    operation(file);
    EXPECT_EQ(io_result(), code_path_not_found);
    EXPECT_EQ(file.mode(), FileMode::closed);
  }
}

// A device holds its text to the close, as a disk file does.
TEST_F(TextFileTest, FullDeviceIsADiskWriteFailureAtTheClose) {
  TextFile file;
  // On Linux this device opens normally and refuses each write with "no space left". It already
  // exists, so it is opened with append; create_new leaves existing names alone.
  assign(file, "/dev/full");
  append(file);
  ASSERT_EQ(io_result(), 0);
  write_str(file, "x");
  EXPECT_EQ(io_result(), 0) << "held to the close";
  close(file);
  EXPECT_EQ(io_result(), code_disk_write);
  EXPECT_EQ(file.mode(), FileMode::closed);
}

// A file size limit turns the tail of a write into a short write and then a
// refused one: 101, and the file keeps none of that write, only what earlier
// writes stored.
TEST_F(TextFileTest, ShortWriteIsTakenBackAsADiskWriteFailure) {
  // These 5 bytes leave room for 5 more under the limit of 10, while the text appended below has
  // 22: the host stores 5, refuses the rest, and those 5 must be removed again.
  dir.put("sheet.rez", "old\r\n");
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  // By default this signal ends the process when a write passes the limit; ignored, the write
  // fails with an error instead.
  const auto previous = signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  // Just the soft limit is lowered, so an unprivileged process can raise it again afterwards.
  small.rlim_cur = 10;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);

  TextFile sheet;  // the whole text goes out at close
  assign(sheet, dir.path("sheet.rez"));
  append(sheet);
  write_str(sheet, "Test 3 OK! 10 puncte\r\n");
  // Results are kept in variables and checked after the limit and the signal handler are restored,
  // since both apply to the whole process, the test's own output included.
  const int16_t after_write = io_result();
  close(sheet);
  const int16_t after_close = io_result();
  const FileMode mode = sheet.mode();

  TextFile small_buffer(7);  // the first 7 bytes go out before the failing write
  assign(small_buffer, dir.path("out.txt"));
  create_new(small_buffer, "");
  // Of the 20 bytes, 7 go out and fit. The next 7 would end at 14, past the limit of 10, so the 3
  // that fit are taken back and the file stays at 7. The code appears at the write, and the later
  // close neither retries the lost text nor reports it again.
  write_str(small_buffer, std::string(20, 'w'));
  const int16_t after_small_write = io_result();
  close(small_buffer);
  const int16_t after_small_close = io_result();

  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, previous);
  EXPECT_EQ(after_write, 0) << "still buffered";
  EXPECT_EQ(after_close, code_disk_write);
  EXPECT_EQ(mode, FileMode::closed);
  EXPECT_EQ(dir.contents("sheet.rez"), "old\r\n");
  EXPECT_EQ(after_small_write, code_disk_write);
  EXPECT_EQ(after_small_close, 0);
  EXPECT_EQ(dir.contents("out.txt"), std::string(7, 'w'));
}

// --- The writers --------------------------------------------------------------

struct WriteCase {
  const char* name;
  void (*write)(TextFile&);
  // A std::string rather than a C string, because some rows contain NUL bytes.
  std::string bytes;
};

void PrintTo(const WriteCase& c, std::ostream* out) { *out << c.name; }

using WriterTest = InDirectoryCaseTest<WriteCase>;

TEST_P(WriterTest, WritesTheExactBytes) {
  const WriteCase& c = GetParam();
  // Capacities of 1 and 3 split the text at many places, such as between the two bytes of a line
  // end, and the result must not depend on where.
  for (const std::size_t capacity : {std::size_t{1}, std::size_t{3}, default_buffer_capacity}) {
    SCOPED_TRACE(testing::Message() << "capacity " << capacity);
    // create_new does not touch an existing file, so the output of the previous capacity has to go
    // first; in the first pass there is nothing to remove.
    unlink(dir.path("out.txt").c_str());
    TextFile file(capacity);
    assign(file, dir.path("out.txt"));
    create_new(file, "");
    c.write(file);
    close(file);
    EXPECT_EQ(io_result(), 0);
    EXPECT_EQ(visible(dir.contents("out.txt")), visible(c.bytes));
  }
}

// The explicit length 3 keeps the bytes after the leading NUL, where construction from the bare
// literal would stop at once. INT32_MIN has its own row because its magnitude, 2147483648, does
// not fit in an int32_t, so negating it before converting would overflow.
INSTANTIATE_TEST_SUITE_P(
    Cases, WriterTest,
    testing::Values(
        WriteCase{"str", [](TextFile& f) { write_str(f, "Test 3 OK!"); }, "Test 3 OK!"},
        WriteCase{"str_any_bytes", [](TextFile& f) { write_str(f, std::string("\0\x1A\xFF", 3)); },
                  std::string("\0\x1A\xFF", 3)},
        WriteCase{"char", [](TextFile& f) { write_char(f, 'x'); }, "x"},
        WriteCase{"char_nul", [](TextFile& f) { write_char(f, '\0'); }, std::string(1, '\0')},
        WriteCase{"int_zero", [](TextFile& f) { write_int(f, 0); }, "0"},
        WriteCase{"int_positive", [](TextFile& f) { write_int(f, 1020); }, "1020"},
        WriteCase{"int_negative", [](TextFile& f) { write_int(f, -7); }, "-7"},
        WriteCase{"int_max", [](TextFile& f) { write_int(f, INT32_MAX); }, "2147483647"},
        WriteCase{"int_min", [](TextFile& f) { write_int(f, INT32_MIN); }, "-2147483648"},
        WriteCase{"line_end", [](TextFile& f) { write_line_end(f); }, "\r\n"},
        WriteCase{"a_verdict_line",
                  [](TextFile& f) {
                    write_str(f, "Test ");
                    write_int(f, 3);
                    write_char(f, ' ');
                    write_str(f, "OK!");
                    write_line_end(f);
                  },
                  "Test 3 OK!\r\n"}),
    CaseName());

TEST(DecimalTextTest, CutsToTheFirstCharacters) {
  // The limit counts the characters of the number alone, sign included, and not the text already
  // present: -123 cut to 2 adds "-1" after "at ".
  const auto appended = [](int32_t n, std::size_t max) {
    ShortText text;
    text.append("at ");
    append_decimal(text, n, max);
    return std::string(text.view());
  };
  // Written as a subtraction because 2147483648 does not fit in an int, so the minimum cannot be
  // written directly as an int literal.
  EXPECT_EQ(appended(-2147483647 - 1, 255), "at -2147483648");
  EXPECT_EQ(appended(-123, 2), "at -1");
  EXPECT_EQ(appended(5, 0), "at ");
}

// A run's text stays in the buffer until close, so that it reaches a shared
// result file in one piece; a small buffer goes out whenever it is full.
TEST_F(TextFileTest, TextReachesTheFileAtCloseOrWhenTheBufferIsFull) {
  TextFile large;
  assign(large, dir.path("large.txt"));
  create_new(large, "");
  // Each line is 32 characters plus a two-byte line end, so 100 lines make 3400 bytes. The default
  // buffer must hold them all, or part of the text would be on disk before the close.
  for (int i = 0; i < 100; ++i) {
    write_str(large, "Test 10 Valoare gresita 0 puncte");
    write_line_end(large);
  }
  EXPECT_EQ(dir.contents("large.txt"), "");
  close(large);
  EXPECT_EQ(dir.contents("large.txt").size(), 3400u);

  TextFile small(7);
  assign(small, dir.path("small.txt"));
  create_new(small, "");
  // Ten characters fill the 7-byte buffer once, which sends out "0123456"; the other three wait
  // for the close.
  write_str(small, "0123456789");
  EXPECT_EQ(dir.contents("small.txt"), "0123456");
  close(small);
  EXPECT_EQ(dir.contents("small.txt"), "0123456789");
  EXPECT_EQ(io_result(), 0);
}

// --- Opening for reading: what the caller is told ----------------------------

TEST_F(TextFileTest, OpenReadTellsAFolderItCouldNotList) {
  dir.make_directory("closed");
  dir.put("closed/vilmak.out", "17\r\n");
  // Mode 0333 gives write and search permission without read: a file inside can be opened by its
  // exact name, but the folder's names cannot be listed.
  ASSERT_EQ(chmod(dir.path("closed").c_str(), 0333), 0);
  // Root ignores the missing read permission, so the test tries a listing first and skips, with
  // the mode restored, if it succeeds.
  DIR* listing = opendir(dir.path("closed").c_str());
  if (listing != nullptr) {
    closedir(listing);
    chmod(dir.path("closed").c_str(), 0755);
    GTEST_SKIP() << "this user lists a folder without read permission (root): no folder here is unlistable";
  }
  struct Open {
    const char* name;
    ReadOpen outcome;
    int16_t code;
  };
  // The exact name opens without a listing. VILMAK.OUT differs in case, so finding its match would
  // need the folder's names, and the refusal is told apart from a plain miss. The name missing.out
  // lies in a folder that can be read, so it is simply not found.
  for (const Open& c : {Open{"closed/vilmak.out", ReadOpen::opened, 0},
                        Open{"closed/VILMAK.OUT", ReadOpen::folder_not_listed, code_access_denied},
                        Open{"missing.out", ReadOpen::failed, code_file_not_found}}) {
    SCOPED_TRACE(c.name);
    TextFile file;
    assign(file, dir.path(c.name));
    EXPECT_EQ(open_read(file), c.outcome);
    EXPECT_EQ(io_result(), c.code);
  }
  // The loop uses EXPECT checks, which do not leave the test, so a failing row still gets the
  // folder's permissions restored here.
  chmod(dir.path("closed").c_str(), 0755);
}

}  // namespace
