#include "vilmak.h"

#include "reading/reading.h"

const CheckerConfig vilmak_config = {
    "Problema VilmaK",  // score_sheet_header
    "Vilmak.ok",  // reference_name
    "vilmak.out",  // output_name
    "Fisier de iesire absent",  // absence_message
};

Verdict check_vilmak(TestRun& run) {
  if (seek_eof(run.output)) return Verdict(0, "Fisier existent dar GOL");
  // Not guarded: a token that is not a number surfaces at the verdict's step.
  const int32_t expected_count = read_int(run.reference);
  const int32_t candidate_count = read_int(run.output);
  if (candidate_count != expected_count) return Verdict(0, "Valoare gresita pentru numar de dreptunghiuri");
  return Verdict(full_mark, "OK!");
}

Verdict enter_vilmak(TestRun& run) {
  if (!open_output(run, vilmak_config)) return absence_verdict(vilmak_config);
  return check_vilmak(run);
}
