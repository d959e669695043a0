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

namespace {

// Each test works inside a ScratchDirectory, with names relative to it, so
// that they fit the 79 characters of a name wherever the directory is. The
// status is process-wide, so every test starts and ends with it cleared.
class InDirectory {
 public:
  InDirectory() { io_result(); }
  ~InDirectory() { io_result(); }
  InDirectory(const InDirectory&) = delete;
  InDirectory& operator=(const InDirectory&) = delete;

  std::string path(const std::string& name) const { return name; }
  void put(const std::string& name, const std::string& bytes) const { scratch_.put({{name, bytes}}); }
  void make_directory(const std::string& name) const { ASSERT_TRUE(make_folder(path(name), 0755)); }
  bool exists(const std::string& name) const {
    struct stat info{};
    return lstat(path(name).c_str(), &info) == 0;
  }
  std::string contents(const std::string& name) const { return read_file(path(name)); }
  // Every entry of the directory, hidden ones included.
  std::vector<std::string> entries() const { return entry_names(scratch_.path()); }

 private:
  ScratchDirectory scratch_;
};

// open_read, as the other opening operations, for tables of them.
void read_open(TextFile& file) { open_read(file); }
// A new empty file open for writing, as a result file is created.
void create_empty(TextFile& file) { create_new(file, ""); }

class TextFileTest : public testing::Test {
 protected:
  InDirectory dir;
};

// --- The status rules of the opening operations and close --------------------

enum class Target { existing_file, missing_file, directory };

struct StatusCase {
  const char* name;
  Target target;
  bool open_first;  // open_read before the operation (for close)
  void (*operation)(TextFile&);
  int16_t failure;  // 0: the operation succeeds
  FileMode mode;    // the handle's mode afterwards
  const char* after;  // the file's bytes afterwards; nullptr: no such file
};

void PrintTo(const StatusCase& c, std::ostream* out) { *out << c.name; }

class OpenStatusTest : public testing::TestWithParam<StatusCase> {
 protected:
  InDirectory dir;
};

// With no code pending the operation leaves its own code or none; with 106
// pending a success leaves the 106 and a failure replaces it.
TEST_P(OpenStatusTest, RunsWhateverTheStatusHolds) {
  const StatusCase& c = GetParam();
  for (const int16_t pending : {int16_t{0}, code_invalid_number}) {
    SCOPED_TRACE(testing::Message() << "pending " << pending);
    if (c.target == Target::existing_file) dir.put("data.txt", "old\r\n");
    if (c.target == Target::directory) dir.make_directory("data.txt");
    TextFile file;
    assign(file, dir.path("data.txt"));
    if (c.open_first) open_read(file);
    io_result();
    set_io_status(pending);
    c.operation(file);
    EXPECT_EQ(io_result(), c.failure != 0 ? c.failure : pending);
    EXPECT_EQ(io_result(), 0) << "io_result resets the status";
    EXPECT_EQ(file.mode(), c.mode);
    if (file.mode() != FileMode::closed) close(file);
    EXPECT_EQ(io_result(), 0);
    if (c.target != Target::directory) {
      EXPECT_EQ(dir.exists("data.txt"), c.after != nullptr);
      if (c.after != nullptr) {
        EXPECT_EQ(dir.contents("data.txt"), c.after);
      }
    }
    if (c.target == Target::directory) {
      rmdir(dir.path("data.txt").c_str());
    } else {
      unlink(dir.path("data.txt").c_str());
    }
  }
}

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

TEST_F(TextFileTest, NeverAssignedHandleCannotBeOpened) {
  TextFile file;
  open_read(file);
  EXPECT_EQ(io_result(), code_not_assigned);
  append(file);
  EXPECT_EQ(io_result(), code_not_assigned);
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
  write_str(file, "x");
  EXPECT_EQ(io_result(), code_not_open_for_output) << "closed handle";
  open_read(file);
  write_str(file, "x");
  EXPECT_EQ(io_result(), code_not_open_for_output) << "handle open for reading";
  write_line_end(file);
  EXPECT_EQ(io_result(), code_not_open_for_output);
  close(file);
  EXPECT_EQ(io_result(), 0);
  EXPECT_EQ(dir.contents("in.txt"), "5\r\n");

  assign(file, dir.path("out.txt"));
  create_new(file, "");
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
  unlink(dir.path("in.txt").c_str());
  append(file);
  EXPECT_EQ(io_result(), code_file_not_found);
  EXPECT_EQ(file.mode(), FileMode::closed);
  close(file);
  EXPECT_EQ(io_result(), code_not_open);
}

// --- Host failures ------------------------------------------------------------

TEST_F(TextFileTest, PathThroughAFileIsPathNotFound) {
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
  dir.put("sheet.rez", "old\r\n");
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  const auto previous = signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  small.rlim_cur = 10;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);

