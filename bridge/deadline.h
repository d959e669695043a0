#pragma once

#include <chrono>

// The moment by which every checker run of one bridge run must be over.
struct Deadline {
  std::chrono::steady_clock::time_point at;

  static Deadline after_seconds(int seconds) {
    return {std::chrono::steady_clock::now() + std::chrono::seconds(seconds)};
  }
  bool passed() const { return std::chrono::steady_clock::now() >= at; }
};
