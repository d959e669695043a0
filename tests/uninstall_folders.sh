#!/bin/sh
# make uninstall removes the project's own folders that it leaves empty and no
# other, whatever the prefix is named: under a prefix named after the project,
# /opt/checkers, bin/ and share/man/man1/ stay, as they would under /usr.
#   sh uninstall_folders.sh SOURCE SCRATCH
set -eu
source=$1 scratch=$2
fail() { echo "uninstall_folders: $*" >&2; exit 1; }
rm -rf "$scratch"
prefix=/opt/checkers
tree=$scratch/root$prefix
mkdir -p "$scratch"
: >"$scratch/install_manifest.txt"
for file in bin/tavik share/man/man1/tavik.1.gz share/checkers/tavik.zip share/checkers/tavik/check.cpp \
  share/doc/checkers/README.md; do
  mkdir -p "$(dirname "$tree/$file")"
  : >"$tree/$file"
  echo "$prefix/$file" >>"$scratch/install_manifest.txt"
done
DESTDIR=$scratch/root cmake -DMANIFEST="$scratch/install_manifest.txt" -P "$source/cmake/uninstall.cmake" >/dev/null ||
  fail "the uninstallation failed"
left=$(find "$scratch/root" ! -type d)
[ -z "$left" ] || fail "make uninstall left: $left"
for folder in bin share/man/man1; do
  [ -d "$tree/$folder" ] || fail "make uninstall removed $prefix/$folder, which may hold others' files"
done
for folder in share/checkers share/doc/checkers; do
  [ ! -e "$tree/$folder" ] || fail "make uninstall left the folder $prefix/$folder"
done
rm -rf "$scratch"
