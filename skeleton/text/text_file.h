#pragma once

#include <cstddef>
#include <cstdint>
#include "system/text_view.h"

#include "system/host.h"
#include "text/read_rules.h"
#include "text/screen.h"
#include "text/text_writer.h"

class TextFile;
namespace result_files {
class HandleAccess;
}

// A text file handle over a descriptor (system/host.h), under the status rules:
// - assign never fails and does not look at the status;
// - open_read, the result files' openings (result_file.h) and close run whatever the status holds, set it
//   to their own code when they fail and leave it untouched when they succeed;
// - every write (text_writer.h, the screen's too) and every read (reading.h)
//   does nothing while a code is pending;
// - a failed open leaves the handle closed; opening an open handle closes it first.
// Line ends written by this layer are CR LF. The result files' operations
// (appending with the cut at a 0x1A, creating with a header, the pair's close)
// are in result_file.h.

enum class FileMode { closed, reading, writing };

// How an open for reading ended. `folder_not_listed`: the exact name is
// missing and its folder cannot be listed, so no other spelling of it can be
// ruled out; the status holds the listing's code.
enum class ReadOpen { opened, failed, folder_not_listed };

// The read buffer: its size chosen by measurement (bench/run.sh), and it
// starts on a page boundary, where the kernel copies into it fastest.
constexpr std::size_t default_buffer_capacity = 128 * 1024;
constexpr std::size_t buffer_alignment = 4096;
constexpr std::size_t max_name_length = 79;

// Which file an open handle is on: its device and inode, where the host tells them.
struct FileIdentity {
  bool known = false;
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
};

// How a file open for writing passes its held text on, given by whoever opens
// a file for writing (the result files, result_file.h), so that a handle that
// is only ever read carries none of it: false with the status set when the
// bytes could not be written. `closing`: at the handle's close, where the
// text and its taking back are one step.
using PassOnHeld = bool (*)(int descriptor, const unsigned char* bytes, std::size_t length, bool disk_file,
                            bool closing);

// The buffer and the name are held in place, so that no operation needs the
// heap; a TextFile is therefore large, and lives in static storage or on the
// heap of a test, not on a program's stack.
class TextFile final : public TextWriter {
 public:
  // `capacity`, from 1 to default_buffer_capacity, is how much of the buffer
  // is used: tests make refills fall everywhere with small ones.
  explicit TextFile(std::size_t capacity = default_buffer_capacity);
  ~TextFile();  // releases the descriptor; buffered text is not written out

  FileMode mode() const { return mode_; }
  TextView name() const { return {name_, name_length_}; }
  FileIdentity identity() const { return identity_; }

  // The rules the file is read by (read_rules.h), set where it is opened;
  // how many numbers have been read from it since, and whether a read met the
  // end where a number should have been (kept after the close, until the
  // handle is opened again).
  LineEnds line_ends() const { return rules_.line_ends; }
  MissingNumber missing_number() const { return rules_.missing_number; }
  std::size_t numbers_read() const { return numbers_read_; }
  bool number_missed() const { return number_missed_; }
  void count_number(bool found) {
    if (found) ++numbers_read_;
    number_missed_ = number_missed_ || !found;
  }

  // Reading: the bytes [pos, end) of the buffer are read from the file and not
  // yet consumed. available() refills an empty buffer; it gives false at the
  // physical end, or when the refill failed (the status then holds the code).
  bool available() { return pos_ < end_ || refill(); }
  const unsigned char* begin_unread() const { return buffer_ + pos_; }
  const unsigned char* end_unread() const { return buffer_ + end_; }
  unsigned char peek() const { return buffer_[pos_]; }
  void consume(std::size_t count) { pos_ += count; }
  void consume_to(const unsigned char* p) { pos_ = static_cast<std::size_t>(p - buffer_); }

 private:
  friend void assign(TextFile&, TextView);
  friend void close(TextFile&);
  friend ReadOpen open_read(TextFile&);
  friend void open_read_descriptor(TextFile&, int, ReadRules);
  // The result files open, write and close their handles through these.
  friend class result_files::HandleAccess;

  // start_open closes an open handle and gives false, with the status set,
  // when there is no name to open (102 never assigned, 3 a name too long to
  // hold); adopt takes a descriptor opened on name(), with what the host told
  // of it, and for writing how its text is passed on.
  bool start_open();
  void adopt(int descriptor, FileMode mode, const FileFacts& facts, ReadRules rules = {},
             PassOnHeld pass_on_held = nullptr);
  // Forgets the handle, its held text dropped, and closes its descriptor; a
  // failing close is reported (101) when `report_failure`.
  void finish_close(bool report_failure);

  bool open_for_writing() const override { return mode_ == FileMode::writing; }
  bool pass_on() override { return pass_on_now(false); }
  bool pass_on_now(bool closing);
  bool refill();            // called only when the buffer is empty
  void release();
  void mark_closed();  // forgets the descriptor and the buffered bytes

  alignas(buffer_alignment) unsigned char buffer_[default_buffer_capacity];
  char name_[max_name_length + 1] = {};  // NUL-terminated for the host's calls
  std::size_t name_length_ = 0;
  bool assigned_ = false;
  bool name_too_long_ = false;  // the name given did not fit: every open fails (3)
  FileMode mode_ = FileMode::closed;
  int descriptor_ = -1;
  bool disk_file_ = false;    // a regular file open for writing: locked while its text is written
  bool append_only_ = false;  // a regular file that the host never lets shrink: no text can be taken back
  PassOnHeld pass_on_held_ = nullptr;
  FileIdentity identity_;
  ReadRules rules_;
  std::size_t numbers_read_ = 0;
  bool number_missed_ = false;
  std::size_t capacity_;
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
};

// Binds the handle to a name and marks it closed. A name longer than 79
// characters is never cut: opening the handle then fails (3).
void assign(TextFile& file, TextView name);

// Opens an existing file read-only, at its start, without waiting for a
// writer, its name matched regardless of case (name_match.cpp, which defines
// it: it lists folders, which only the harness's checkers do). Only a regular
// file is read: a directory, a FIFO or a device (such as /dev/zero, which
// never ends) is refused (5).
ReadOpen open_read(TextFile& file);
// Takes `descriptor`, already open for reading, as the handle's file, read
// from where it stands (a judge program opens its files by their paths, which
// may be longer than a name holds), read by `rules`; the handle closes it.
// Never fails.
void open_read_descriptor(TextFile& file, int descriptor, ReadRules rules);
// Writes out what is buffered, then closes; 103 when the handle is not open.
// A regular file is locked while its text is written (5 when the bounded wait
// for the lock runs out, the text then dropped). A write that the host stops
// part-way (101) is taken back from a disk file, so that the file keeps none
// of that text.
void close(TextFile& file);

// True when both handles were opened on one file (device and inode).
bool same_file(const TextFile& a, const TextFile& b);
// True when `name`, matched regardless of case, is the file the handle was
// opened on, under whatever name or link (name_match.cpp).
bool is_file_named(const TextFile& file, TextView name);
