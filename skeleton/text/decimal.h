#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "text/short_text.h"

// Decimal text of a signed 32-bit number: a leading "-" when negative, no
// leading zeros, 0 as one digit.
class DecimalText {
 public:
  explicit DecimalText(int32_t n);
  std::string_view view() const { return {digits_ + start_, sizeof digits_ - start_}; }

 private:
  char digits_[11];
  std::size_t start_;
};

// Appends the decimal text of `n` to `text`, cut to its first `max`
// characters when longer.
void append_decimal(ShortText& text, int32_t n, std::size_t max);
