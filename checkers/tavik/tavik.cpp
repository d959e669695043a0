#include "tavik.h"

#include "run/guarded.h"

namespace {

constexpr TextView input_name = "Tavik.in";

// Two lines for the screen only, never for the result files.
void show_compared_values(int16_t candidate_length, int16_t expected_length, int16_t panels_given,
                          int16_t candidate_panels, int16_t minimal_panels) {
  write_str(screen(), "Lungime candidat: ");
  write_int(screen(), candidate_length);
  write_str(screen(), " Lungime corecta:");
  write_int(screen(), expected_length);
  write_line_end(screen());
  write_str(screen(), "Panouri date: ");
  write_int(screen(), panels_given);
  write_str(screen(), " Panouri candidat: ");
  write_int(screen(), candidate_panels);
  write_str(screen(), " Panouri sursa:");
  write_int(screen(), minimal_panels);
  write_line_end(screen());
}

}  // namespace

const CheckerConfig tavik_config = {
    "Problema Tavik",  // score_sheet_header
    "Tavik.ok",  // reference_name
    "tavik.out",  // output_name
    "Fisier de iesire absent:",  // absence_message
    input_name,  // input_name
};

// Guarded, so that broken test data ends in a run-time error report instead
// of a verdict against the contestant. The first number is not used.
TavikInput read_tavik_input(TestRun& run) {
  TavikInput input;
  open_input(run, input_name);
  guarded_read_int16(run, run.input);
  input.replace_count = guarded_read_int16(run, run.input);
  input.panels_given = guarded_read_int16(run, run.input);
  guarded_skip_line(run, run.input);
  close(run.input);
  check_io(run.error);
  return input;
}

Verdict check_tavik(TestRun& run, const TavikInput& input) {
  if (seek_eof(run.output)) return Verdict(0, "Fisier existent dar GOL:");
  // Not guarded: a token that is not a number surfaces at the verdict's step.
  const int16_t expected_length = read_int16(run.reference);
  const int16_t minimal_panels = read_int16(run.reference);
  const int16_t candidate_length = read_int16(run.output);
  const int16_t candidate_panels = read_int16(run.output);

  show_compared_values(candidate_length, expected_length, input.panels_given, candidate_panels, minimal_panels);

  if (expected_length != candidate_length)
    return Verdict(0, "Valoare gresita pentru minim acoperit de panouri:");
  if (candidate_panels > input.panels_given)
    return Verdict(0, "Valoare gresita pentru numar de panouri, mai mare decat posibilul:");
  if (candidate_panels < 0) return Verdict(0, "Valoare negativa pentru numarul de panouri:");
  if (candidate_panels < minimal_panels) return Verdict(0, "Valoare mai mica decat minimul posibil:");
  if (candidate_panels > input.replace_count)
    return Verdict(0, "Numar de panouri incorect fata de numar de tavik de inlocuit:");
  return Verdict(full_mark, "OK!");
}

Verdict enter_tavik(TestRun& run) {
  const TavikInput input = read_tavik_input(run);
  if (!open_output(run, tavik_config)) return absence_verdict(tavik_config);
  return check_tavik(run, input);
}
