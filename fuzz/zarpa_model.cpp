// The matrix checker's run, from its table of tests.

#include <cstdint>
#include <string>
#include <vector>

#include "run_model.h"

namespace model {
namespace {

constexpr CheckerNames names = {
    .score_sheet_header = "Problema Zarpa",
    .reference = "Zarpa.ok",
    .output = "zarpa.out",
    .absence_message = "Fisier de iesire absent",
    .input = "Zarpa.in",
};

constexpr int max_size = 50;

// The expected values in row order; a value outside the declared matrix
// differs whatever it is.
struct Matrix {
  int column_count = 0;
  int row_count = 0;
  std::vector<int16_t> values;

  bool holds(int row, int column, int16_t value) const {
    if (row > row_count || column > column_count) return false;
    return values[static_cast<std::size_t>((row - 1) * column_count + column - 1)] == value;
  }
};

std::string first_4_characters(int n) { return std::to_string(n).substr(0, 4); }

Ending run_zarpa(ModelRun& run) {
  if (const auto end = start_run(run, names)) return *end;
  if (const auto end = open_output(run, names)) return *end;

  // Zarpa.in, opened only once the output was found.
  if (!open_file(run, run.input, names.input)) return run_error(2);
  Matrix expected;
  expected.column_count = run.input.read_int16();
  expected.row_count = run.input.read_int16();
  run.input.skip_line();
  if (run.status != 0) return run_error(run.status);
  if (expected.column_count > max_size || expected.row_count > max_size) return run_error(201);

  if (expected.column_count > 0 && expected.row_count > 0) {
    for (int i = 0; i < expected.column_count * expected.row_count; ++i) {
      expected.values.push_back(run.reference.read_int16());
      if (run.status != 0) return run_error(run.status);
    }
  }

  // Line by line and value by value, up to the first value that differs.
  bool all_equal = true;
  int row = 1;
  int column = 0;
  while (!run.output.seek_eof() && all_equal) {
    column = 0;
    while (!run.output.seek_eoln() && all_equal) {
      const int16_t value = run.output.read_int16();
      if (run.status != 0) return run_error(run.status);
      ++column;
      all_equal = expected.holds(row, column, value);
    }
    ++row;
  }
  --row;

  if (!all_equal) {
    return verdict(0, "Valoare incorecta pe linia " + first_4_characters(row) + " coloana " +
                          first_4_characters(column) + " : ");
  }
  if (row != expected.row_count) return verdict(0, "Numar de linii incorecte pentru matrice:");
  // With no line compared there is no last line whose count could differ.
  if (row > 0 && column != expected.column_count) return verdict(0, "Numar de coloane incorecte pentru matrice:");
  if (!run.reference.seek_eof()) return verdict(0, "Fisier de iesire prea scurt: ");
  return verdict(10, "OK!");
}

}  // namespace
}  // namespace model

const CheckerModel checker_model = {model::names, model::run_zarpa, model::same_bytes};
