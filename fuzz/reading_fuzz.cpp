// Drives the five reading operations over arbitrary file bytes and compares
// each step with the plain byte-by-byte model of the reading rules in
// rules_model.h, at many buffer capacities. A violated property traps.
//
// Input layout:
//   byte 0, 1   buffer capacity: the default when byte 0 has its top bit set,
//               otherwise 1 to 300
//   byte 2      number k of script bytes (0 to 47)
//   k bytes     the script: byte % 6 picks the operation (read_int, read_line,
//               skip_line, seek_eof, seek_eoln, io_result), byte / 6 picks the
//               line maximum of read_line
//   the rest    the file
// The script runs once, then again and again until the file is used up or a
// whole pass moves nothing, so that every reading loop a check could build
// from these operations is seen to end.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "fuzz_folder.h"
#include "fuzz_support.h"
#include "status/io_status.h"
#include "reading/reading.h"
#include "rules_model.h"
#include "text/text_file.h"


namespace {

// ---- The file under test ---------------------------------------------------

std::string directory;
std::string path;

int16_t peek_status() {
  const int16_t code = io_result();
  set_io_status(code);
  return code;
}

// The byte offset of the next unread byte of `file`, whose descriptor is `fd`.
std::size_t position_of(const TextFile& file, int fd) {
  const off_t read_so_far = lseek(fd, 0, SEEK_CUR);
  require(read_so_far >= 0);
  const auto buffered = static_cast<off_t>(file.end_unread() - file.begin_unread());
  require(buffered >= 0 && buffered <= read_so_far);
  return static_cast<std::size_t>(read_so_far - buffered);
}

constexpr std::size_t line_maxima[] = {255, 255, 0, 1, 2, 31, 32, 33, 127, 128, 129, 254, 256, 1000, SIZE_MAX};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // In /tmp whatever TMPDIR says: the file's name must fit a handle's name.
  directory = make_fuzz_folder("/tmp", "reading-fuzz");
  path = directory + "/f";
  require(path.size() <= max_name_length);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const std::size_t capacity =
      (data[0] & 0x80) != 0 ? default_buffer_capacity : 1 + ((data[0] << 8) | data[1]) % 300;
  const std::size_t script_length = std::min<std::size_t>(data[2] % 48, size - 3);
  const uint8_t* script = data + 3;
  const uint8_t* bytes = script + script_length;
  const std::size_t length = size - 3 - script_length;

  // The number syntax on every short prefix of the file, blanks and all.
  for (std::size_t n = 0; n <= std::min<std::size_t>(length, 40); ++n) {
    const std::string_view token(reinterpret_cast<const char*>(bytes), n);
    const ParsedNumber got = parse_number(token);
    const model::Number want = model::parse_number(token);
    require(got.ok == want.ok);
    require(!got.ok || got.value == want.value);
  }

  write_whole_file(path, bytes, length);

  io_result();
  // The file gets the lowest free descriptor, which this probe finds first.
  const int probe = open("/dev/null", O_RDONLY);
  require(probe >= 0);
  close(probe);

  TextFile file(capacity);
  assign(file, path);
  open_read(file);
  require(io_result() == 0);
  require(file.mode() == FileMode::reading);
  {
    struct stat opened{}, named{};
    require(fstat(probe, &opened) == 0 && stat(path.c_str(), &named) == 0);
    require(opened.st_ino == named.st_ino && opened.st_dev == named.st_dev);
  }

  int16_t model_status = 0;
  model::ModelFile model{std::string(reinterpret_cast<const char*>(bytes), length), &model_status};
  const std::size_t op_limit = script_length == 0 ? 0 : 4096;
  std::size_t pass_start_pos = 0;
  bool pass_reset = false;
  for (std::size_t step = 0; step < op_limit; ++step) {
    const std::size_t index = step % script_length;
    if (index == 0 && step > 0) {
      // A whole pass that moved nothing and cleared no status: the loop would spin.
      if (model.pos == pass_start_pos && !pass_reset) break;
      if (model.pos == length) break;
      pass_start_pos = model.pos;
      pass_reset = false;
    }
    const uint8_t op = script[index];
    const std::size_t before = position_of(file, probe);
    require(before == model.pos);
    const bool pending = model_status != 0;
    const bool was_at_end = model.pos == length || bytes[model.pos] == 0x1A;

    switch (op % 6) {
      case 0: {
        std::size_t first = model.pos;
        while (first < length && model::is_blank(bytes[first])) ++first;
        const int32_t got = read_int(file);
        const int32_t want = model.read_int();
        require(got == want);
        const std::size_t after = position_of(file, probe);
        if (pending) {
          require(after == before);
        } else if (first < length && bytes[first] != 0x1A) {
          // A non-blank byte is always taken, and never more than 32 of them.
          require(after > first && after - first <= 32);
        } else {
          require(got == 0);
        }
        break;
      }
      case 1: {
        const std::size_t max = line_maxima[(op / 6) % (sizeof line_maxima / sizeof line_maxima[0])];
        const std::string got(read_line(file, max).view());
        const std::string want = model.read_line(max);
        require(got == want);
        require(got.size() <= std::min<std::size_t>(max, 255));
        require(position_of(file, probe) == before + got.size());
        break;
      }
      case 2: {
        skip_line(file);
        model.skip_line();
        // Moves unless held by a pending status, the end mark or the physical end.
        if (!pending && !was_at_end) require(model.pos > before);
        break;
      }
      case 3: {
        const bool got = seek_eof(file);
        require(got == model.seek_eof());
        // False only in front of a non-blank byte, which the next read_int takes.
        if (!got) require(model.pos < length && !model::is_blank(bytes[model.pos]) && bytes[model.pos] != 0x1A);
        break;
      }
      case 4: {
        const bool got = seek_eoln(file);
        require(got == model.seek_eoln());
        if (!got) require(model.pos < length && !model::is_blank(bytes[model.pos]) && bytes[model.pos] != 0x1A);
        break;
      }
      case 5: {
        require(io_result() == model_status);
        model_status = 0;
        pass_reset = pending;
        break;
      }
    }
    require(position_of(file, probe) == model.pos);
    require(peek_status() == model_status);
    require(model.pos <= length);
    if (pending) require(model.pos == before);
  }

  // What is left unread is exactly the rest of the file.
  io_result();
  std::size_t rest = model.pos;
  while (file.available()) {
    const std::size_t count = static_cast<std::size_t>(file.end_unread() - file.begin_unread());
    require(count > 0 && rest + count <= length);
    require(std::memcmp(file.begin_unread(), bytes + rest, count) == 0);
    rest += count;
    file.consume(count);
  }
  require(rest == length);
  require(io_result() == 0);
  return 0;
}
