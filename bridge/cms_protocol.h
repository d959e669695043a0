#pragma once

#include "judge_protocol.h"

// The CMS checker protocol:
//   input correct_output user_output [batch|outputonly] [partial] [raw]
// The score from 0.0 to 1.0 (points / 10) on the first line of standard
// output, the message on the first line of standard error, exit 0. A judge
// error exits 1 (3 a call refused) with its reason on one line of standard
// error and nothing on standard output. The message is written first and the
// score after it, so that a message that cannot be written (standard error
// full, its reader gone, or closed when the program started) leaves standard
// output empty: a judge error.
constexpr int cms_judge_error = 1;

extern const JudgeProtocol cms_protocol;
