#!/usr/bin/env bash
# The plugin built on its own against an installed host package, then loaded into that host,
# where day.set 42 must reach the game state.
#   tests/package/standalone_host_package.sh [--windows] [BUILD]
#   tests/package/standalone_host_package.sh --second-host
# Without an option the package is the stand-in host, installed from the normal build in
# BUILD (build, or build-windows with --windows, whose server runs under Wine), and the plugin
# is loaded into that build's development server. With --second-host it is the host of
# second_host/, built here, whose own program loads the plugin (Linux only). The
# plugin's tree is taken from HEAD, without the hosts, the development server and the test
# support: uncommitted changes are not in it.
set -euo pipefail
cd "$(dirname "$0")/../.."
mode=standin
case "${1:-}" in
  --windows) mode=windows; shift ;;
  --second-host) mode=second; shift ;;
esac
make=${MAKE:-make}
case $mode in
  standin) build=$(realpath "${1:-build}"); devserver=$build/devserver/horolane-devserver ;;
  windows) build=$(realpath "${1:-build-windows}"); devserver=$build/bin/horolane-devserver.exe ;;
  second) devserver= ;;
esac
if [ -n "$devserver" ] && [ ! -f "$devserver" ]; then
  echo "no development server at $devserver: build it first" >&2
  exit 2
fi
if [ -n "$(git status --porcelain --untracked-files=no)" ]; then
  echo "note: the tree has uncommitted changes; the plugin is built from HEAD without them" >&2
fi

P=$(mktemp -d "${TMPDIR:-/tmp}/horolane-host-package-XXXXXX")
trap 'rm -rf "$P"' EXIT
set -x
case $mode in
  standin) $make host-package PREFIX="$P/host" BUILD="$build" ;;
  windows) $make host-package-windows PREFIX="$P/host" WINDOWS_BUILD="$build" ;;
  second)
    cmake -S second_host -B "$P/host-build" -G Ninja
    cmake --build "$P/host-build"
    cmake --install "$P/host-build" --prefix "$P/host" ;;
esac
mkdir "$P/src"
git archive HEAD | tar -x -C "$P/src"
rm -rf "$P/src/standin" "$P/src/second_host" "$P/src/devserver" "$P/src/testing" "$P/src/tests" "$P/src/bench" "$P/src/fuzz"
if [ $mode = windows ]; then
  cmake -S "$P/src" -B "$P/b" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$P/src/cmake/mingw-w64.cmake" \
    -DHOROLANE_HOST_DIR="$P/host" && cmake --build "$P/b"
  plugin=$P/b/bin/Horolane.dll
  x86_64-w64-mingw32-objdump -p "$plugin" | grep 'DLL Name'
else
  cmake -S "$P/src" -B "$P/b" -G Ninja -DHOROLANE_HOST_DIR="$P/host" && cmake --build "$P/b"
  plugin=$P/b/plugin/libHorolane.so
  readelf -d "$plugin" | grep -E 'NEEDED|RUNPATH'
fi
# The host's headers came from the package alone: the tree's copy has no include path. The
# include paths are in the compile commands, or in response files beside them (MinGW).
compile_lines=(-r --include=compile_commands.json --include='*.rsp')
grep -l "${compile_lines[@]}" -e "$P/host/include" "$P/b"
if grep -q "${compile_lines[@]}" -e "$P/src/interface" "$P/b"; then
  echo "FAILED: the plugin built alone reached the tree's interface/" >&2
  exit 1
fi
{ set +x; } 2>/dev/null
# And every interface header the package installs was read by the plugin's build.
read_headers=$(ninja -C "$P/b" -t deps | sed -n 's/^ *//p' | sort -u)
unread=()
for header in $(cd "$P/host/include" && find host platform -name '*.h' | sort); do
  grep -qxF "$P/host/include/$header" <<<"$read_headers" || unread+=("$header")
done
if [ ${#unread[@]} -gt 0 ]; then
  echo "FAILED: the package installs headers that the plugin's build never reads: ${unread[*]}" >&2
  exit 1
fi
echo "every header of the package's include/host and include/platform was read"

# On Linux, likewise every library it installs: the plugin takes a symbol from each shared
# one, and links a function of each archive into itself.
symbols() { nm "$@" 2>/dev/null | awk '{print $NF}' | sort -u; }
if [ $mode != windows ]; then
  unused=()
  for library in $(find "$P/host/lib" -maxdepth 1 \( -name '*.so' -o -name '*.a' \) | sort); do
    if [[ $library = *.so ]]; then
      taken=$(comm -12 <(symbols -D --defined-only "$library") <(symbols -D --undefined-only "$plugin"))
    else
      taken=$(comm -12 <(nm --defined-only "$library" 2>/dev/null | awk '$2 == "T" {print $3}' | sort -u) \
                       <(symbols --defined-only "$plugin"))
    fi
    [ -n "$taken" ] || unused+=("${library#"$P/host/"}")
  done
  if [ ${#unused[@]} -gt 0 ]; then
    echo "FAILED: the package installs libraries that the plugin takes nothing from: ${unused[*]}" >&2
    exit 1
  fi
  echo "the plugin takes something from every library of the package's lib/"
fi

if [ $mode = second ]; then
  echo "+ $P/host/bin/second_host_run $plugin $PWD/examples/server"
  "$P/host/bin/second_host_run" "$plugin" "$PWD/examples/server" ||
    { echo "FAILED: the plugin built against the second host did not store day.set 42" >&2; exit 1; }
  exit 0
fi

run=("$devserver" --server-dir "$PWD/examples/server" --plugin "$plugin" --tick-ms 50 --run-for 2)
if [ $mode = windows ]; then
  run=(env "WINEPREFIX=$build/wineprefix" WINEDEBUG=-all cmake/wine_dll_overrides.sh
       /usr/lib/wine/wine64 "${run[@]}")
fi
echo "+ printf 'day.set 42\\n' | ${run[*]}"
# Into a file: Wine's services, should this run start them, would hold a pipe open.
printf 'day.set 42\n' | "${run[@]}" >"$P/server.log" 2>&1
output=$(tr -d '\r' <"$P/server.log")
echo "$output"
grep -q "loaded plugin $plugin\$" <<<"$output" || { echo "FAILED: the plugin built alone did not load" >&2; exit 1; }
grep -q '] day 42 by console' <<<"$output" || { echo "FAILED: day.set 42 did not store day 42" >&2; exit 1; }
echo "the plugin built against the host package at $P/host stores day.set 42"
