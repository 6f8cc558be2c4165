#!/bin/bash
# make run from a clean build folder builds the server and the plugin and no test program:
# the build it would run is asked of ninja without doing it. SOURCE_DIR SCRATCH_DIR
set -euo pipefail
source_dir=$1
build=$2/make-run-build
rm -rf "$build"
cmake -S "$source_dir" -B "$build" -G Ninja -DHOROLANE_TESTS=ON >/dev/null
command=$(make -s -C "$source_dir" -n run BUILD="$build" JOBS=1 | grep '^cmake --build ')
[ -n "$command" ] || { echo "FAILED: make run builds nothing with cmake --build" >&2; exit 1; }
plan=$(eval "$command -- -n")
grep -q 'Linking CXX executable devserver/horolane-devserver' <<<"$plan" ||
  { echo "FAILED: make run would not build the server:"; echo "$plan"; exit 1; } >&2
grep -q 'Linking CXX shared library plugin/libHorolane.so' <<<"$plan" ||
  { echo "FAILED: make run would not build the plugin:"; echo "$plan"; exit 1; } >&2
if grep 'Linking CXX executable' <<<"$plan" | grep -v 'devserver/horolane-devserver$'; then
  echo "FAILED: make run would build more programs than the server (above)" >&2
  exit 1
fi
rm -rf "$build"
echo "make run builds the server and the plugin only"
