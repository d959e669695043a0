#pragma once

#include <cstddef>

#include "system/host.h"

// Taking back what this run wrote to a result file, so that a file later runs
// extend never keeps part of a line, or a line whose partner is missing.

// The last `count` bytes this run wrote through the descriptor to a disk
// file. Only this run's own bytes: a file that no longer ends where they ended
// (another writer appended, taking no lock) is left as it is. False when the
// bytes stay in a file that later runs extend: the caller reports it. What
// went to a character device is gone and cannot be asked back; that is no
// file left disagreeing, and counts as done.
bool take_back(int descriptor, std::size_t count);

// Writes every byte; a write the host stops part-way is taken back (101), or,
// when that cannot be done, reported as a file that disagrees with its
// partner (107). False with the status set on failure. (The screen, which is
// never cut, is written by screen.cpp.)
bool write_taking_back_a_cut(int descriptor, const unsigned char* data, std::size_t length);
