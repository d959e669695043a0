#pragma once

#include "judge_request.h"

// Ends the run as a judge error once the request's time bound has passed,
// wherever it stands: a team output that never ends, a pipe whose writer
// neither writes nor closes. The reason is made ready now and put from a
// signal handler, which may neither allocate nor wait.
void start_time_bound(const JudgeRequest& request);
