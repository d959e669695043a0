// The two forms of every block test, the portable one and the AVX2 one, on
// the same bytes: each blank scan, the line-stop scan and the pass over alike
// lines (counting its letters, and not) must give the same answer in both, and the answer a plain walk over
// the bytes gives. The bytes lie at every alignment (the first byte picks
// it), up to the exact end of their allocation, so that a read past the end
// is the sanitizer's finding.
//
// Input layout: one byte of choices (bits 0 to 4: the alignment; bit 5: a
// judge's line ends; bit 6: the reference the output as it stands, else its
// X and O lowered; bit 7: one byte of the reference changed, at the place the
// second byte picks), then the output.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz_support.h"
#include "reading/byte_class.h"
#include "reading/byte_scan.h"
#include "reading/equal_lines.h"

namespace {

constexpr equal_lines::FoldedLetters x_and_o = {'X', 'O'};

unsigned char lowered(unsigned char c) { return c == 'X' ? 'x' : c == 'O' ? 'o' : c; }

// Bytes placed `alignment` bytes into an allocation that ends with them.
class PlacedBytes {
 public:
  PlacedBytes(const unsigned char* bytes, std::size_t size, std::size_t alignment)
      : storage_(new unsigned char[alignment + size]), begin_(storage_ + alignment), size_(size) {
    for (std::size_t i = 0; i < size; ++i) begin_[i] = bytes[i];
  }
  ~PlacedBytes() { delete[] storage_; }
  PlacedBytes(const PlacedBytes&) = delete;
  PlacedBytes& operator=(const PlacedBytes&) = delete;

  unsigned char* begin() const { return begin_; }
  unsigned char* end() const { return begin_ + size_; }

 private:
  unsigned char* storage_;
  unsigned char* begin_;
  std::size_t size_;
};

const unsigned char* first_blank_stop(const unsigned char* p, const unsigned char* end, bool keep_cr, LineEnds ends) {
  while (p < end && !stops_blank_scan(*p, keep_cr, ends)) ++p;
  return p;
}

const unsigned char* first_line_stop(const unsigned char* p, const unsigned char* end, LineEnds ends) {
  while (p < end && !is_line_stop(*p, ends)) ++p;
  return p;
}

// The pass as its rules say it, line by line: within the whole blocks, before
// the first pair that differs once X and O are lowered or holds the end mark,
// each whole line whose X and O lie fewer than 255 bytes past the byte after
// the line end before it; once the letters cost nothing more, each whole
// line, none counted.
vector_blocks::PassedLines walk_alike_lines(const unsigned char* a, const unsigned char* b, std::size_t size,
                                            LineEnds ends, vector_blocks::LetterCount count) {
  std::size_t limit = size - size % equal_lines::block_size;
  for (std::size_t i = 0; i < limit; ++i) {
    if (lowered(a[i]) != b[i] || is_end_mark(a[i])) limit = i;
  }
  vector_blocks::PassedLines passed = {0, 0};
  std::size_t counted = 0;
  for (std::size_t i = 0; i < limit; ++i) {
    if ((a[i] == 'X' || a[i] == 'O') && count == vector_blocks::LetterCount::counted) {
      if (i - passed.bytes >= equal_lines::compared_line_length) return passed;
      ++counted;
    }
    if (is_line_end(a[i], ends)) {
      passed.bytes = i + 1;
      passed.folded = counted;
    }
  }
  return passed;
}

bool same(const vector_blocks::PassedLines& x, const vector_blocks::PassedLines& y) {
  return x.bytes == y.bytes && x.folded == y.folded;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const unsigned char choices = data[0];
  const unsigned char changed_place = data[1];
  const std::size_t alignment = choices & 31;
  const LineEnds ends = (choices & 32) != 0 ? LineEnds::cr_or_lf : LineEnds::cr;
  const unsigned char* output = data + 2;
  const std::size_t length = size - 2;

  std::vector<unsigned char> reference(output, output + length);
  if ((choices & 64) == 0) {
    for (unsigned char& c : reference) c = lowered(c);
  }
  if ((choices & 128) != 0 && length > 0) reference[changed_place % length] ^= 1;

  const PlacedBytes a(output, length, alignment);
  const PlacedBytes b(reference.data(), length, alignment);
  const bool avx2 = vector_blocks::avx2_chosen();

  for (const bool keep_cr : {false, true}) {
    const unsigned char* expected = first_blank_stop(a.begin(), a.end(), keep_cr, ends);
    require(skip_blank_bytes(a.begin(), a.end(), keep_cr, ends, false) == expected);
    require(skip_blank_bytes(a.begin(), a.end(), keep_cr, ends, avx2) == expected);
  }
  const unsigned char* line_stop = first_line_stop(a.begin(), a.end(), ends);
  require(find_line_stop(a.begin(), a.end(), ends, false) == line_stop);
  require(find_line_stop(a.begin(), a.end(), ends, avx2) == line_stop);

  for (const auto count : {vector_blocks::LetterCount::counted, vector_blocks::LetterCount::saturated}) {
    const vector_blocks::PassedLines walked = walk_alike_lines(a.begin(), b.begin(), length, ends, count);
    require(same(equal_lines::pass_alike_lines(a.begin(), b.begin(), length, x_and_o, ends, count, false), walked));
    require(same(equal_lines::pass_alike_lines(a.begin(), b.begin(), length, x_and_o, ends, count, avx2), walked));
  }
  return 0;
}
