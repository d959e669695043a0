#pragma once

#include <string>

#include "command_line.h"

// The path of the checker program `name`: in the request's --checker-dir, or
// else in the folder of the bridge's own executable, where the installation
// puts the four beside it. Returns why it is not there, or "" with `path` set.
std::string locate_checker(const BridgeRequest& request, const char* own_path, std::string& path);
