#pragma once

// TextView: bytes held elsewhere, seen without copying. It is std::string_view
// wherever the language has one (C++17 on, the programs' own build among
// them). A judge may compile the single sources as C++14, which has none:
// there it is the small class below, with the members of std::string_view
// that this code uses and the same meaning for each, except that substr
// never throws: a start past the end gives an empty view.

#if __cplusplus >= 201703L

#include <string_view>

using TextView = std::string_view;

#else

#include <cstddef>
#include <string>

class TextView {
 public:
  static constexpr std::size_t npos = static_cast<std::size_t>(-1);

  constexpr TextView() : data_(""), size_(0) {}
  constexpr TextView(const char* text) : data_(text), size_(length_of(text)) {}
  constexpr TextView(const char* data, std::size_t size) : data_(data), size_(size) {}
  TextView(const std::string& text) : data_(text.data()), size_(text.size()) {}
  // As std::string_view: a copy is asked for by name, std::string(view).
  explicit operator std::string() const { return std::string(data_, size_); }

  constexpr const char* data() const { return data_; }
  constexpr std::size_t size() const { return size_; }
  constexpr bool empty() const { return size_ == 0; }
  constexpr const char* begin() const { return data_; }
  constexpr const char* end() const { return data_ + size_; }
  constexpr char operator[](std::size_t at) const { return data_[at]; }
  constexpr char front() const { return data_[0]; }
  constexpr char back() const { return data_[size_ - 1]; }

  constexpr void remove_prefix(std::size_t count) {
    data_ += count;
    size_ -= count;
  }

  constexpr TextView substr(std::size_t start, std::size_t count = npos) const {
    if (start > size_) start = size_;
    const std::size_t left = size_ - start;
    return TextView(data_ + start, count < left ? count : left);
  }

  constexpr std::size_t find(char c, std::size_t from = 0) const {
    for (std::size_t at = from; at < size_; ++at) {
      if (data_[at] == c) return at;
    }
    return npos;
  }

  constexpr std::size_t rfind(char c, std::size_t from = npos) const {
    if (size_ == 0) return npos;
    std::size_t at = from < size_ ? from : size_ - 1;
    for (;; --at) {
      if (data_[at] == c) return at;
      if (at == 0) return npos;
    }
  }

  constexpr std::size_t find_last_of(char c, std::size_t from = npos) const { return rfind(c, from); }

  // Below 0, 0 or above 0 as the bytes, taken as unsigned, order the two.
  constexpr int compare(TextView other) const {
    const std::size_t common = size_ < other.size_ ? size_ : other.size_;
    for (std::size_t at = 0; at < common; ++at) {
      const auto mine = static_cast<unsigned char>(data_[at]);
      const auto theirs = static_cast<unsigned char>(other.data_[at]);
      if (mine != theirs) return mine < theirs ? -1 : 1;
    }
    return size_ == other.size_ ? 0 : (size_ < other.size_ ? -1 : 1);
  }

  friend constexpr bool operator==(TextView a, TextView b) { return a.compare(b) == 0; }
  friend constexpr bool operator!=(TextView a, TextView b) { return a.compare(b) != 0; }
  friend constexpr bool operator<(TextView a, TextView b) { return a.compare(b) < 0; }
  friend constexpr bool operator>(TextView a, TextView b) { return a.compare(b) > 0; }
  friend constexpr bool operator<=(TextView a, TextView b) { return a.compare(b) <= 0; }
  friend constexpr bool operator>=(TextView a, TextView b) { return a.compare(b) >= 0; }

 private:
  // GCC's and clang's own strlen, which their optimisers see through: the
  // length of a literal is then known where the view is used, as it is for
  // std::string_view.
  static constexpr std::size_t length_of(const char* text) {
#if defined(__GNUC__)
    return __builtin_strlen(text);
#else
    std::size_t length = 0;
    while (text[length] != '\0') ++length;
    return length;
#endif
  }

  const char* data_;
  std::size_t size_;
};

#endif
