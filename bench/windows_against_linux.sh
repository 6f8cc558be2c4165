#!/bin/sh
# Ten simulated years of all four policies in the Windows program under Wine beside the Linux
# program, on this machine, in one run: each program's cost is its ten-year run's time less
# its one-day run's (Wine's start and the plugin's load then do not count), taken ROUNDS times
# with the four runs of a round interleaved, so that a change in the machine's load falls on
# both. Prints each cost's median, lowest and highest, and the Windows program's cost over the
# Linux one's.
#
# usage: windows_against_linux.sh LINUX_BUILD WINDOWS_BUILD [ROUNDS] (Wine's server already
# started for WINEPREFIX, Wine's DLL overrides set)
set -eu
linux_build=$(cd "$1" && pwd)
windows_build=$(cd "$2" && pwd)
rounds=${3:-5}
wine=${WINE:-/usr/lib/wine/wine64}
work=$(mktemp -d "${TMPDIR:-/tmp}/horolane-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/server/ArkApi/Plugins/Horolane"
printf '%s\n' '{"ForceDay": true, "DayToForce": 100, "FollowWeekCycle": true,' \
  '"ResetWhenReachDay": true, "DayToReset": 3, "DayToSetWhenReset": 1,' \
  '"FollowMonthDayNumber": true}' > "$work/server/ArkApi/Plugins/Horolane/config.json"

now() { date +%s%N; }

# run PROGRAM... : the seconds it took to simulate, as nanoseconds.
run() {
  start=$(now)
  TZ=UTC "$@" --server-dir "$work/server" --clock 2027-01-01T00:00:00 --quiet \
    > "$work/out" 2>&1 </dev/null || { cat "$work/out"; exit 1; }
  echo $(($(now) - start))
}
linux() { run "$linux_build/devserver/horolane-devserver" --plugin "$linux_build/plugin/libHorolane.so" "$@"; }
windows() { run "$wine" "$windows_build/bin/horolane-devserver.exe" --plugin "$windows_build/bin/Horolane.dll" "$@"; }

: > "$work/linux" && : > "$work/windows"
for round in $(seq 1 "$rounds"); do
  l1=$(linux --simulate 1d)
  w1=$(windows --simulate 1d)
  l10=$(linux --simulate 3652d)
  w10=$(windows --simulate 3652d)
  echo $((l10 - l1)) >> "$work/linux"
  echo $((w10 - w1)) >> "$work/windows"
  echo "round $round: Linux $(((l10 - l1) / 1000000)) ms (one day $((l1 / 1000000)) ms)," \
       "Windows $(((w10 - w1) / 1000000)) ms (one day $((w1 / 1000000)) ms)"
done

# median lowest highest of a file of numbers, in seconds to two places
spread() {
  sort -n "$1" | awk '{ v[NR] = $1 } END {
    m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
    printf "%.2f %.2f %.2f\n", m / 1e9, v[1] / 1e9, v[NR] / 1e9 }'
}
set -- $(spread "$work/linux")
lm=$1 ll=$2 lh=$3
set -- $(spread "$work/windows")
wm=$1 wl=$2 wh=$3
echo "ten simulated years, all four policies, TZ=UTC, $rounds rounds:"
echo "  Linux:            median $lm s (lowest $ll, highest $lh)"
echo "  Windows on Wine:  median $wm s (lowest $wl, highest $wh)"
awk -v wm="$wm" -v lm="$lm" -v wl="$wl" -v lh="$lh" -v wh="$wh" -v ll="$ll" 'BEGIN {
  printf "  Windows / Linux:  %.2fx (from %.2fx to %.2fx, lowest over highest and back)\n",
         wm / lm, wl / lh, wh / ll }'
