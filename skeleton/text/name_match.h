#pragma once

#include <cstddef>
#include "system/text_view.h"

// File names match regardless of ASCII case: the exact spelling when an entry
// of that name exists, otherwise the entry of the same directory whose name
// equals it regardless of case (the first in byte order when there are
// several), otherwise the name as given.

constexpr std::size_t max_path_length = 255;

struct FoundName {
  char path[max_path_length + 1];  // NUL-terminated; empty for a name too long to hold
  // The host's error number when the exact name is missing and the directory
  // cannot be listed (for want of memory, too): no other spelling can then be
  // ruled out, and `path` is the name as given. ENAMETOOLONG for a name longer
  // than max_path_length. 0 otherwise.
  int listing_error;
};

FoundName resolve_name(TextView name);

// Opens `name`, matched regardless of case (name_match.h), with `flags` and
// close-on-exec: the descriptor, or -1 with the status set. A missing name in
// a directory that cannot be listed fails too, `folder_not_listed`: another
// spelling of it may be there.
struct MatchedOpen {
  int descriptor;
  bool folder_not_listed;
};
MatchedOpen open_matching(TextView name, int flags);
