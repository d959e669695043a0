#pragma once

#include <string>

#include "grade.h"
#include "judge_protocol.h"
#include "judge_request.h"

// testlib's results, as the judges that call checkers written with testlib
// read them: the exit status, and one line on standard error that starts
// with the verdict's words (nothing comes before it):
//
// | grade                    | exit | EJUDGE | standard error            |
// |--------------------------|------|--------|---------------------------|
// | 10 points                | 0    | 0      | `ok MESSAGE`              |
// | 0 points                 | 1    | 5      | `wrong answer MESSAGE`    |
// | 1 to 9 points (olmo)     | 7    | 7      | `points N` (below)        |
// | the jury's or the call's | 3    | 6      | `FAIL REASON`             |
//
// N is on the build's scale (testlib_build.h). With absolute points the line
// is `points N` alone, the message on the next line: DMOJ reads only a line
// of exactly those two words. A percentage or a fraction gets testlib's own
// `points N MESSAGE`, which LibreOJ and Hydro read.
//
// A RESULT_FILE takes the message instead (for partial points `N MESSAGE`,
// as testlib's quitp writes it), or with -appes testlib's XML line; standard
// error then gets an empty line and "See file to check exit message".
// Nothing is ever written to standard output.
extern const JudgeProtocol testlib_protocol;

// The run cannot grade: the call, a jury's file or the host is at fault.
// Gives the exit status.
int report_testlib_failure(const JudgeRequest& request, const std::string& reason);

// The exit status of FAIL on the build's codes (3, or 6 for ejudge): the one
// failure a testlib judge does not take for the contestant's verdict.
int testlib_failure_status();

// testlib's call: INPUT OUTPUT ANSWER [RESULT_FILE [-appes]], the contestant's
// output second and the answer third. --testset NAME and --group NAME may
// stand anywhere and are taken out before the words are counted. Built for
// ejudge, a fourth and fifth word are taken and ignored (testlib_build.h).
ParsedRequest parse_testlib_command_line(const CheckerEntry& checker, int argc, char** argv);

// The usage text of --help.
std::string testlib_usage(TextView checker);
