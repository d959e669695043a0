#include "olmo.h"

#include "reading/equal_lines.h"
#include "run/guarded.h"

namespace {

constexpr std::string_view penalty_note = "Caracter X sau O";

// The bytes that cost a point each: upper-case X and O.
struct PenaltyByte {
  static constexpr bool test(unsigned char c) { return c == 'X' || c == 'O'; }
};

// Turns each upper-case X and O into lower case; returns how many there were.
// No branch per byte, so that the compiler does a whole line in vector steps.
int lower_x_and_o(ShortText& line) {
  constexpr char case_bit = 'a' - 'A';
  char* bytes = line.data();
  const std::size_t length = line.size();
  int count = 0;
  for (std::size_t i = 0; i < length; ++i) {
    const bool upper = PenaltyByte::test(static_cast<unsigned char>(bytes[i]));
    count += upper;
    bytes[i] = static_cast<char>(bytes[i] | (upper ? case_bit : 0));
  }
  return count;
}

// Takes the penalty from the score, never below 0.
void take_points(TestRun& run, int count) {
  run.score = static_cast<int16_t>(run.score > count ? run.score - count : 0);
}

}  // namespace

const CheckerConfig olmo_config = {
    .score_sheet_header = "Problema OLMO",
    .reference_name = "olmo.ok",
    .output_name = "olmo.out",
    .absence_message = "Fisier de iesire absent",
};

Verdict check_olmo(TestRun& run) {
  bool penalised = false;
  while (!guarded_seek_eof(run, run.output) && !guarded_seek_eof(run, run.reference)) {
    ShortText candidate_line = guarded_take_line(run, run.output);
    const int penalties = lower_x_and_o(candidate_line);
    if (penalties > 0) {
      take_points(run, penalties);
      penalised = true;
    }
    const ShortText reference_line = guarded_take_line(run, run.reference);
    if (candidate_line.view() != reference_line.view()) return Verdict(0, "Mesaj decodificat eronat");
    // Lines alike in both files and free of X and O match as they stand.
    skip_equal_lines<PenaltyByte>(run.output, run.reference);
  }
  if (!guarded_seek_eof(run, run.output)) return Verdict(0, "Fisier de iesire prea lung");
  if (!guarded_seek_eof(run, run.reference)) return Verdict(0, "Fisier de iesire prea scurt");
  if (penalised) return Verdict(static_cast<uint8_t>(run.score), penalty_note);
  return Verdict(full_mark, "OK!");
}

Verdict enter_olmo(TestRun& run) {
  if (!open_output(run, olmo_config)) return absence_verdict(olmo_config);
  return check_olmo(run);
}
