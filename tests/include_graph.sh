#!/bin/sh
# Checks the layering of the skeleton: no two of its modules (a header and its
# source) include each other, directly or through others, and the I/O status
# includes nothing of the project.
set -eu
skeleton=${1:?usage: include_graph.sh SKELETON_DIR}
cd "$skeleton"

edges=$(for file in */*.h */*.cpp; do
  from=${file%.*}
  sed -n 's/^#include "\([^"]*\)".*/\1/p' "$file" | while read -r included; do
    to=${included%.*}
    [ "$to" = "$from" ] || echo "$from $to"
  done
done)

status=0
if ! printf '%s\n' "$edges" | tsort >/dev/null 2>&1; then
  echo "the skeleton's modules include each other:"
  printf '%s\n' "$edges" | tsort 2>&1 >/dev/null || true
  status=1
fi
leaf=$(printf '%s\n' "$edges" | sed -n 's|^status/io_status ||p')
if [ -n "$leaf" ]; then
  echo "io_status includes: $leaf"
  status=1
fi
[ "$status" -eq 0 ] && echo "$(printf '%s\n' "$edges" | wc -l) includes, no cycle"
exit "$status"
