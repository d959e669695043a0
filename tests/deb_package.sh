#!/bin/sh
# The Debian package of make deb, checked with Debian's own tools:
#   CHECKERS_DEB=build-deb/deb/checkers_<version>_<arch>.deb sh deb_package.sh SOURCE
# lintian reports no error, and each warning it gives is named in the README;
# its description names every checker of the registry;
# dpkg -i installs it; the demo grades right from the installed programs, so
# does grade-contest, and each manual page opens; dpkg -r removes it and leaves
# none of its files. It installs into /usr, so it runs only when asked.
set -u
source=$1
skip() { echo "deb_package: skipped: $*" >&2; exit 77; }
fail() { echo "deb_package: $*" >&2; exit 1; }
[ -n "${CHECKERS_DEB:-}" ] || skip "it installs the package into /usr; CHECKERS_DEB names the .deb of make deb to check (.ci/run does)"
[ -f "$CHECKERS_DEB" ] || fail "CHECKERS_DEB $CHECKERS_DEB is not a file: make deb writes build-deb/deb/checkers_<version>_<arch>.deb"
[ "$(id -u)" = 0 ] || skip "dpkg -i needs root"
for tool in lintian dpkg man; do
  command -v $tool >/dev/null || skip "$tool is not installed (apt-get install -y lintian man-db)"
done
deb=$(cd "$(dirname "$CHECKERS_DEB")" && pwd)/$(basename "$CHECKERS_DEB")
scratch=$(mktemp -d "${TMPDIR:-/tmp}/deb-package-XXXXXX")
trap 'rm -rf "$scratch"' EXIT

# lintian runs unprivileged when it can: as root it says so on every run.
lintian "$deb" >"$scratch/lintian" 2>&1
if grep '^E:' "$scratch/lintian" >&2; then fail "lintian reports errors"; fi
for tag in $(sed -n 's/^W: [^ ]*: \([^ ]*\).*/\1/p' "$scratch/lintian" | sort -u); do
  grep -q "\`$tag\`" "$source/README.md" || fail "lintian warns $tag, which the README's Installation does not name"
done

# The description names every checker of the registry.
description=$(dpkg-deb -f "$deb" Description)
for program in $(cat "$source/checkers/programs.txt"); do
  case $description in *" $program"[,.\ ]*) ;; *) fail "the package's description does not name $program" ;; esac
done

dpkg-deb --fsys-tarfile "$deb" | tar -t | sed 's|^\./|/|' | grep -v '/$' >"$scratch/files"
dpkg -i "$deb" >"$scratch/dpkg" 2>&1 || { cat "$scratch/dpkg" >&2; fail "dpkg -i failed"; }
status=0
check() {
  sh "$source/examples/run_demo.sh" /usr/bin >/dev/null || { echo "the demo failed from /usr/bin" >&2; return 1; }
  outputs="$scratch/outputs"
  mkdir -p "$outputs/ana"
  for case_dir in "$source"/examples/*/[0-9]*/; do
    problem=$(basename "$(dirname "$case_dir")") test=$(basename "$case_dir")
    if [ -f "$case_dir$problem.out" ]; then
      mkdir -p "$outputs/ana/$problem/$test" && cp "$case_dir$problem.out" "$outputs/ana/$problem/$test/"
    fi
  done
  grade-contest /usr/bin "$source/examples" "$outputs" "$scratch/results" >"$scratch/totals" 2>/dev/null ||
    { echo "grade-contest failed from /usr/bin" >&2; return 1; }
  grep -q '^ana [1-9]' "$scratch/totals" || { echo "grade-contest gave ana no points" >&2; return 1; }
  for page in $(grep '^/usr/share/man/man1/' "$scratch/files"); do
    name=$(basename "$page" | sed 's/\.1\(\.gz\)*$//')
    errors=$(MANWIDTH=80 man --warnings 1 "$name" 2>&1 >/dev/null) || { echo "man 1 $name does not open" >&2; return 1; }
    [ -z "$errors" ] || { echo "man 1 $name warns: $errors" >&2; return 1; }
  done
}
check || status=1
dpkg -r checkers >"$scratch/dpkg" 2>&1 || { cat "$scratch/dpkg" >&2; fail "dpkg -r failed"; }
while read -r file; do
  if [ -e "$file" ] || [ -L "$file" ]; then echo "dpkg -r left $file" >&2; status=1; fi
done <"$scratch/files"
[ $status = 0 ] || fail "the installed package failed its checks"
echo "deb_package: lintian reports no error; installed, used and removed"
