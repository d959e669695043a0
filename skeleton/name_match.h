#pragma once

#include <string>
#include <string_view>

// File names match regardless of ASCII case: the exact spelling when an entry
// of that name exists, otherwise the entry of the same directory whose name
// equals it regardless of case (the first in byte order when there are
// several), otherwise the name as given.
std::string resolve_name(std::string_view name);
