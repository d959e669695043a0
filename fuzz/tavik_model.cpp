// The panel-count checker's run, from its table of tests.

#include <cstdint>
#include <string>

#include "run_model.h"

namespace model {
namespace {

constexpr CheckerNames names = {
    .score_sheet_header = "Problema Tavik",
    .reference = "Tavik.ok",
    .output = "tavik.out",
    .absence_message = "Fisier de iesire absent:",
    .input = "Tavik.in",
};

struct Limits {
  int16_t replace_count;
  int16_t panels_given;
};

// Tavik.in, read during the start-up, before the output is looked at: a
// missing file or a bad token among its first three numbers ends the run.
Limits read_limits(ModelRun& run) {
  run.input.read_int16();
  const int16_t replace_count = run.input.read_int16();
  const int16_t panels_given = run.input.read_int16();
  run.input.skip_line();
  return {replace_count, panels_given};
}

void show(ModelRun& run, const char* label, int value) { run.screen += label + std::to_string(value); }

Ending run_tavik(ModelRun& run) {
  if (const auto end = start_run(run, names)) return *end;
  if (!open_file(run, run.input, names.input)) return run_error(2);
  const Limits limits = read_limits(run);
  if (run.status != 0) return run_error(run.status);
  if (const auto end = open_output(run, names)) return *end;

  // Not guarded: a token that is not a number is found at the verdict.
  if (run.output.seek_eof()) return verdict(0, "Fisier existent dar GOL:");
  const int16_t expected_length = run.reference.read_int16();
  const int16_t minimal_panels = run.reference.read_int16();
  const int16_t candidate_length = run.output.read_int16();
  const int16_t candidate_panels = run.output.read_int16();

  // Screen only, and not written while a failure is pending.
  if (run.status == 0) {
    show(run, "Lungime candidat: ", candidate_length);
    show(run, " Lungime corecta:", expected_length);
    run.screen += "\r\n";
    show(run, "Panouri date: ", limits.panels_given);
    show(run, " Panouri candidat: ", candidate_panels);
    show(run, " Panouri sursa:", minimal_panels);
    run.screen += "\r\n";
  }

  if (expected_length != candidate_length) return verdict(0, "Valoare gresita pentru minim acoperit de panouri:");
  if (candidate_panels > limits.panels_given)
    return verdict(0, "Valoare gresita pentru numar de panouri, mai mare decat posibilul:");
  if (candidate_panels < 0) return verdict(0, "Valoare negativa pentru numarul de panouri:");
  if (candidate_panels < minimal_panels) return verdict(0, "Valoare mai mica decat minimul posibil:");
  if (candidate_panels > limits.replace_count)
    return verdict(0, "Numar de panouri incorect fata de numar de tavik de inlocuit:");
  return verdict(10, "OK!");
}

}  // namespace
}  // namespace model

const CheckerModel checker_model = {model::names, model::run_tavik, model::same_bytes};
