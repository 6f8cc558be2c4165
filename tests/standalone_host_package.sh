#!/usr/bin/env bash
# The plugin built on its own against the stand-in host installed as a package, then loaded
# into the development server of the normal build, where day.set must reach the game state.
#   tests/standalone_host_package.sh [BUILD]   (BUILD: the normal build's folder, default build)
# The plugin's tree is taken from HEAD: uncommitted changes are not in it.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
make=${MAKE:-make}
devserver=$build/devserver/server/horolane-devserver
[ -x "$devserver" ] || { echo "no development server at $devserver: build first (make build)" >&2; exit 2; }
if [ -n "$(git status --porcelain --untracked-files=no)" ]; then
  echo "note: the tree has uncommitted changes; the plugin is built from HEAD without them" >&2
fi

P=$(mktemp -d "${TMPDIR:-/tmp}/horolane-host-package-XXXXXX")
trap 'rm -rf "$P"' EXIT
set -x
$make host-package PREFIX="$P/host" BUILD="$build"
mkdir "$P/src"
git archive HEAD | tar -x -C "$P/src"
rm -rf "$P/src/devserver" "$P/src/tests" "$P/src/bench" "$P/src/fuzz"
cmake -S "$P/src" -B "$P/b" -DHOROLANE_HOST_DIR="$P/host" && cmake --build "$P/b"
plugin=$P/b/plugin/libHorolane.so
# The host's headers came from the package alone: the tree's copy has no include path.
grep -c -- "-isystem $P/host/include" "$P/b/compile_commands.json"
if grep -q -- "$P/src/host" "$P/b/compile_commands.json"; then
  echo "FAILED: the plugin built alone reached the tree's host/" >&2
  exit 1
fi
readelf -d "$plugin" | grep -E 'NEEDED|RUNPATH'
{ set +x; } 2>/dev/null
run=("$devserver" --server-dir "$PWD/examples/server" --plugin "$plugin" --tick-ms 50 --run-for 2)
echo "+ printf 'day.set 42\\n' | ${run[*]}"
output=$(printf 'day.set 42\n' | "${run[@]}" 2>&1)
echo "$output"
grep -q "loaded plugin $plugin\$" <<<"$output" || { echo "FAILED: the plugin built alone did not load" >&2; exit 1; }
grep -q 'DayNumber=42$' <<<"$output" || { echo "FAILED: day.set 42 did not store DayNumber=42" >&2; exit 1; }
echo "the plugin built against the host package at $P/host stores day.set 42"
