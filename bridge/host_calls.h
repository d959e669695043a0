#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>

// Plain host calls as the bridge makes them, and the reasons it gives when
// they fail.

// `what`, then ": " and the host's words for `error` (by default errno).
std::string system_failure(const std::string& what);
std::string system_failure(const std::string& what, int error);

// read(2), called again when a signal interrupts it.
ssize_t read_some(int from, void* buffer, std::size_t size);
