#!/bin/sh
# The Windows program under Wine and the Linux program give the same answers: for one
# configuration, start and zone, --check's report, --simulate's log and summary, and the
# --timeline file are the same but for line ends, the paths the two were given and the
# zone's name.
#
# In UTC both read TZ=UTC. In Europe/Paris the Linux program reads TZ=Europe/Paris; the Windows
# one runs with TZ unset, on the Windows zone Wine takes from the same rules, as a server on
# such a machine would (the C runtime reads a TZ of IANA's names as UTC).
#
# usage: compare_with_linux.sh LINUX_BUILD WINDOWS_BUILD (Wine's server already started for
# WINEPREFIX)
set -u
linux_build=$(cd "$1" && pwd)
windows_build=$(cd "$2" && pwd)
linux_program=$linux_build/devserver/horolane-devserver
linux_plugin=$linux_build/plugin/libHorolane.so
windows_program=$windows_build/bin/horolane-devserver.exe
windows_plugin=$windows_build/bin/Horolane.dll
wine=${WINE:-/usr/lib/wine/wine64}
for file in "$linux_program" "$linux_plugin" "$windows_program" "$windows_plugin"; do
  [ -e "$file" ] || { echo "missing $file: build both first"; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/horolane-compare-XXXXXX")
trap '[ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT
failures=0

# The Windows path of a Unix one, for cmd's command line (Wine's drive Z: is /).
windows_path() { printf 'Z:%s' "$1" | tr / '\\'; }

# config NAME JSON: a server folder with that config.json.
config() {
  mkdir -p "$work/$1/ArkApi/Plugins/Horolane"
  printf '%s\n' "$2" > "$work/$1/ArkApi/Plugins/Horolane/config.json"
}

config weekday '{"ForceDay": false, "DayToForce": 1, "FollowWeekCycle": true,
 "ResetWhenReachDay": false, "DayToReset": 365, "DayToSetWhenReset": 1}'
config all_four '{"ForceDay": true, "DayToForce": 100, "FollowWeekCycle": true,
 "ResetWhenReachDay": true, "DayToReset": 3, "DayToSetWhenReset": 1, "FollowMonthDayNumber": true}'
config reset '{"ForceDay": false, "DayToForce": 1, "FollowWeekCycle": false,
 "ResetWhenReachDay": true, "DayToReset": 5, "DayToSetWhenReset": 2}'
printf '%s\n' "2026-12-20T13:00 day.set 42" "2026-12-21T02:30 day.set 9" "# a comment" \
  "2026-12-20 18:00:30 day.set 7" "2026-12-21T05:00 clock 2026-12-21T09:00" > "$work/commands.txt"

# What may differ: line ends, the folders and plugins the two were given, the zone's name, and
# the line of the Windows summary that says which zone, or which reading of TZ, its days are of.
normalise() {
  sed -e 's/\r$//' -e "s#$work#WORK#g" -e "s#$linux_plugin#PLUGIN#g" \
      -e "s#$windows_plugin#PLUGIN#g" -e 's/(Windows zone [^)]*)/(TZ ZONE)/g' \
      -e 's/(TZ [^)]*)/(TZ ZONE)/g' -e "/^local days by TZ as Windows' C runtime reads it: /d" \
      -e '/^local days of the Windows zone /d' "$1"
}

# run_case NAME ZONE SERVER OPTIONS...: both programs, their outputs and timelines compared.
run_case() {
  name=$1 zone=$2 server=$3
  shift 3
  mkdir -p "$work/out/$name"
  out=$work/out/$name
  TZ=$zone "$linux_program" --server-dir "$work/$server" --plugin "$linux_plugin" "$@" \
    --timeline "$out/linux.csv" > "$out/linux.txt" 2>&1 </dev/null
  linux_status=$?
  if [ "$zone" = UTC ]; then
    TZ=UTC timeout 120 "$wine" "$windows_program" --server-dir "$work/$server" \
      --plugin "$windows_plugin" "$@" --timeline "$out/windows.csv" > "$out/windows.txt" 2>&1 \
      </dev/null
  else
    # cmd drops TZ from the Windows environment; Wine's side of the process keeps it.
    TZ=$zone timeout 120 "$wine" cmd /c "set TZ=&& $(windows_path "$windows_program")" \
      --server-dir "$work/$server" --plugin "$windows_plugin" "$@" \
      --timeline "$out/windows.csv" > "$out/windows.txt" 2>&1 </dev/null
  fi
  windows_status=$?
  if [ "$linux_status" != "$windows_status" ]; then
    echo "FAIL $name: exit status $linux_status on Linux, $windows_status on Windows"
    failures=$((failures + 1))
  fi
  for kind in txt csv; do
    [ -e "$out/linux.$kind" ] || [ -e "$out/windows.$kind" ] || continue
    normalise "$out/linux.$kind" > "$out/linux.norm" 2>/dev/null || : > "$out/linux.norm"
    normalise "$out/windows.$kind" > "$out/windows.norm" 2>/dev/null || : > "$out/windows.norm"
    if ! diff -u "$out/linux.norm" "$out/windows.norm" > "$out/diff"; then
      echo "FAIL $name: the $kind differs (- Linux, + Windows):"
      head -n 40 "$out/diff"
      failures=$((failures + 1))
    fi
  done
  [ -s "$out/linux.txt" ] || { echo "FAIL $name: no output"; failures=$((failures + 1)); }
  echo "compared $name"
}

run_case check_all_four_utc UTC all_four --check --clock 2026-12-20T12:00:00
run_case check_weekday_paris Europe/Paris weekday --check --clock 2026-03-29T01:30:00
run_case check_reset_utc UTC reset --check --clock 2026-12-20T12:00:00 --start-day 7
run_case simulate_all_four_utc UTC all_four --simulate 2d --clock 2026-12-20T12:00:00
run_case simulate_commands_utc UTC weekday --simulate 2d --clock 2026-12-20T12:00:00 \
  --commands "$work/commands.txt" --tick-ms 5000
run_case simulate_spring_paris Europe/Paris all_four --simulate 2d --clock 2026-03-28T12:00:00 \
  --quiet
run_case simulate_autumn_paris Europe/Paris weekday --simulate 1d \
  --clock 2026-10-24T23:00:00 --tick-ms 30000
run_case simulate_reset_utc UTC reset --simulate 1d --clock 2026-12-20T12:00:00 \
  --day-seconds 600 --quiet

if [ "$failures" -ne 0 ]; then
  echo "$failures differences between the Linux and the Windows program"
  exit 1
fi
echo "the Linux and the Windows program agree on every case"
