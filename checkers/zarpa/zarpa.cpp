#include "zarpa.h"

#include <array>

#include "text/short_text.h"
#include "run/guarded.h"
#include "status/io_status.h"
#include "run/run_end.h"

namespace {

constexpr int max_size = 50;

// Indexed from 1; only the declared rows and columns are filled.
using Matrix = std::array<std::array<int16_t, max_size + 1>, max_size + 1>;

struct Walk {
  bool all_equal = true;
  int row = 0;     // lines compared, or the line of the first differing value
  int column = 0;  // values on the last line compared, or the differing one's place
};

// A value with no cell in the declared matrix differs.
bool matches(const Matrix& expected, int row_count, int column_count, int row, int column, int16_t value) {
  if (row > row_count || column > column_count) return false;
  return expected[row][column] == value;
}

Walk compare_output(TestRun& run, TextFile& output, const Matrix& expected, int row_count, int column_count) {
  Walk walk;
  walk.row = 1;
  while (!guarded_seek_eof(run, output) && walk.all_equal) {
    walk.column = 0;
    while (!guarded_seek_eoln(run, output) && walk.all_equal) {
      const int16_t value = guarded_read_int16(run, output);
      ++walk.column;
      walk.all_equal = matches(expected, row_count, column_count, walk.row, walk.column, value);
    }
    ++walk.row;
  }
  --walk.row;
  return walk;
}

}  // namespace

const CheckerConfig zarpa_config = {
    "Problema Zarpa",  // score_sheet_header
    "Zarpa.ok",  // reference_name
    "zarpa.out",  // output_name
    "Fisier de iesire absent",  // absence_message
    "Zarpa.in",  // input_name
};

Verdict check_zarpa(TestRun& run) {
  open_input(run, zarpa_config.input_name);
  const int16_t column_count = guarded_read_int16(run, run.input);
  const int16_t row_count = guarded_read_int16(run, run.input);
  guarded_skip_line(run, run.input);
  if (column_count > max_size || row_count > max_size) return run_error(run.error, code_size_out_of_range);

  Matrix expected{};
  for (int row = 1; row <= row_count; ++row) {
    for (int column = 1; column <= column_count; ++column) expected[row][column] = guarded_read_int16(run, run.reference);
  }

  const Walk walk = compare_output(run, run.output, expected, row_count, column_count);
  if (!walk.all_equal) {
    ShortText message;
    message.append("Valoare incorecta pe linia ");
    append_decimal(message, walk.row, 4);
    message.append(" coloana ");
    append_decimal(message, walk.column, 4);
    message.append(" : ");
    return Verdict(0, message.view());
  }
  if (walk.row != row_count) return Verdict(0, "Numar de linii incorecte pentru matrice:");
  // With no line compared there is no last line whose count could differ.
  if (walk.row > 0 && walk.column != column_count) return Verdict(0, "Numar de coloane incorecte pentru matrice:");
  if (!guarded_seek_eof(run, run.reference)) return Verdict(0, "Fisier de iesire prea scurt: ");
  return Verdict(full_mark, "OK!");
}

Verdict enter_zarpa(TestRun& run) {
  if (!open_output(run, zarpa_config)) return absence_verdict(zarpa_config);
  return check_zarpa(run);
}
