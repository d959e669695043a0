// The rectangle-count checker's run, from its table of tests.

#include <cstdint>

#include "run_model.h"

namespace model {
namespace {

constexpr CheckerNames names = {
    .score_sheet_header = "Problema VilmaK",
    .reference = "Vilmak.ok",
    .output = "vilmak.out",
    .absence_message = "Fisier de iesire absent",
};

// Not guarded: a token that is not a number is found at the verdict.
Ending run_vilmak(ModelRun& run) {
  if (const auto end = start_run(run, names)) return *end;
  if (const auto end = open_output(run, names)) return *end;
  if (run.output.seek_eof()) return verdict(0, "Fisier existent dar GOL");
  const int32_t expected_count = run.reference.read_int();
  const int32_t candidate_count = run.output.read_int();
  if (candidate_count != expected_count) return verdict(0, "Valoare gresita pentru numar de dreptunghiuri");
  return verdict(10, "OK!");
}

}  // namespace
}  // namespace model

const CheckerModel checker_model = {model::names, model::run_vilmak, model::same_bytes};
