// The host's calls on Windows (host.h), through the C library of MinGW-w64
// and of Microsoft's compiler alike. The judges' single sources hold this
// file and host_posix.cpp, each kept whole for its own system; the programs'
// own build, which is POSIX only, compiles none of this one.
#include "system/host.h"

#ifdef _WIN32

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

// The C library's calls take an unsigned count.
constexpr std::size_t largest_transfer = 1u << 30;

}  // namespace

// No readiness wait exists for an anonymous pipe, and a write is never
// interrupted: `wait` cannot be kept, and the judge's time limit bounds the
// run instead. Every byte is written in binary mode, as it is.
int write_out(int descriptor, const unsigned char* data, std::size_t length, std::size_t& done, int wait) {
  (void)wait;
  done = 0;
  _setmode(descriptor, _O_BINARY);
  while (done < length) {
    const std::size_t chunk = length - done < largest_transfer ? length - done : largest_transfer;
    const int written = _write(descriptor, data + done, static_cast<unsigned>(chunk));
    if (written < 0) return errno;
    if (written == 0) return EIO;
    done += static_cast<std::size_t>(written);
  }
  return 0;
}

int open_for_reading(const char* path) {
  const int descriptor = _open(path, _O_RDONLY | _O_BINARY | _O_NOINHERIT);
  if (descriptor >= 0) return descriptor;
  // Windows refuses to open a folder (EACCES): told as the folder it is.
  const int error = errno;
  struct _stat64 info;
  errno = _stat64(path, &info) == 0 && (info.st_mode & _S_IFMT) == _S_IFDIR ? EISDIR : error;
  return -1;
}

int create_for_writing(const char* path) {
  return _open(path, _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
}

long read_bytes(int descriptor, unsigned char* into, std::size_t count) {
  const std::size_t chunk = count < largest_transfer ? count : largest_transfer;
  return _read(descriptor, into, static_cast<unsigned>(chunk));
}

int close_descriptor(int descriptor) { return _close(descriptor) == 0 ? 0 : errno; }

FileFacts file_facts(int descriptor) {
  struct _stat64 info;
  if (_fstat64(descriptor, &info) != 0) return {errno, FileKind::other, false, 0, 0};
  const int type = info.st_mode & _S_IFMT;
  const FileKind kind = type == _S_IFREG   ? FileKind::regular
                        : type == _S_IFDIR ? FileKind::folder
                        : type == _S_IFCHR ? FileKind::character_device
                                           : FileKind::other;
  return {0, kind, false, 0, 0};
}

bool names_one_file(const char* one, const char* other) {
  char first[_MAX_PATH];
  char second[_MAX_PATH];
  struct _stat64 info;
  if (_stat64(one, &info) != 0 || _stat64(other, &info) != 0) return false;
  if (_fullpath(first, one, sizeof first) == nullptr || _fullpath(second, other, sizeof second) == nullptr) return false;
  return _stricmp(first, second) == 0;
}

int prepare_standard_descriptors() { return 0; }

// NUL is Windows' null device.
std::string discard_standard_output() {
  const int null = _open("NUL", _O_WRONLY | _O_BINARY | _O_NOINHERIT);
  if (null < 0) return "cannot open NUL for the check's screen";
  const bool placed = _dup2(null, 1) == 0;
  _close(null);
  return placed ? "" : "cannot place NUL as the check's screen";
}

#endif
