#include "vilmak.h"

#include "reading/reading.h"

const CheckerConfig vilmak_config = {
    "Problema VilmaK",  // score_sheet_header
    "Vilmak.ok",  // reference_name
    "vilmak.out",  // output_name
    "Fisier de iesire absent",  // absence_message
};

void check_vilmak(TestRun& run) {
  if (seek_eof(run.output)) report_verdict(run, 0, "Fisier existent dar GOL");
  // Not guarded: a token that is not a number surfaces in report_verdict.
  const int32_t expected_count = read_int(run.reference);
  const int32_t candidate_count = read_int(run.output);
  if (candidate_count != expected_count) report_verdict(run, 0, "Valoare gresita pentru numar de dreptunghiuri");
  report_verdict(run, full_mark, "OK!");
}

void enter_vilmak(TestRun& run) {
  open_output(run, vilmak_config);
  check_vilmak(run);
}
