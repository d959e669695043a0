#include "text/short_text.h"

DecimalText::DecimalText(int32_t n) : digits_{}, start_(sizeof digits_) {
  // Work on the magnitude as unsigned so that the smallest value has one too.
  uint32_t magnitude = n < 0 ? 0u - static_cast<uint32_t>(n) : static_cast<uint32_t>(n);
  do {
    digits_[--start_] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (n < 0) digits_[--start_] = '-';
}

void append_decimal(ShortText& text, int32_t n, std::size_t max) { text.append(DecimalText(n).view().substr(0, max)); }
