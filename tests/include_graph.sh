#!/bin/sh
# Checks the layering of the sources, from the includes of every file:
# - between folders: each folder includes only from itself and from the
#   folders of the layers below it (the table below), so that the skeleton
#   knows no checker and no judge, and no check knows another or the bridge;
# - inside the skeleton: no two of its modules (a header and its source)
#   include each other, directly or through others, and the I/O status
#   includes nothing of the project but the language's and the host's fills
#   (system/).
set -eu
repository=${1:?usage: include_graph.sh REPOSITORY_DIR}
cd "$repository"

# The layers, lowest first; a folder of a layer may include from the folders
# of the layers before it. checkers/* stands for every checker's folder, each
# of which includes no other; a folder of templates makes the programs' mains
# and the registry over its parent. "generated" is the build's version header.
layers='generated
skeleton/system
skeleton/status
skeleton/text
skeleton/reading
skeleton/result_files
skeleton/run
checkers/*
checkers/templates
bridge
bridge/templates'

# The layer of a folder: its line number in the table, or nothing.
layer_of() {
  printf '%s\n' "$layers" | awk -v folder="$1" '{
    for (i = 1; i <= NF; ++i) {
      if ($i == folder) { print NR; exit }
      if ($i ~ /\*$/ && index(folder, substr($i, 1, length($i) - 1)) == 1 && folder !~ /templates$/) { print NR; exit }
    }
  }'
}

# The folder of the header `included` by a file of folder `from`: beside the
# file, then from the skeleton's root; the build's generated headers are the
# version header and the registry, made from the checkers' templates. A
# checker's header included by a template ("@name@.h") is a checker's.
header_folder() {
  from=$1
  included=$2
  if [ -f "$from/$included" ]; then dirname "$from/$included"; return; fi
  if [ -f "skeleton/$included" ]; then dirname "skeleton/$included"; return; fi
  case $included in
    checkers_version.h) echo generated ;;
    checker_registry.h) echo checkers/templates ;;
    @name@.h) echo checkers/@name@ ;;
    *) find bridge checkers skeleton -name "$included" -exec dirname {} \; | head -n 1 ;;
  esac
}

status=0
sources=$(find skeleton checkers bridge -type f \( -name '*.h' -o -name '*.cpp' -o -name '*.in' \) | sort)
for file in $sources; do
  from=$(dirname "$file")
  from_layer=$(layer_of "$from")
  if [ -z "$from_layer" ]; then
    echo "$file: its folder $from has no layer in include_graph.sh"
    status=1
    continue
  fi
  for included in $(sed -n 's/^#include "\([^"]*\)".*/\1/p' "$file"); do
    to=$(header_folder "$from" "$included")
    [ "$to" = "$from" ] && continue
    to_layer=$(layer_of "$to")
    if [ -z "$to" ] || [ -z "$to_layer" ]; then
      echo "$file includes $included, found in no folder of a layer"
      status=1
    elif [ "$to_layer" -ge "$from_layer" ]; then
      echo "$file includes $included: $from may not use $to"
      status=1
    fi
  done
done

# Inside the skeleton: modules, named room/module.
cd skeleton
edges=$(for file in */*.h */*.cpp; do
  from=${file%.*}
  sed -n 's/^#include "\([^"]*\)".*/\1/p' "$file" | while read -r included; do
    [ -f "$included" ] || continue
    to=${included%.*}
    [ "$to" = "$from" ] || echo "$from $to"
  done
done)

if ! printf '%s\n' "$edges" | tsort >/dev/null 2>&1; then
  echo "the skeleton's modules include each other:"
  printf '%s\n' "$edges" | tsort 2>&1 >/dev/null || true
  status=1
fi
leaf=$(printf '%s\n' "$edges" | sed -n 's|^status/io_status ||p' | grep -v '^system/' || true)
if [ -n "$leaf" ]; then
  echo "io_status includes: $leaf"
  status=1
fi
[ "$status" -eq 0 ] && echo "$(printf '%s\n' "$edges" | wc -l) includes in the skeleton, no cycle; every folder includes downwards"
exit "$status"
