#pragma once

#include <string>
#include <string_view>

// The names under which a checker finds the files of a test in its working
// folder, and the header of the score sheet it creates.
struct CheckerNames {
  std::string_view program;
  std::string_view input;  // empty: the checker reads no input file
  std::string_view reference;
  std::string_view output;
  std::string_view score_sheet_header;
};

// The entry for `program` (tavik, zarpa, olmo or vilmak), or nullptr.
const CheckerNames* find_checker(std::string_view program);

// The checkers' names, comma-separated, for a reason that names a wrong one.
std::string known_checkers();
