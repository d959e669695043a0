#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

struct stat;

// A text file handle over a POSIX descriptor, under the status rules:
// - assign never fails and does not look at the status;
// - open_read, create, append and close run whatever the status holds, set it
//   to their own code when they fail and leave it untouched when they succeed;
// - every write (and every read, reading.h) does nothing while a code is pending;
// - a failed open leaves the handle closed; opening an open handle closes it first.
// Line ends written by this layer are CR LF.

enum class FileMode { closed, reading, writing };
enum class CreateOutcome { created, already_exists, failed };

// The read buffer: its size chosen by measurement (bench/run.sh), and it
// starts on a page boundary, where the kernel copies into it fastest.
inline constexpr std::size_t default_buffer_capacity = 128 * 1024;
inline constexpr std::size_t buffer_alignment = 4096;
inline constexpr std::size_t max_name_length = 79;

// The buffer and the name are held in place, so that no operation needs the
// heap; a TextFile is therefore large, and lives in static storage or on the
// heap of a test, not on a program's stack.
class TextFile {
 public:
  // `capacity`, from 1 to default_buffer_capacity, is how much of the buffer
  // is used: tests make refills fall everywhere with small ones.
  explicit TextFile(std::size_t capacity = default_buffer_capacity);
  ~TextFile();  // releases the descriptor; buffered text is not written out
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;

  FileMode mode() const { return mode_; }
  std::string_view name() const { return {name_, name_length_}; }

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
  friend void assign(TextFile&, std::string_view);
  friend void open_read(TextFile&);
  friend void create(TextFile&);
  friend void append(TextFile&);
  friend void close(TextFile&);
  friend void write_bytes(TextFile&, std::string_view);
  friend CreateOutcome create_new(TextFile&, std::string_view);
  friend void close_pair(TextFile&, TextFile&);
  friend bool write_pair(TextFile&, TextFile&);
  friend bool same_file(const TextFile&, const TextFile&);
  friend bool is_file_named(const TextFile&, std::string_view);
  friend TextFile& screen();
  friend void open_screen();
  friend void flush_screen();
  friend void write_screen_directly(std::string_view);

  // What taking a line back from the file can do, in the order in which the
  // pair's close writes them: a disk file takes it back, a device has passed
  // it on already, an append-only file keeps any part of it.
  enum class TakeBack { possible, gone_to_device, refused };
  TakeBack take_back_kind() const;

  bool prepare_open();  // closes an open handle; false (102) when never assigned
  void adopt(int descriptor, FileMode mode, bool writes_through);
  void adopt_stdout();  // the screen's descriptor, for writing
  void identify(const struct stat& info);  // the file's identity, and whether it is locked
  bool refill();  // called only when the buffer is empty
  bool flush();   // writes out the buffered text; false (status set) on failure
  bool write_screen_text(std::size_t length);  // flush for the screen
  void finish_close(bool report_failure);  // closes the descriptor; the handle becomes closed
  void release();
  void mark_closed();  // forgets the descriptor and the buffered bytes

  alignas(buffer_alignment) unsigned char buffer_[default_buffer_capacity];
  char name_[max_name_length + 1] = {};  // NUL-terminated for the host's calls
  std::size_t name_length_ = 0;
  bool assigned_ = false;
  bool name_too_long_ = false;  // the name given did not fit: every open fails (3)
  FileMode mode_ = FileMode::closed;
  int descriptor_ = -1;
  bool writes_through_ = false;  // each write is passed on at once: a character device
  bool owns_descriptor_ = true;  // the screen's descriptor belongs to the process
  bool stalled_ = false;         // the screen: its reader let the wait's bound pass
  bool locks_ = false;           // a regular file open for writing: locked while its text is written
  bool append_only_ = false;     // a regular file that the host never lets shrink: no text can be taken back
  bool identified_ = false;      // device_ and inode_ name the open file
  std::uint64_t device_ = 0;
  std::uint64_t inode_ = 0;
  std::size_t capacity_;
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
};

// Binds the handle to a name and marks it closed. A name longer than 79
// characters is never cut: opening the handle then fails (3).
void assign(TextFile& file, std::string_view name);
// Opens an existing file read-only, at its start, without waiting for a
// writer. Only a regular file is read: a directory, a FIFO or a device (such as
// /dev/zero, which never ends) is refused (5).
void open_read(TextFile& file);
// Creates the file, or truncates an existing one, for writing.
void create(TextFile& file);
// Opens an existing file for writing at its end, never creating it (2 when it
// is missing). A disk file whose last 128 bytes hold a 0x1A is first cut just
// before the first of them, under the file's lock (5 when the bounded wait for
// it runs out). Only a regular file or a character device is taken: a FIFO, a
// socket or a block device is refused (5). A device is never locked: its lock
// would be shared by every process of the machine. Its text, as a disk file's,
// is written at the close.
void append(TextFile& file);
// Writes out what is buffered, then closes; 103 when the handle is not open.
// A regular file is locked while its text is written. A write that the host
// stops part-way (101) is taken back from a disk file, so that the file keeps
// none of that text.
void close(TextFile& file);
// Closes two files open for writing as one: both are locked (once when they
// are one file), the first's text is written, then the second's. When the
// second's cannot be written, the first's is taken back while its lock is
// still held, so that either both files get their text or neither does. A
// device, whose text cannot be taken back, is written after a disk file.
void close_pair(TextFile& first, TextFile& second);

// True when both handles were opened on one file (device and inode).
bool same_file(const TextFile& a, const TextFile& b);
// True when `name`, matched regardless of case, is the file the handle was
// opened on, under whatever name or link.
bool is_file_named(const TextFile& file, std::string_view name);

// Writers: `width` pads with leading spaces up to that many characters.
void write_str(TextFile& file, std::string_view text, int width = 0);
void write_char(TextFile& file, char c, int width = 0);
void write_int(TextFile& file, int32_t n, int width = 0);
void write_line_end(TextFile& file);
// Buffers bytes for a file open for writing; 105 when it is not.
void write_bytes(TextFile& file, std::string_view bytes);

// Creates the file for writing only when no entry of its name exists, holding
// `first_text` from the moment the name appears, so that a run appending at
// the same moment never sees it without that text. The text is written to a
// file without a name that is then linked to its own, so that a run killed at
// any moment leaves no temporary file; only a file system that refuses that
// gets a temporary name. A name that is a symbolic link to nothing yet gets
// the file at the link's end.
CreateOutcome create_new(TextFile& file, std::string_view first_text);

// The screen: standard output, opened for writing by open_screen at start-up.
// Its text is passed on at each guarded check (flush_screen), so that each
// line reaches standard output in one write. A standard output (or a result
// file on a device) that is full, blocking or not, is waited for, at most
// full_wait_seconds (descriptor_write.h) for each write; then the write fails
// (101).
TextFile& screen();
void open_screen();
void flush_screen();
void close_screen();
// Writes straight to standard output, past any status, for the error report.
void write_screen_directly(std::string_view text);
