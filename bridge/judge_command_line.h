#pragma once

#include <string>
#include "system/text_view.h"

#include "judge_request.h"

// The steps of the judge programs' command lines: judge-<name>'s
// (judge_name_command_line.h), a package validator's
// (package_command_line.h) and judge-bridge's (bridge_command_line.h).

// Reads the options that stand first (--time-bound=SECONDS, and with
// `bridge` --checker-dir=DIR); returns the index of the first other word.
int parse_options(int argc, char** argv, bool bridge, ParsedRequest& parsed);
// The three paths at `first`, then the flags of the request's protocol. An
// empty path or one that starts with '-' is refused; `bridge` as for
// parse_options.
void parse_paths(int argc, char** argv, int first, bool bridge, ParsedRequest& parsed);

// One form's line of a usage text, from the protocols' table: `program`, the
// options, `before_paths` (judge-bridge's protocol word and checker), the
// paths, every flag the form accepts, and how the team output is given.
std::string usage_line(Protocol protocol, TextView program, TextView before_paths);

// judge-<name> and a package's validator: reads the options, then refuses a
// call of fewer than three judge's words (`usage` is why) or whose words
// cannot name files, before the third word is looked at. Gives the index of
// the first judge's word, or -1 when the call is refused.
int judge_words_at(int argc, char** argv, const std::string& usage, ParsedRequest& parsed);

// What the judge's third word names: a folder (a feedback folder), another
// file, or nothing (`error` then says why).
enum class ThirdWord { folder, other, nothing };
ThirdWord third_word_kind(const char* path, int& error);
