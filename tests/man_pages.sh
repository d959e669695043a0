#!/bin/sh
# Every manual page formats with no warning, by groff and by man:
#   sh man_pages.sh PAGE.1...
set -u
for tool in groff man; do
  if ! command -v $tool >/dev/null; then
    echo "man_pages: $tool is not installed (apt-get install -y man-db): the pages were not checked" >&2
    exit 77
  fi
done
status=0
for page in "$@"; do
  errors=$(groff -man -ww -z "$page" 2>&1)
  if [ -n "$errors" ]; then echo "groff -man -ww -z $page: $errors" >&2; status=1; fi
  errors=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
  if [ -n "$errors" ]; then echo "man --warnings $page: $errors" >&2; status=1; fi
  grep -q '^\.SH "EXIT STATUS"' "$page" || { echo "$page has no EXIT STATUS section" >&2; status=1; }
  grep -q '^\.EX$' "$page" || { echo "$page carries no usage text" >&2; status=1; }
done
exit $status
