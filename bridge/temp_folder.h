#pragma once

#include <string>

// A fresh private folder (mode 0700) under $TMPDIR, or /tmp when it is unset;
// `path` receives its name. Returns why it could not be made, or "".
std::string make_private_folder(std::string& path);

// Removes `path` and everything under it, without following symbolic links.
void remove_tree(const std::string& path);
