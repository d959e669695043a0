#pragma once

#include <cstdint>
#include <string_view>

#include "reading/reading.h"
#include "run/run_end.h"

// The guarded forms of the reading operations: each is followed at once by
// check_io, and the run-time error report names the caller's line. They are
// the run's, not the reading room's: a failure here ends the run.

inline int16_t guarded_read_int16(TextFile& file, SourceLocation where = SourceLocation::current()) {
  const int16_t value = read_int16(file);
  check_io(where);
  return value;
}

inline bool guarded_seek_eof(TextFile& file, SourceLocation where = SourceLocation::current()) {
  const bool at_end = seek_eof(file);
  check_io(where);
  return at_end;
}

inline bool guarded_seek_eoln(TextFile& file, SourceLocation where = SourceLocation::current()) {
  const bool at_end = seek_eoln(file);
  check_io(where);
  return at_end;
}

inline void guarded_skip_line(TextFile& file, SourceLocation where = SourceLocation::current()) {
  skip_line(file);
  check_io(where);
}

// read_line then skip_line, guarded after both.
inline ShortText guarded_take_line(TextFile& file, SourceLocation where = SourceLocation::current()) {
  ShortText line = read_line(file, max_line_length);
  skip_line(file);
  check_io(where);
  return line;
}

inline void guarded_open_read(TextFile& file, std::string_view name,
                              SourceLocation where = SourceLocation::current()) {
  assign(file, name);
  open_read(file);
  check_io(where);
}
