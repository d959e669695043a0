#pragma once

#include <cstddef>
#include <cstdint>
#include "system/text_view.h"

// Text written through a buffer, by the files and by the screen alike. Every
// writer does nothing while a status code is pending; one that is not open
// for writing sets 105. Each kind of writer decides when its held text is
// passed on: a full buffer always is.
class TextWriter {
 public:
  TextWriter(const TextWriter&) = delete;
  TextWriter& operator=(const TextWriter&) = delete;

 protected:
  TextWriter(unsigned char* buffer, std::size_t capacity) : out_buffer_(buffer), out_capacity_(capacity) {}
  ~TextWriter() = default;

  virtual bool open_for_writing() const = 0;
  // Passes on the bytes [0, held_) of the buffer and empties it, whatever the
  // outcome; false, with the status set, when they could not be.
  virtual bool pass_on() = 0;

  unsigned char* const out_buffer_;
  const std::size_t out_capacity_;
  std::size_t held_ = 0;

 private:
  friend void write_bytes(TextWriter& out, TextView bytes);
};

// Buffers bytes for a writer open for writing; 105 when it is not.
void write_bytes(TextWriter& out, TextView bytes);
void write_str(TextWriter& out, TextView text);
void write_char(TextWriter& out, char c);
void write_int(TextWriter& out, int32_t n);
// CR LF, the line end this layer writes.
void write_line_end(TextWriter& out);
