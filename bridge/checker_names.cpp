#include "checker_names.h"

#include "olmo.h"
#include "tavik.h"
#include "vilmak.h"
#include "zarpa.h"

namespace {

// Taken from each checker's own constants, so that the bridge places the
// files where the checker looks for them.
CheckerNames names_of(std::string_view program, const CheckerConfig& config) {
  return {program, config.input_name, config.reference_name, config.output_name, config.score_sheet_header};
}

// The checkers' constants are constant-initialised, so they are set before this table is.
const CheckerNames checkers[] = {
    names_of("tavik", tavik_config),
    names_of("zarpa", zarpa_config),
    names_of("olmo", olmo_config),
    names_of("vilmak", vilmak_config),
};

}  // namespace

const CheckerNames* find_checker(std::string_view program) {
  for (const CheckerNames& names : checkers) {
    if (names.program == program) return &names;
  }
  return nullptr;
}

std::string known_checkers() {
  std::string list;
  for (const CheckerNames& names : checkers) list += (list.empty() ? "" : ", ") + std::string(names.program);
  return list;
}
