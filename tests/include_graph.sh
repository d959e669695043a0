#!/bin/sh
# Checks the layering of the sources, from the quoted includes of every file of
# every folder that holds C++ (a `#include "x"` with any spaces or tabs
# around the `#` and the word):
# - between folders: each folder includes only from itself and from the
#   folders of the layers below it (the table below), so that the skeleton
#   knows no checker and no judge, no check knows another or the bridge, and
#   nothing of the programs knows the tests;
# - inside every folder and across them: no two modules (a header and its
#   source) include each other, directly or through others, and the I/O
#   status includes nothing of the project but the language's and the host's
#   fills (skeleton/system/).
set -eu
repository=${1:?usage: include_graph.sh REPOSITORY_DIR}
cd "$repository"

# The layers, lowest first; a folder of a layer may include from the folders
# of the layers before it, and from no other folder of its own line. A
# trailing * stands for every folder under it (checkers/* for every checker's
# folder, each of which includes no other); a folder of templates makes the
# programs' mains and the registry over its parent. "generated" is the
# build's version header.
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
bridge/templates
packaging
man
examples/*
tests fuzz bench'

# Every source, once: C++ files, and the templates of C++ files, in every
# folder of the repository, so that a new folder of C++ needs its line above.
# Build folders (build*, as .gitignore has them, or any that CMake
# configured) and hidden ones hold no sources.
sources=$(find . -mindepth 1 -type d \( -name '.?*' -o -path './build*' -o -exec test -e '{}/CMakeCache.txt' ';' \) -prune -o \
  -type f \( -name '*.h' -o -name '*.cpp' -o -path '*/templates/*.in' \) -print | sed 's|^\./||' | sort)
folders=$(printf '%s\n' "$sources" | sed 's|/.*||' | sort -u | tr '\n' ' ')

# The quoted includes of a file, whatever the spacing.
quoted_includes() {
  sed -n 's/^[ 	]*#[ 	]*include[ 	]*"\([^"]*\)".*/\1/p' "$1"
}

# The layer of a folder: its line number in the table, or nothing.
layer_of() {
  printf '%s\n' "$layers" | awk -v folder="$1" '{
    for (i = 1; i <= NF; ++i) {
      if ($i == folder) { print NR; exit }
      if ($i ~ /\*$/ && index(folder, substr($i, 1, length($i) - 1)) == 1 && folder !~ /templates$/) { print NR; exit }
    }
  }'
}

# The file that `included`, included by a file of folder `from`, stands for:
# beside the file, then from the skeleton's root, then the build's generated
# headers (the version header, and the registry made from the checkers'
# templates; a checker's header included by a template, "@name@.h", is a
# checker's), then any source whose path ends in it.
header_file() {
  from=$1
  included=$2
  if [ -f "$from/$included" ]; then echo "$from/$included"; return; fi
  if [ -f "skeleton/$included" ]; then echo "skeleton/$included"; return; fi
  case $included in
    checkers_version.h) echo generated/checkers_version.h ;;
    checker_registry.h) echo checkers/templates/checker_registry.h.in ;;
    @name@.h) echo checkers/@name@/@name@.h ;;
    *) printf '%s\n' "$sources" | grep -F -x -m 1 -e "$included" -e "*/$included" ||
         printf '%s\n' "$sources" | awk -v name="/$included" 'substr($0, length($0) - length(name) + 1) == name { print; exit }' ;;
  esac
}

# A module: the file's path without its extensions (x.h and x.cpp are one).
module_of() {
  case $1 in
    *.h.in | *.cpp.in) echo "${1%.*.in}" ;;
    *) echo "${1%.*}" ;;
  esac
}

status=0
edges=''
for file in $sources; do
  from=$(dirname "$file")
  from_layer=$(layer_of "$from")
  if [ -z "$from_layer" ]; then
    echo "$file: its folder $from has no layer in include_graph.sh"
    status=1
    continue
  fi
  for included in $(quoted_includes "$file"); do
    header=$(header_file "$from" "$included")
    if [ -z "$header" ]; then
      echo "$file includes $included, found in no folder of a layer"
      status=1
      continue
    fi
    to=$(dirname "$header")
    edges="$edges
$(module_of "$file") $(module_of "$header")"
    [ "$to" = "$from" ] && continue
    to_layer=$(layer_of "$to")
    if [ -z "$to_layer" ]; then
      echo "$file includes $included, found in no folder of a layer"
      status=1
    elif [ "$to_layer" -ge "$from_layer" ]; then
      echo "$file includes $included: $from may not use $to"
      status=1
    fi
  done
done

edges=$(printf '%s\n' "$edges" | awk 'NF == 2 && $1 != $2' | sort -u)
if ! printf '%s\n' "$edges" | tsort >/dev/null 2>&1; then
  echo "modules include each other:"
  printf '%s\n' "$edges" | tsort 2>&1 >/dev/null || true
  status=1
fi
leaf=$(printf '%s\n' "$edges" | sed -n 's|^skeleton/status/io_status ||p' | grep -v '^skeleton/system/' || true)
if [ -n "$leaf" ]; then
  echo "io_status includes: $leaf"
  status=1
fi
[ "$status" -eq 0 ] && echo "$(printf '%s\n' "$edges" | wc -l) includes between modules in ${folders% }, no cycle; every folder includes downwards"
exit "$status"
