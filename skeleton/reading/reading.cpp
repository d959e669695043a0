/*
 * Takes numbers and lines out of a TextFile's buffered bytes. Each reader first passes may_read,
 * then scans the unread bytes and consumes what it has dealt with; a scan that uses up the
 * buffered bytes asks available() again before going on. A number is gathered into a local token
 * first, and parse_number judges it afterwards without touching the file.
 */
#include "reading/reading.h"

#include <algorithm>

#include "reading/byte_scan.h"
#include "status/io_status.h"

namespace {

// True when the file may be read now; sets 104 for a file not open for reading.
bool may_read(const TextFile& file) {
  // Asked first, so a code already pending is not replaced by 104.
  if (io_pending()) return false;
  if (file.mode() != FileMode::reading) {
    set_io_status(code_not_open_for_input);
    return false;
  }
  return true;
}

// Consumes blank bytes; stops with the next byte buffered, or at the end.
void skip_blanks(TextFile& file, bool keep_cr) {
  while (file.available()) {
    const unsigned char* stop = skip_blank_bytes(file.begin_unread(), file.end_unread(), keep_cr, file.line_ends());
    file.consume_to(stop);
    if (stop != file.end_unread()) return;
  }
}

int hex_digit(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

ParsedNumber parse_hexadecimal(TextView digits, bool negative) {
  if (digits.empty()) return {0, false};
  uint32_t value = 0;
  for (const char c : digits) {
    const int digit = hex_digit(static_cast<unsigned char>(c));
    // The top four bits must be clear before the shift: $0FFFFFFF can take another digit,
    // $10000000 cannot. Leading zeros therefore cost nothing.
    if (digit < 0 || (value >> 28) != 0) return {0, false};
    value = (value << 4) | static_cast<uint32_t>(digit);
  }
  if (negative) value = 0u - value;
  return {static_cast<int32_t>(value), true};
}

ParsedNumber parse_decimal(TextView digits, bool negative) {
  if (digits.empty()) return {0, false};
  int64_t value = 0;
  for (const char c : digits) {
    // Testing before the multiplication keeps value at or below 2684354559, which 64 bits hold;
    // the 32-bit range is checked after the sign, so -2147483648 passes and 2147483648 does not.
    if (c < '0' || c > '9' || value >= 268435456) return {0, false};
    value = value * 10 + (c - '0');
  }
  if (negative) value = -value;
  if (value < INT32_MIN || value > INT32_MAX) return {0, false};
  return {static_cast<int32_t>(value), true};
}

}  // namespace

ParsedNumber parse_number(TextView token) {
  if (token.empty()) return {0, false};
  bool negative = false;
  if (token.front() == '+' || token.front() == '-') {
    negative = token.front() == '-';
    token.remove_prefix(1);
    if (token.empty()) return {0, false};
  }
  if (token.front() == '$') return parse_hexadecimal(token.substr(1), negative);
  return parse_decimal(token, negative);
}

int32_t read_int(TextFile& file) {
  if (!may_read(file)) return 0;
  skip_blanks(file, false);
  char token[max_token_length];
  std::size_t length = 0;
  while (length < max_token_length && file.available()) {
    const unsigned char c = file.peek();
    if (!is_token_byte(c)) break;
    token[length++] = static_cast<char>(c);
    file.consume(1);
  }
  // may_read saw no code, so one pending here arose during the scan, and the token may be cut
  // short.
  if (io_pending()) return 0;
  file.count_number(length > 0);
  if (length == 0) {  // the end mark or the physical end
    if (file.missing_number() == MissingNumber::fails) set_io_status(code_read_past_end);
    return 0;
  }
  const ParsedNumber number = parse_number(TextView(token, length));
  // The bad token is already consumed, so the next read starts after it.
  if (!number.ok) {
    set_io_status(code_invalid_number);
    return 0;
  }
  return number.value;
}

ShortText read_line(TextFile& file, std::size_t max) {
  ShortText line;
  if (!may_read(file)) return line;
  max = std::min(max, max_line_length);
  while (line.size() < max && file.available()) {
    const unsigned char* begin = file.begin_unread();
    // Reaching this limit means a full line or used-up bytes, not a line end, so the loop
    // condition decides whether to go on.
    const unsigned char* limit = begin + std::min<std::size_t>(max - line.size(), file.end_unread() - begin);
    const unsigned char* stop = find_line_stop(begin, limit, file.line_ends());
    line.append(TextView(reinterpret_cast<const char*>(begin), static_cast<std::size_t>(stop - begin)));
    file.consume_to(stop);
    if (stop != limit) break;
  }
  if (io_pending()) line.clear();
  return line;
}

void skip_line(TextFile& file) {
  if (!may_read(file)) return;
  while (file.available()) {
    const unsigned char* stop = find_line_stop(file.begin_unread(), file.end_unread(), file.line_ends());
    file.consume_to(stop);
    if (stop == file.end_unread()) continue;
    if (is_end_mark(*stop)) return;
    file.consume(1);  // the CR, or a lone LF, which is the whole line end
    // The LF may not be buffered yet, hence available() before peek(). Of CR LF LF, just the first
    // LF goes with the CR.
    if (is_carriage_return(*stop) && file.available() && is_line_feed(file.peek())) file.consume(1);
    return;
  }
}

bool seek_eof(TextFile& file) {
  if (!may_read(file)) return true;
  skip_blanks(file, false);
  if (!file.available()) return true;
  return is_end_mark(file.peek());
}

bool seek_eoln(TextFile& file) {
  if (!may_read(file)) return true;
  // Line ends stay in place: with blanks, a CR and a 5 ahead, this stops at the CR and gives true,
  // where seek_eof goes on to the 5 and gives false.
  skip_blanks(file, true);
  if (!file.available()) return true;
  return is_end_mark(file.peek()) || is_line_end(file.peek(), file.line_ends());
}
