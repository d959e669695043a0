// The least that any check of these files can cost, for the benchmark to set
// beside `cat` and the programs: it reads its files in turn, 128 KiB at a time
// into page-aligned buffers as the programs do, and loads every byte once (the
// OR of them all, so that the compiler keeps the loads), with AVX2 where the
// CPU has it. It tests nothing and prints nothing; it exits 0 once the files
// are read, 1 when one cannot be opened or read.
//   read_floor FILE [FILE]
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define READ_FLOOR_AVX2 1
#endif

namespace {

constexpr std::size_t buffer_size = 128 * 1024;
constexpr int most_files = 2;

alignas(4096) unsigned char buffers[most_files][buffer_size];

// Where the OR goes, so that the compiler keeps the loads.
volatile std::uint64_t kept;

// The OR of the bytes, eight at a time, in four running results.
std::uint64_t or_of_words(const unsigned char* p, std::size_t size) {
  std::uint64_t first = 0, second = 0, third = 0, fourth = 0;
  std::size_t at = 0;
  const auto word = [&](std::size_t place) {
    std::uint64_t bytes;
    std::memcpy(&bytes, p + place, sizeof bytes);
    return bytes;
  };
  for (; size - at >= 32; at += 32) {
    first |= word(at);
    second |= word(at + 8);
    third |= word(at + 16);
    fourth |= word(at + 24);
  }
  std::uint64_t all = first | second | third | fourth;
  for (; at < size; ++at) all |= p[at];
  return all;
}

#ifdef READ_FLOOR_AVX2
[[gnu::target("avx2")]] inline __m256i vector_at(const unsigned char* p) {
  return _mm256_load_si256(reinterpret_cast<const __m256i*>(p));
}

// The same, 128 bytes a step in four running results.
[[gnu::target("avx2")]] std::uint64_t or_of_vectors(const unsigned char* p, std::size_t size) {
  __m256i first = _mm256_setzero_si256(), second = first, third = first, fourth = first;
  std::size_t at = 0;
  for (; size - at >= 128; at += 128) {
    first = _mm256_or_si256(first, vector_at(p + at));
    second = _mm256_or_si256(second, vector_at(p + at + 32));
    third = _mm256_or_si256(third, vector_at(p + at + 64));
    fourth = _mm256_or_si256(fourth, vector_at(p + at + 96));
  }
  const __m256i all = _mm256_or_si256(_mm256_or_si256(first, second), _mm256_or_si256(third, fourth));
  return static_cast<std::uint32_t>(_mm256_movemask_epi8(all)) | or_of_words(p + at, size - at);
}
#endif

std::uint64_t or_of(const unsigned char* p, std::size_t size, bool avx2) {
#ifdef READ_FLOOR_AVX2
  if (avx2) return or_of_vectors(p, size);
#else
  (void)avx2;
#endif
  return or_of_words(p, size);
}

}  // namespace

int main(int argc, char** argv) {
  const int files = argc - 1;
  if (files < 1 || files > most_files) {
    std::fprintf(stderr, "usage: read_floor FILE [FILE]\n");
    return 1;
  }
#ifdef READ_FLOOR_AVX2
  const bool avx2 = __builtin_cpu_supports("avx2");
#else
  const bool avx2 = false;
#endif
  int descriptors[most_files];
  for (int i = 0; i < files; ++i) {
    descriptors[i] = open(argv[i + 1], O_RDONLY);
    if (descriptors[i] < 0) {
      std::perror(argv[i + 1]);
      return 1;
    }
  }
  std::uint64_t seen = 0;
  for (bool more = true; more;) {
    more = false;
    for (int i = 0; i < files; ++i) {
      const ssize_t got = read(descriptors[i], buffers[i], buffer_size);
      if (got < 0) {
        std::perror(argv[i + 1]);
        return 1;
      }
      if (got == 0) continue;
      more = true;
      seen |= or_of(buffers[i], static_cast<std::size_t>(got), avx2);
    }
  }
  kept = seen;
  return 0;
}
