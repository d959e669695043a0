// The decoded-message checker's run, from its table of tests.

#include <algorithm>
#include <string>

#include "run_model.h"

namespace model {
namespace {

constexpr CheckerNames names = {
    .score_sheet_header = "Problema OLMO",
    .reference = "olmo.ok",
    .output = "olmo.out",
    .absence_message = "Fisier de iesire absent",
};

// The next line of a file, its first 255 bytes, and past its line end.
std::string take_line(ModelFile& file) {
  std::string line = file.read_line(255);
  file.skip_line();
  return line;
}

// Lowers each upper-case X and O of the line; gives how many there were.
int lower_x_and_o(std::string& line) {
  int count = 0;
  for (char& c : line) {
    if (c == 'X') c = 'x';
    else if (c == 'O') c = 'o';
    else continue;
    ++count;
  }
  return count;
}

// Right apart from the case of its X and O, which cost a point each.
std::string answer_key(std::string_view output) {
  std::string key(output);
  lower_x_and_o(key);
  return key;
}

Ending run_olmo(ModelRun& run) {
  if (const auto end = start_run(run, names)) return *end;
  if (const auto end = open_output(run, names)) return *end;
  int penalties = 0;
  while (!run.output.seek_eof() && !run.reference.seek_eof()) {
    std::string candidate_line = take_line(run.output);
    penalties += lower_x_and_o(candidate_line);
    if (candidate_line != take_line(run.reference)) return verdict(0, "Mesaj decodificat eronat");
  }
  if (!run.output.seek_eof()) return verdict(0, "Fisier de iesire prea lung");
  if (!run.reference.seek_eof()) return verdict(0, "Fisier de iesire prea scurt");
  // Ten penalties bring the points to 0, and more keep them there.
  if (penalties > 0) return verdict(std::max(0, 10 - penalties), "Caracter X sau O");
  return verdict(10, "OK!");
}

}  // namespace
}  // namespace model

const CheckerModel checker_model = {model::names, model::run_olmo, model::answer_key};
