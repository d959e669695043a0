#pragma once

#include <string>
#include "system/text_view.h"

#include "judge_request.h"

// judge-bridge's command line (bridge_command_line.h) shares these steps.
// Reads the options that stand first (--time-bound=SECONDS, and with
// `bridge` --checker-dir=DIR); returns the index of the first other word.
int parse_options(int argc, char** argv, bool bridge, ParsedRequest& parsed);
// The three paths at `first`, then the flags of the request's protocol. An
// empty path or one that starts with '-' is refused; `bridge` as for
// parse_options.
void parse_paths(int argc, char** argv, int first, bool bridge, ParsedRequest& parsed);
// Why a file word of the judge's cannot name the file of `role`, or "".
std::string file_word_failure(TextView word, TextView role, bool bridge);

// One form's line of a usage text, from the protocols' table: `program`, the
// options, `before_paths` (judge-bridge's protocol word and checker), the
// paths, every flag the form accepts, and how the team output is given.
std::string usage_line(Protocol protocol, TextView program, TextView before_paths);
