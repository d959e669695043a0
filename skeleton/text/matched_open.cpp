/*
 * Resolves a name to the spelling found on disk, then opens that path, turning a failure of either
 * step into the I/O status.
 */
#include "text/matched_open.h"

#include <fcntl.h>

#include <cerrno>

#include "status/host_error.h"
#include "status/io_status.h"
#include "text/name_match.h"

MatchedOpen open_matching(std::string_view name, int flags) {
  const FoundName found = resolve_name(name);
  if (found.listing_error != 0) {
    // ENAMETOOLONG comes before any folder is looked at, so it does not count as an unlisted one.
    set_io_status(host_failure_code(found.listing_error));
    return {-1, found.listing_error != ENAMETOOLONG};
  }
  const int descriptor = ::open(found.path, flags | O_CLOEXEC, 0666);
  if (descriptor < 0) set_io_status(host_failure_code(errno));
  return {descriptor, false};
}