  TextFile sheet;  // the whole text goes out at close
  assign(sheet, dir.path("sheet.rez"));
  append(sheet);
  write_str(sheet, "Test 3 OK! 10 puncte\r\n");
  const int16_t after_write = io_result();
  close(sheet);
  const int16_t after_close = io_result();
  const FileMode mode = sheet.mode();

  TextFile small_buffer(7);  // the first 7 bytes go out before the failing write
  assign(small_buffer, dir.path("out.txt"));
  create_new(small_buffer, "");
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

// --- Appending: the cut at the end mark ---------------------------------------

struct AppendCase {
  const char* name;
  std::string before;
  std::string after;  // after appending "NEW"
};

void PrintTo(const AppendCase& c, std::ostream* out) { *out << c.name; }

class AppendCutTest : public testing::TestWithParam<AppendCase> {
 protected:
  InDirectory dir;
};

TEST_P(AppendCutTest, CutsBeforeTheFirstEndMarkOfTheLast128Bytes) {
  const AppendCase& c = GetParam();
  for (const std::size_t capacity : {std::size_t{1}, std::size_t{7}, default_buffer_capacity}) {
    SCOPED_TRACE(testing::Message() << "capacity " << capacity);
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

const std::string x72(72, 'x');
const std::string y127(127, 'y');
const std::string y128(128, 'y');
const std::string y200(200, 'y');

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

// --- The writers --------------------------------------------------------------

struct WriteCase {
  const char* name;
  void (*write)(TextFile&);
  std::string bytes;
};

void PrintTo(const WriteCase& c, std::ostream* out) { *out << c.name; }

class WriterTest : public testing::TestWithParam<WriteCase> {
 protected:
  InDirectory dir;
};

TEST_P(WriterTest, WritesTheExactBytes) {
  const WriteCase& c = GetParam();
  for (const std::size_t capacity : {std::size_t{1}, std::size_t{3}, default_buffer_capacity}) {
    SCOPED_TRACE(testing::Message() << "capacity " << capacity);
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
  const auto appended = [](int32_t n, std::size_t max) {
    ShortText text;
    text.append("at ");
    append_decimal(text, n, max);
    return std::string(text.view());
  };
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
  write_str(small, "0123456789");
  EXPECT_EQ(dir.contents("small.txt"), "0123456");
  close(small);
  EXPECT_EQ(dir.contents("small.txt"), "0123456789");
  EXPECT_EQ(io_result(), 0);
}

// --- create_new ---------------------------------------------------------------

TEST_F(TextFileTest, CreateNewHoldsTheFirstTextAtOnce) {
  TextFile file;
  assign(file, dir.path("borderou.rez"));
  EXPECT_EQ(create_new(file, "Problema Zarpa\r\n"), CreateOutcome::created);
  EXPECT_EQ(io_result(), 0);
  EXPECT_EQ(file.mode(), FileMode::writing);
  EXPECT_EQ(dir.contents("borderou.rez"), "Problema Zarpa\r\n") << "before close";
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"borderou.rez"}) << "no temporary file left";
  write_str(file, "Test 3 OK! 10 puncte");
  write_line_end(file);
  close(file);
  EXPECT_EQ(io_result(), 0);
  EXPECT_EQ(dir.contents("borderou.rez"), "Problema Zarpa\r\nTest 3 OK! 10 puncte\r\n");
}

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

class CreationWayTest : public testing::TestWithParam<WayCase> {
 protected:
  InDirectory dir;
};

TEST_P(CreationWayTest, TheNameAppearsWithItsText) {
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
    ASSERT_EQ(symlink("sheets.rez", dir.path("BORDEROU.REZ").c_str()), 0);
    TextFile file;
    assign(file, dir.path("BORDEROU.REZ"));
    EXPECT_EQ(create_new(file, "Problema Olmo\r\n", way), CreateOutcome::created);
    close(file);
    EXPECT_EQ(io_result(), 0);
    EXPECT_EQ(dir.contents("sheets.rez"), "Problema Olmo\r\n");
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"BORDEROU.REZ", "borderou.rez", "sheets.rez"}));
  }
}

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
  EXPECT_TRUE(dir.entries().empty());
  EXPECT_EQ(create_new(file, "", CreationWay::exclusive), CreateOutcome::created);
  EXPECT_EQ(create_new(file, "", CreationWay::exclusive), CreateOutcome::already_exists);
  EXPECT_EQ(io_result(), 0);
}

