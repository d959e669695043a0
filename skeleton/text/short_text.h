#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include "system/text_view.h"

// A text of at most 255 bytes held in place, for lines read and messages
// built, so that neither needs the heap.
class ShortText {
 public:
  static constexpr std::size_t capacity = 255;

  TextView view() const { return {bytes_, length_}; }
  std::size_t size() const { return length_; }
  char* data() { return bytes_; }

  // Appends as much of `text` as there is room for; the rest is cut off.
  void append(TextView text) {
    const std::size_t room = capacity - length_;
    const std::size_t count = text.size() < room ? text.size() : room;
    copy_short(bytes_ + length_, text.data(), count);
    length_ += count;
  }

  void clear() { length_ = 0; }

 private:
  // Copies in fixed-size moves, the last one overlapping the one before: a
  // memcpy of a short length known only at run time became a slow string
  // instruction here, and cost more than the rest of reading a line.
  static void copy_short(char* to, const char* from, std::size_t count) {
    if (count >= 16) {
      for (std::size_t i = 0; i + 16 < count; i += 16) std::memcpy(to + i, from + i, 16);
      std::memcpy(to + count - 16, from + count - 16, 16);
      return;
    }
    if (count >= 8) {
      std::memcpy(to, from, 8);
      std::memcpy(to + count - 8, from + count - 8, 8);
      return;
    }
    if (count >= 4) {
      std::memcpy(to, from, 4);
      std::memcpy(to + count - 4, from + count - 4, 4);
      return;
    }
    for (std::size_t i = 0; i < count; ++i) to[i] = from[i];
  }

  char bytes_[capacity];  // only the first length_ bytes are ever read
  std::size_t length_ = 0;
};

// Decimal text of a signed 32-bit number: a leading "-" when negative, no
// leading zeros, 0 as one digit.
class DecimalText {
 public:
  explicit DecimalText(int32_t n);
  TextView view() const { return {digits_ + start_, sizeof digits_ - start_}; }

 private:
  char digits_[11];
  std::size_t start_;
};

// Appends the decimal text of `n` to `text`, cut to its first `max`
// characters when longer.
void append_decimal(ShortText& text, int32_t n, std::size_t max);
