#!/usr/bin/env bash
# Draws the pictures of docs/ from the program: each chart as the samples beside it in
# simulation.md make it, then as a PNG by rsvg-convert. `make pictures` runs it after the build.
# Usage: docs/draw_pictures.sh PROGRAM
set -euo pipefail
program=$(realpath "$1")
docs=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# A server folder with `config.json` as `members` switch on, every other policy off.
server() {
  mkdir -p "$1/ArkApi/Plugins/Horolane"
  sed "$2" "$docs/../packaging/config.json" > "$1/ArkApi/Plugins/Horolane/config.json"
}

# The chart of a simulation into docs/$1.svg (kept when $3 says so) and docs/$1.png.
draw() {
  local name=$1 keep=$2
  shift 2
  TZ=${TZ_OF_RUN:-Europe/Paris} "$program" "$@" --quiet --chart "$work/${name//\//-}.svg" > /dev/null
  rsvg-convert --format png --output "$docs/$name.png" "$work/${name//\//-}.svg"
  if [ "$keep" = keep ]; then cp "$work/${name//\//-}.svg" "$docs/$name.svg"; fi
}

# The week of the example server.
draw chart-week keep --clock 2026-12-20T12:00 --simulate 7d

# One day.set 365 in that week.
echo '2026-12-23T18:00 day.set 365' > far.txt
draw images/chart-far-write no --clock 2026-12-20T12:00 --simulate 7d --commands far.txt

# Three far values, each on a row of its own.
printf '%s\n' '2026-12-21T18:00 day.set 42' '2026-12-23T18:00 day.set 100' \
  '2026-12-25T18:00 day.set 1085' > far3.txt
draw images/chart-far-values no --clock 2026-12-20T12:00 --simulate 7d --commands far3.txt

# A scripted clock jump of a day and a half.
echo '2026-12-22T00:00 clock 2026-12-23T12:00' > jump.txt
draw images/chart-clock-jump no --clock 2026-12-20T12:00 --simulate 5d --commands jump.txt

# A game day of a second with resetdays at 100: the band, and the limit.
server fast 's/"ResetWhenReachDay": false/"ResetWhenReachDay": true/; s/"DayToReset": 365/"DayToReset": 100/'
draw images/chart-fast-reset no --server-dir fast --clock 2026-12-20T12:00 --simulate 7d \
  --day-seconds 1
# The same at a game day of a minute, where each climb to the limit shows.
draw images/chart-reset-limit no --server-dir fast --clock 2026-12-20T12:00 --simulate 1d \
  --day-seconds 60
