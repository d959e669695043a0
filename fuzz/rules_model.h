#pragma once

// The text rules every checker follows, written out plainly and apart from the
// programs' code, for the fuzz targets to compare the programs with: the byte
// classes, the number syntax, the five reading operations, file names
// regardless of case, the words of the command line, and the opening of a
// result file for appending. Nothing here includes the programs' headers.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace model {

// ---- Bytes ------------------------------------------------------------------

inline constexpr unsigned char end_mark = 0x1A;
inline constexpr unsigned char cr = 0x0D;
inline constexpr unsigned char lf = 0x0A;

// 0x00 to 0x20 are blank, except the end mark; 0x21 to 0xFF are not.
inline bool is_blank(unsigned char c) { return c <= 0x20 && c != end_mark; }

// ---- Numbers ----------------------------------------------------------------

struct Number {
  int32_t value;
  bool ok;
};

// The number syntax, formulated apart from the programs' loop: the significant
// digits (after leading zeros) decide the bound, not a running test.
inline Number parse_number(std::string_view token) {
  const Number fail{0, false};
  std::size_t i = 0;
  bool negative = false;
  if (i < token.size() && (token[i] == '+' || token[i] == '-')) {
    negative = token[i] == '-';
    ++i;
  }
  if (i == token.size()) return fail;  // empty, or a sign alone
  if (token[i] == '$') {
    ++i;
    if (i == token.size()) return fail;
    std::string significant;
    for (std::size_t j = i; j < token.size(); ++j) {
      const char c = token[j];
      const bool digit = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
      if (!digit) return fail;
      if (significant.empty() && c == '0') continue;
      significant += c;
    }
    // Eight significant digits fill 32 bits; a ninth shifts a one bit out.
    if (significant.size() > 8) return fail;
    uint32_t pattern = significant.empty() ? 0 : static_cast<uint32_t>(std::strtoul(significant.c_str(), nullptr, 16));
    if (negative) pattern = ~pattern + 1;
    int32_t value;
    std::memcpy(&value, &pattern, sizeof value);
    return {value, true};
  }
  std::string significant;
  for (std::size_t j = i; j < token.size(); ++j) {
    const char c = token[j];
    if (c < '0' || c > '9') return fail;
    if (significant.empty() && c == '0') continue;
    significant += c;
  }
  // Any ten-digit prefix is at least 268435456, so an eleventh digit fails;
  // a tenth digit needs the first nine below 268435456.
  if (significant.size() > 10) return fail;
  if (significant.size() == 10 && std::stoll(significant.substr(0, 9)) >= 268435456) return fail;
  const long long magnitude = significant.empty() ? 0 : std::stoll(significant);
  const long long value = negative ? -magnitude : magnitude;
  if (value < -2147483648LL || value > 2147483647LL) return fail;
  return {static_cast<int32_t>(value), true};
}

// The low 16 bits of a number, as two's complement.
inline int16_t low_16_bits(int32_t value) {
  const auto bits = static_cast<uint16_t>(static_cast<uint32_t>(value) & 0xFFFFu);
  return bits < 0x8000u ? static_cast<int16_t>(bits) : static_cast<int16_t>(static_cast<int32_t>(bits) - 0x10000);
}

// ---- Reading ----------------------------------------------------------------

// A text file open for reading, byte by byte. `status` is the I/O status the
// file shares with every other file of the run: while it is not 0 nothing is
// consumed and every result is empty; a token that is not a number sets 106.
struct ModelFile {
  std::string text;
  int16_t* status;
  std::size_t pos = 0;
  // A number was asked for where the readable text had ended (nothing left
  // but blank bytes, or the end mark): the legacy rule reads it as 0.
  bool read_past_end = false;
  std::size_t numbers_read = 0;  // the tokens taken as numbers so far

  bool at_end() const { return pos == text.size() || byte() == end_mark; }
  unsigned char byte() const { return static_cast<unsigned char>(text[pos]); }

  void skip_blanks(bool keep_cr) {
    while (pos < text.size() && is_blank(byte()) && !(keep_cr && byte() == cr)) ++pos;
  }

  int32_t read_int() {
    if (*status != 0) return 0;
    skip_blanks(false);
    if (at_end()) {
      read_past_end = true;
      return 0;
    }
    ++numbers_read;
    const std::size_t start = pos;
    while (pos < text.size() && pos - start < 32 && !is_blank(byte()) && byte() != end_mark) ++pos;
    const Number number = parse_number(std::string_view(text).substr(start, pos - start));
    if (!number.ok) {
      *status = 106;
      return 0;
    }
    return number.value;
  }

  int16_t read_int16() { return low_16_bits(read_int()); }

  std::string read_line(std::size_t max) {
    std::string line;
    if (*status != 0) return line;
    if (max > 255) max = 255;
    while (line.size() < max && pos < text.size() && byte() != cr && byte() != end_mark) line += text[pos++];
    return line;
  }

  void skip_line() {
    if (*status != 0) return;
    while (pos < text.size() && byte() != cr && byte() != end_mark) ++pos;
    if (pos < text.size() && byte() == cr) {
      ++pos;
      if (pos < text.size() && byte() == lf) ++pos;
    }
  }

  bool seek_eof() {
    if (*status != 0) return true;
    skip_blanks(false);
    return at_end();
  }

  bool seek_eoln() {
    if (*status != 0) return true;
    skip_blanks(true);
    return at_end() || byte() == cr;
  }
};

// ---- Files and the command line ---------------------------------------------

// The files of the test's directory: name to bytes.
using Directory = std::map<std::string, std::string>;

inline char fold_case(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
inline char upper_case(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

inline bool same_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (fold_case(a[i]) != fold_case(b[i])) return false;
  }
  return true;
}

// The entry a name finds: its exact spelling, otherwise the first entry in byte
// order whose name equals it regardless of ASCII case; nothing when none does.
inline std::optional<std::string> find_entry(const Directory& directory, std::string_view name) {
  if (directory.count(std::string(name)) != 0) return std::string(name);
  for (const auto& entry : directory) {
    if (same_ignoring_case(entry.first, name)) return entry.first;
  }
  return std::nullopt;
}

// Opens a result file as a run does and gives the name it writes to. An
// existing file is cut just before the first 0x1A among its last 128 bytes; a
// missing one is created under `name`, holding `header` as its first line when
// there is a header.
inline std::string open_result_file(Directory& directory, std::string_view name, std::string_view header) {
  if (const auto found = find_entry(directory, name)) {
    std::string& bytes = directory[*found];
    const std::size_t tail = bytes.size() > 128 ? bytes.size() - 128 : 0;
    const std::size_t mark = bytes.find(static_cast<char>(end_mark), tail);
    if (mark != std::string::npos) bytes.resize(mark);
    return *found;
  }
  directory[std::string(name)] = header.empty() ? std::string() : std::string(header) + "\r\n";
  return std::string(name);
}

// The test number: the first byte of the second word of the arguments, the
// words being split at bytes 0x00 to 0x20 across all arguments; nothing when
// there is no second word or it does not start with a digit.
inline std::optional<int> test_number(const std::vector<std::string>& arguments) {
  std::string line;
  for (const std::string& argument : arguments) line += argument + " ";
  std::vector<std::string> words;
  std::string word;
  for (const char c : line) {
    if (static_cast<unsigned char>(c) > 0x20) {
      word += c;
    } else if (!word.empty()) {
      words.push_back(word);
      word.clear();
    }
  }
  if (words.size() < 2) return std::nullopt;
  const char first = words[1][0];
  if (first < '0' || first > '9') return std::nullopt;
  return first - '0';
}

}  // namespace model
