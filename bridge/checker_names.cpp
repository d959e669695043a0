#include "checker_names.h"

namespace {

constexpr CheckerNames checkers[] = {
    {"tavik", "Tavik.in", "Tavik.ok", "tavik.out", "Problema Tavik"},
    {"zarpa", "Zarpa.in", "Zarpa.ok", "zarpa.out", "Problema Zarpa"},
    {"olmo", "", "olmo.ok", "olmo.out", "Problema OLMO"},
    {"vilmak", "", "Vilmak.ok", "vilmak.out", "Problema VilmaK"},
};

}  // namespace

const CheckerNames* find_checker(std::string_view program) {
  for (const CheckerNames& names : checkers) {
    if (names.program == program) return &names;
  }
  return nullptr;
}