TEST_F(TextFileTest, CreateNewFollowsAChainOfLinksOnlySoFar) {
  ASSERT_EQ(symlink("b", dir.path("a").c_str()), 0);
  ASSERT_EQ(symlink("a", dir.path("b").c_str()), 0);
  for (int link = 0; link < 50; ++link) {
    const std::string target = "chain" + std::to_string(link + 1);
    ASSERT_EQ(symlink(target.c_str(), dir.path("chain" + std::to_string(link)).c_str()), 0);
  }
  ASSERT_EQ(symlink("c2", dir.path("c0").c_str()), 0);
  ASSERT_EQ(symlink("c3", dir.path("c2").c_str()), 0);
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
  assign(file, dir.path("c0"));
  EXPECT_EQ(create_new(file, "Problema Zarpa\r\n"), CreateOutcome::created);
  EXPECT_EQ(dir.contents("c3"), "Problema Zarpa\r\n");
}

// --- The cut and the locks ----------------------------------------------------

// A tail that cannot be read, or a file that cannot be cut, is the host's code.
TEST_F(TextFileTest, CutThatCannotBeMadeIsTheHostsCode) {
  const std::string sheet = "Test 1 OK! 10 puncte\r\n\x1A";
  dir.put("borderou.rez", sheet);
  for (const int flags : {O_RDONLY, O_WRONLY}) {
    const int descriptor = open(dir.path("borderou.rez").c_str(), flags | O_CLOEXEC);
    ASSERT_GE(descriptor, 0);
    EXPECT_EQ(cut_at_end_mark(descriptor), code_access_denied) << (flags == O_RDONLY ? "read-only" : "write-only");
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
  const pid_t child = fork();
  if (child == 0) {
    step();
    _exit(io_result());
  }
  return child;
}

int exit_code_of(pid_t child) {
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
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
  for (const char* name : {"alone.rez", "borderou.rez"}) {
    holders.push_back(open(dir.path(name).c_str(), O_RDONLY | O_CLOEXEC));
    ASSERT_EQ(flock(holders.back(), LOCK_EX), 0);
  }
  const pid_t closing_alone = start_child([&] { close(*alone); });
  const pid_t closing_pair = start_child([&] { close_pair(*tally, *sheet); });
  EXPECT_EQ(exit_code_of(closing_alone), code_access_denied);
  EXPECT_EQ(exit_code_of(closing_pair), code_access_denied);
  for (const int holder : holders) close(holder);
  EXPECT_EQ(dir.contents("alone.rez"), "old\r\n");
  EXPECT_EQ(dir.contents("PUNCTAJ.TXT"), "10 1\r\n");
  EXPECT_EQ(dir.contents("borderou.rez"), "Test 1 OK! 10 puncte\r\n");
}

// --- Opening for reading: what the caller is told ----------------------------

TEST_F(TextFileTest, OpenReadTellsAFolderItCouldNotList) {
  dir.make_directory("closed");
  dir.put("closed/vilmak.out", "17\r\n");
  ASSERT_EQ(chmod(dir.path("closed").c_str(), 0333), 0);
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
  for (const Open& c : {Open{"closed/vilmak.out", ReadOpen::opened, 0},
                        Open{"closed/VILMAK.OUT", ReadOpen::folder_not_listed, code_access_denied},
                        Open{"missing.out", ReadOpen::failed, code_file_not_found}}) {
    SCOPED_TRACE(c.name);
    TextFile file;
    assign(file, dir.path(c.name));
    EXPECT_EQ(open_read(file), c.outcome);
    EXPECT_EQ(io_result(), c.code);
  }
  chmod(dir.path("closed").c_str(), 0755);
}

// --- Names regardless of case -------------------------------------------------

struct NameCase {
  const char* name;
  Files present;
  const char* asked;
  const char* found;  // nullptr: no entry matches
};

void PrintTo(const NameCase& c, std::ostream* out) { *out << c.name; }

class NameMatchTest : public testing::TestWithParam<NameCase> {
 protected:
  InDirectory dir;
};

TEST_P(NameMatchTest, OpensTheMatchingEntry) {
  const NameCase& c = GetParam();
  dir.make_directory("sub");
  for (const auto& [name, bytes] : c.present) dir.put(name, bytes);
  EXPECT_EQ(std::string(resolve_name(dir.path(c.asked)).path), dir.path(c.found != nullptr ? c.found : c.asked));

  TextFile file;
  assign(file, dir.path(c.asked));
  open_read(file);
  if (c.found == nullptr) {
    EXPECT_EQ(io_result(), code_file_not_found);
    return;
  }
  EXPECT_EQ(io_result(), 0);
  EXPECT_EQ(read_line(file, 255).view(), c.present.at(c.found));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NameMatchTest,
    testing::Values(
        NameCase{"exact_spelling", {{"Tavik.ok", "1"}}, "Tavik.ok", "Tavik.ok"},
        NameCase{"other_case", {{"TAVIK.OK", "1"}}, "Tavik.ok", "TAVIK.OK"},
        NameCase{"exact_spelling_wins", {{"TAVIK.OK", "1"}, {"Tavik.ok", "2"}, {"tavik.ok", "3"}}, "Tavik.ok",
                 "Tavik.ok"},
        NameCase{"first_in_byte_order", {{"tavik.ok", "3"}, {"Tavik.OK", "2"}, {"TAVIK.OK", "1"}}, "Tavik.ok",
                 "TAVIK.OK"},
        NameCase{"inside_a_directory", {{"sub/ZARPA.IN", "4"}}, "sub/zarpa.in", "sub/ZARPA.IN"},
        NameCase{"only_ascii_letters_fold", {{"\xC9.ok", "1"}}, "\xE9.ok", nullptr},
        NameCase{"no_longer_or_shorter_names", {{"tavik.okk", "1"}, {"tavik.o", "2"}}, "Tavik.ok", nullptr}),
    CaseName());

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
  EXPECT_EQ(dir.entries(), (std::vector<std::string>{"BORDEROU.REZ", "PUNCTAJ.TXT"}));
  EXPECT_EQ(dir.contents("PUNCTAJ.TXT"), "10 1\r\n0 2\r\n");
  EXPECT_EQ(dir.contents("BORDEROU.REZ"), "old");
}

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

