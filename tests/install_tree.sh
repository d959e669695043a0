#!/bin/sh
# make install's tree, as a test fixture and its checks:
#   sh install_tree.sh install|check|uninstall BUILD ROOT PREFIX SOURCE
# install   installs BUILD under DESTDIR=ROOT, prefix PREFIX, as make install does
# check     the tree holds exactly what the registry's programs need, each file
#           as built, each manual page opens, and the demo grades right from
#           the installed programs
# uninstall removes it as make uninstall does, and checks that no file is left
set -eu
mode=$1 build=$2 root=$3 prefix=$4 source=$5
tree="$root$prefix"
fail() { echo "install_tree: $*" >&2; exit 1; }

expected_files() {
  man_suffix=.1
  if [ -n "$(find "$build/man" -maxdepth 1 -name '*.1.gz' -print -quit)" ]; then man_suffix=.1.gz; fi
  for program in $(cat "$source/checkers/programs.txt"); do
    for name in "$program" "judge-$program" "testlib-$program"; do
      echo "bin/$name"
      echo "share/man/man1/$name$man_suffix"
    done
    echo "share/checkers/$program.zip"
    echo "share/checkers/$program/check.cpp"
  done
  for name in judge-bridge grade-contest; do
    echo "bin/$name"
    echo "share/man/man1/$name$man_suffix"
  done
  echo share/doc/checkers/README.md
  echo share/doc/checkers/CHANGELOG.md
}

case $mode in
  install)
    rm -rf "$root"
    DESTDIR=$root cmake --install "$build" --prefix "$prefix" >"$build/install_tree.log" ||
      fail "cmake --install failed: see $build/install_tree.log"
    [ -f "$build/install_manifest.txt" ] || fail "the installation wrote no install_manifest.txt"
    ;;
  check)
    expected_files | LC_ALL=C sort >"$build/install_tree.expected"
    (cd "$tree" && find . ! -type d | sed 's|^\./||' | LC_ALL=C sort) >"$build/install_tree.found"
    if ! cmp -s "$build/install_tree.expected" "$build/install_tree.found"; then
      diff "$build/install_tree.expected" "$build/install_tree.found" >&2 || true
      fail "the installed files differ from what the registry's programs need (- expected, + installed)"
    fi
    for file in "$tree"/bin/*; do [ -x "$file" ] || fail "$file is not executable"; done
    cmp -s "$source/README.md" "$tree/share/doc/checkers/README.md" || fail "the installed README.md differs"
    "$tree/bin/grade-contest" --version | grep -q '^grade-contest ' || fail "the installed grade-contest gives no version"
    sh "$source/examples/run_demo.sh" "$tree/bin" >/dev/null || fail "the demo, from the installed programs, failed"
    if ! command -v man >/dev/null; then
      echo "install_tree: man is not installed (apt-get install -y man-db): the pages were not opened" >&2
      exit 77
    fi
    for page in "$tree"/share/man/man1/*; do
      errors=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null) || fail "man cannot open $page: $errors"
      [ -z "$errors" ] || fail "man warns about $page: $errors"
      MANWIDTH=80 man -l "$page" 2>/dev/null | grep -q '^NAME' || fail "$page shows no NAME section"
    done
    ;;
  uninstall)
    DESTDIR=$root cmake -DMANIFEST="$build/install_manifest.txt" -P "$source/cmake/uninstall.cmake" >"$build/uninstall_tree.log" ||
      fail "the uninstallation failed: see $build/uninstall_tree.log"
    left=$(find "$root" ! -type d)
    [ -z "$left" ] || fail "make uninstall left: $left"
    for folder in share/checkers share/doc/checkers; do
      [ ! -e "$tree/$folder" ] || fail "make uninstall left the folder $tree/$folder"
    done
    rm -rf "$root"
    ;;
  *) fail "unknown mode $mode" ;;
esac
