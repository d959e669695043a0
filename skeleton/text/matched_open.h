#pragma once

#include <string_view>

// Opens `name`, matched regardless of case (name_match.h), with `flags` and
// close-on-exec: the descriptor, or -1 with the status set. A missing name in
// a directory that cannot be listed fails too, `folder_not_listed`: another
// spelling of it may be there.
struct MatchedOpen {
  int descriptor;
  bool folder_not_listed;
};
MatchedOpen open_matching(std::string_view name, int flags);