class EndRunTest : public testing::TestWithParam<EndCase> {
 protected:
  InDirectory dir;
};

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
                  check_io();
                },
                106, "Runtime error 106 at [0-9A-F]{4}:[0-9A-F]{4}\\.\r\n"},
        EndCase{"check_io_file_not_found",
                [] {
                  set_io_status(code_file_not_found);
                  check_io();
                },
                2, "Runtime error 002 at [0-9A-F]{4}:[0-9A-F]{4}\\.\r\n"},
        EndCase{"check_io_with_nothing_pending_returns",
                [] {
                  check_io();
                  end_run(0);
                },
                0, ""},
        EndCase{"run_error", [] { run_error(code_size_out_of_range); }, 201,
                "Runtime error 201 at [0-9A-F]{4}:[0-9A-F]{4}\\.\r\n"},
        EndCase{"screen_text_comes_first",
                [] {
                  write_str(screen(), "nr test 3");
                  write_line_end(screen());
                  run_error(code_not_open);
                },
                103, "nr test 3\r\nRuntime error 103 at [0-9A-F]{4}:[0-9A-F]{4}\\.\r\n"},
        EndCase{"pending_code_stops_screen_writes",
                [] {
                  set_io_status(code_invalid_number);
                  write_str(screen(), "lost");
                  check_io();
                },
                106, "Runtime error 106 at [0-9A-F]{4}:[0-9A-F]{4}\\.\r\n"},
        EndCase{"end_run_status", [] { end_run(7); }, 7, ""}),
    CaseName());

}  // namespace
