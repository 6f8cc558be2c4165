#!/usr/bin/env bash
# The plugin built on its own against the stand-in host installed as a package, then loaded
# into the development server of the normal build, where day.set must reach the game state.
#   tests/standalone_host_package.sh [--windows] [BUILD]
# BUILD is the normal build's folder (build, or build-windows with --windows, whose server
# runs under Wine). The plugin's tree is taken from HEAD: uncommitted changes are not in it.
set -euo pipefail
cd "$(dirname "$0")/.."
windows=false
if [ "${1:-}" = --windows ]; then
  windows=true
  shift
fi
make=${MAKE:-make}
if $windows; then
  build=$(realpath "${1:-build-windows}")
  devserver=$build/bin/horolane-devserver.exe
else
  build=$(realpath "${1:-build}")
  devserver=$build/devserver/horolane-devserver
fi
[ -f "$devserver" ] || { echo "no development server at $devserver: build it first" >&2; exit 2; }
if [ -n "$(git status --porcelain --untracked-files=no)" ]; then
  echo "note: the tree has uncommitted changes; the plugin is built from HEAD without them" >&2
fi

P=$(mktemp -d "${TMPDIR:-/tmp}/horolane-host-package-XXXXXX")
trap 'rm -rf "$P"' EXIT
set -x
if $windows; then
  $make host-package-windows PREFIX="$P/host" WINDOWS_BUILD="$build"
else
  $make host-package PREFIX="$P/host" BUILD="$build"
fi
mkdir "$P/src"
git archive HEAD | tar -x -C "$P/src"
rm -rf "$P/src/standin" "$P/src/devserver" "$P/src/testing" "$P/src/tests" "$P/src/bench" "$P/src/fuzz"
if $windows; then
  cmake -S "$P/src" -B "$P/b" -DCMAKE_TOOLCHAIN_FILE="$P/src/cmake/mingw-w64.cmake" \
    -DHOROLANE_HOST_DIR="$P/host" && cmake --build "$P/b"
  plugin=$P/b/bin/Horolane.dll
  x86_64-w64-mingw32-objdump -p "$plugin" | grep 'DLL Name'
else
  cmake -S "$P/src" -B "$P/b" -DHOROLANE_HOST_DIR="$P/host" && cmake --build "$P/b"
  plugin=$P/b/plugin/libHorolane.so
  readelf -d "$plugin" | grep -E 'NEEDED|RUNPATH'
fi
# The host's headers came from the package alone: the tree's copy has no include path. The
# include paths are in the compile commands, or in response files beside them (MinGW).
compile_lines=(-r --include=compile_commands.json --include='*.rsp')
grep -l "${compile_lines[@]}" -e "$P/host/include" "$P/b"
if grep -q "${compile_lines[@]}" -e "$P/src/plugin/interface" "$P/b"; then
  echo "FAILED: the plugin built alone reached the tree's plugin/interface/" >&2
  exit 1
fi
{ set +x; } 2>/dev/null

run=("$devserver" --server-dir "$PWD/examples/server" --plugin "$plugin" --tick-ms 50 --run-for 2)
if $windows; then
  run=(env "WINEPREFIX=$build/wineprefix" WINEDEBUG=-all cmake/wine_dll_overrides.sh
       /usr/lib/wine/wine64 "${run[@]}")
fi
echo "+ printf 'day.set 42\\n' | ${run[*]}"
# Into a file: Wine's services, should this run start them, would hold a pipe open.
printf 'day.set 42\n' | "${run[@]}" >"$P/server.log" 2>&1
output=$(tr -d '\r' <"$P/server.log")
echo "$output"
grep -q "loaded plugin $plugin\$" <<<"$output" || { echo "FAILED: the plugin built alone did not load" >&2; exit 1; }
grep -q 'DayNumber=42$' <<<"$output" || { echo "FAILED: day.set 42 did not store DayNumber=42" >&2; exit 1; }
echo "the plugin built against the host package at $P/host stores day.set 42"
