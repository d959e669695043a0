#pragma once

#include <string>
#include <string_view>

// File names match regardless of ASCII case: the exact spelling when an entry
// of that name exists, otherwise the entry of the same directory whose name
// equals it regardless of case (the first in byte order when there are
// several), otherwise the name as given.
struct NameMatch {
  std::string path;
  // The host's error number when the exact name is missing and the directory
  // cannot be listed: no other spelling can then be ruled out. 0 otherwise.
  int listing_error = 0;
};
NameMatch match_name(std::string_view name);

// The path alone; a directory that cannot be listed gives the name as given.
std::string resolve_name(std::string_view name);
