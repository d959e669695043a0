#include "olmo.h"

#include <string>

#include "guarded.h"

namespace {

constexpr std::string_view penalty_note = "Caracter X sau O";

// Turns each upper-case X and O into lower case; returns how many there were.
int lower_x_and_o(std::string& line) {
  int count = 0;
  for (char& c : line) {
    if (c != 'X' && c != 'O') continue;
    c = static_cast<char>(c + ('a' - 'A'));
    ++count;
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

void check_olmo(TestRun& run) {
  bool penalised = false;
  while (!guarded_seek_eof(run.output) && !guarded_seek_eof(run.reference)) {
    std::string candidate_line = guarded_take_line(run.output);
    const int penalties = lower_x_and_o(candidate_line);
    if (penalties > 0) {
      take_points(run, penalties);
      penalised = true;
    }
    const std::string reference_line = guarded_take_line(run.reference);
    if (candidate_line != reference_line) report_verdict(run, 0, "Mesaj decodificat eronat");
  }
  if (!guarded_seek_eof(run.output)) report_verdict(run, 0, "Fisier de iesire prea lung");
  if (!guarded_seek_eof(run.reference)) report_verdict(run, 0, "Fisier de iesire prea scurt");
  if (penalised) report_verdict(run, static_cast<uint8_t>(run.score), penalty_note);
  report_verdict(run, 10, "OK!");
}
