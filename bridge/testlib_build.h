#pragma once

// The choices a judge makes when it compiles the testlib form, as macros on
// its compiler's command line:
// - EJUDGE (ejudge defines it for every checker it builds): the exit codes
//   ejudge reads, and a fourth and fifth word taken and ignored, as testlib
//   does there;
// - POINTS_SCALE, what full marks are worth in a partial verdict's `points`
//   line: 10, the default, absolute points of the checker's 10 (DMOJ,
//   ejudge); 100, a percentage (LibreOJ, Hydro); 1, a fraction (Hydro).

#ifdef EJUDGE
constexpr bool built_for_ejudge = true;
#else
constexpr bool built_for_ejudge = false;
#endif

#ifndef POINTS_SCALE
#define POINTS_SCALE 10
#endif
constexpr int points_scale = POINTS_SCALE;
static_assert(points_scale == 10 || points_scale == 100 || points_scale == 1,
              "POINTS_SCALE must be 10 (absolute points), 100 (a percentage) or 1 (a fraction)");
