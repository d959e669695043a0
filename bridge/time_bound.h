#pragma once

#include <string>

#include "judge_request.h"

// Ends the run as a judge error once the request's time bound has passed,
// wherever it stands: a team output that never ends, a pipe whose writer
// neither writes nor closes, a report that an output nobody reads holds back.
// The bound holds whatever the caller left behind: SIGALRM is handled and
// unblocked here, since an ignored or blocked signal survives exec. The
// reasons are made ready now and put from a signal handler, which may neither
// allocate nor wait.
// `status` is the exit status at the bound: the protocol's judge error, or
// refusal_status when the call is refused; the reason goes to standard
// error, and to judgeerror.txt in `feedback_dir` unless that is empty.
void start_time_bound(const JudgeRequest& request, int status, const std::string& feedback_dir);

// The check has ended and its report begins: a bound that passes from now on
// says that the report was still being written.
void time_bound_reporting();

// A judge error's own reason is about to be written: a bound that passes from
// now on ends the run without a reason of its own, so that the first one stands.
void time_bound_reason_given();
