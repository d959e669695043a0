#pragma once

#include <string>
#include "system/text_view.h"

#include "run/checker_run.h"
#include "judge_request.h"

// testlib's call: INPUT OUTPUT ANSWER [RESULT_FILE [-appes]], the contestant's
// output second and the answer third. --testset NAME and --group NAME may
// stand anywhere and are taken out before the words are counted. Built for
// ejudge, a fourth and fifth word are taken and ignored (testlib_build.h).
ParsedRequest parse_testlib_command_line(const CheckerEntry& checker, int argc, char** argv);

// The usage text of --help.
std::string testlib_usage(TextView checker);
