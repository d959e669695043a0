#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The calls on the host that the judges' single sources make, and nothing
// else names a system call there: a file's open, read, write, close and kind,
// the standard descriptors made safe, and standard output set aside. Each
// system has its file, picked at compile time: host_posix.cpp and
// host_windows.cpp, each of which holds nothing for the other. A failure is
// the C library's errno value, which strerror names alike on both (a missing
// file is "No such file or directory" on either).

// The standard descriptors, numbered alike on both systems.
constexpr int standard_input = 0;
constexpr int standard_output = 1;
constexpr int standard_error = 2;

// Writing every byte to a descriptor, which may be a pipe whose reader is slow
// or never reads again: a full pipe, socket or device, blocking or not, is
// waited for, but never without a bound.
constexpr int full_wait_seconds = 30;
constexpr int full_wait_milliseconds = full_wait_seconds * 1000;

// Writes the `length` bytes at `data`; 0, or the host's error number (EIO for
// a write that stored nothing, EAGAIN when the descriptor stayed full for
// `wait` milliseconds in all; with 0 it is only looked at). `done` tells how
// many bytes went out. On POSIX, a descriptor that is not a regular file is
// written only once poll says it can take more, and at most PIPE_BUF bytes at
// a time, which a pipe with room takes whole without blocking. Where poll
// cannot be used (an open-files limit of 0), the write is tried at once: a
// non-blocking descriptor that is full is tried again within the bound, and a
// blocking one is written under a timer that ends the write at the bound.
// Windows can neither wait for room in an anonymous pipe nor interrupt a
// write: there the write waits as long as its reader, and the judge's own
// time limit on the checker is the bound.
int write_out(int descriptor, const unsigned char* data, std::size_t length, std::size_t& done,
              int wait = full_wait_milliseconds);

// Opens an existing file for reading, its bytes as they are (never in text
// mode), without waiting for a writer and kept from any process the run
// starts: the descriptor, or -1 with errno set. A folder fails with EISDIR
// where the host cannot open one (Windows); on POSIX it opens, and its kind
// tells it.
int open_for_reading(const char* path);

// Opens `path` for writing its bytes as they are, created when missing and
// emptied when there: the descriptor, or -1 with errno set. An open that would
// wait for a reader (a FIFO) fails at once instead.
int create_for_writing(const char* path);

// Reads at most `count` bytes into `into`: how many, 0 at the end, or -1 with
// errno set. A read that a signal interrupts is made again.
long read_bytes(int descriptor, unsigned char* into, std::size_t count);

// Closes the descriptor: 0, or the host's error number.
int close_descriptor(int descriptor);

enum class FileKind { regular, folder, character_device, other };

// What the host tells of an open file. `identified`: its device and inode
// tell it from every other file, which Windows does not give; a run then
// compares no two files by them.
struct FileFacts {
  int error;  // 0, or errno when the file could not be looked at
  FileKind kind;
  bool identified;
  std::uint64_t device;
  std::uint64_t inode;
};
FileFacts file_facts(int descriptor);

// Whether two paths name one existing file: the same device and inode on
// POSIX, links included; on Windows, which gives no inode through its C
// library, the same full path regardless of case.
bool names_one_file(const char* one, const char* other);

// Makes the process safe to run under any harness: descriptors 0, 1 and 2 that
// were left closed are opened on the null device, so that no file the process
// opens takes their place and receives what is meant for them; SIGPIPE is
// ignored, so that a standard output whose reader went away is a write failure, not a
// killed process; SIGXFSZ likewise, so that a file held at a file-size limit
// that the harness set for the contestant's program fails its write instead.
// Returns 0, or the host's error number when a closed descriptor could not be
// filled: the caller must then end the run before it opens any file, or that
// file would become standard output. On Windows the C library holds
// descriptors 0 to 2 from the start whatever the parent passed, and there are
// neither signals nor file-size limits: nothing is done there.
int prepare_standard_descriptors();

// Puts the null device in standard output's place, so that what is written
// there reaches no one; where it cannot be opened, a pipe that nothing reads
// (POSIX). "" when done, else why not.
std::string discard_standard_output();
