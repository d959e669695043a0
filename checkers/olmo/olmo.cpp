#include "olmo.h"

#include "reading/equal_lines.h"
#include "run/guarded.h"

namespace {

constexpr TextView penalty_note = "Caracter X sau O";

// The bytes that cost a point each: upper-case X and O, compared as x and o.
constexpr equal_lines::FoldedLetters penalty_letters = {'X', 'O'};

bool is_penalty_byte(unsigned char c) { return c == penalty_letters.first || c == penalty_letters.second; }

// Turns each upper-case X and O into lower case; returns how many there were.
// No branch per byte, so that the compiler does a whole line in vector steps.
int lower_x_and_o(ShortText& line) {
  constexpr char case_bit = 'a' - 'A';
  char* bytes = line.data();
  const std::size_t length = line.size();
  int count = 0;
  for (std::size_t i = 0; i < length; ++i) {
    const bool upper = is_penalty_byte(static_cast<unsigned char>(bytes[i]));
    count += upper;
    bytes[i] = static_cast<char>(bytes[i] | (upper ? case_bit : 0));
  }
  return count;
}

// Letters cost points only while there are points to take: at 0 the
// penalty has saturated, and a letter more changes nothing.
equal_lines::LetterCount letter_count(const TestRun& run) {
  return run.score > 0 ? equal_lines::LetterCount::counted : equal_lines::LetterCount::saturated;
}

// Takes the penalty from the score, never below 0: a count of any size
// leaves the score at 0 from 10 on.
void take_points(TestRun& run, std::size_t count) {
  if (run.score <= 0 || count >= static_cast<std::size_t>(run.score)) {
    run.score = 0;
    return;
  }
  run.score = static_cast<int16_t>(run.score - static_cast<int>(count));
}

}  // namespace

const CheckerConfig olmo_config = {
    "Problema OLMO",  // score_sheet_header
    "olmo.ok",  // reference_name
    "olmo.out",  // output_name
    "Fisier de iesire absent",  // absence_message
};

Verdict check_olmo(TestRun& run) {
  bool penalised = false;
  while (!guarded_seek_eof(run, run.output) && !guarded_seek_eof(run, run.reference)) {
    ShortText candidate_line = guarded_take_line(run, run.output);
    const int penalties = lower_x_and_o(candidate_line);
    if (penalties > 0) {
      take_points(run, static_cast<std::size_t>(penalties));
      penalised = true;
    }
    const ShortText reference_line = guarded_take_line(run, run.reference);
    if (candidate_line.view() != reference_line.view()) return Verdict(0, "Mesaj decodificat eronat");
    // Lines alike in both files once X and O are lowered match, and cost
    // what they would cost read one by one.
    const std::size_t passed_penalties =
        skip_equal_lines(run.output, run.reference, penalty_letters, letter_count(run));
    if (passed_penalties > 0) {
      take_points(run, passed_penalties);
      penalised = true;
    }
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
