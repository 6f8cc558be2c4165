#!/bin/sh
# Two Windows programs under Wine given the same live output, a timeline or a chart: the second
# is refused at once through the first's lock, which names the first's process, and the first
# goes on to write its file whole.
# second_server_on_windows.sh RUNNER PROGRAM SERVER_DIR WORK_DIR, RUNNER being the build's Wine
# emulator.
runner=$1 program=$2 server_dir=$3 dir=$4
rm -rf "$dir" && mkdir -p "$dir" || exit 1
fail() {
  echo "$1"
  for log in "$dir"/*.log; do echo "== $log"; cat "$log"; done
  exit 1
}
# Waits up to a minute for a line of file $1 that matches $2.
wait_for() {
  tries=0
  until grep -q -- "$2" "$1" 2>/dev/null; do
    tries=$((tries + 1))
    [ "$tries" -gt 600 ] && fail "nothing in $1 matches $2"
    sleep 0.1
  done
}
for kind in timeline chart; do
  file=$dir/live.$kind
  # The first reads its console from a FIFO held open here, so that it runs until told to quit.
  mkfifo "$dir/$kind.input" || exit 1
  exec 3<>"$dir/$kind.input"
  $runner "$program" --server-dir "$server_dir" --$kind "$file" <"$dir/$kind.input" \
    >"$dir/first-$kind.log" 2>&1 &
  first=$!
  # Its outputs are open, and locked, before the plugin loads.
  wait_for "$dir/first-$kind.log" 'loaded plugin'
  $runner "$program" --server-dir "$server_dir" --no-console --run-for 1 --$kind "$file" \
    >"$dir/second-$kind.log" 2>&1
  status=$?
  [ "$status" -eq 1 ] || fail "the second server on the $kind exited with $status"
  grep -q -- "--$kind: .*live.$kind is being written by process [0-9][0-9]* (another horolane-devserver?): it is left to it" \
    "$dir/second-$kind.log" || fail "the second server did not name the first"
  grep -q 'loaded plugin' "$dir/second-$kind.log" && fail "the second server loaded the plugin"
  echo 'day.set 42' >&3
  echo 'quit' >&3
  wait "$first" || fail "the first server on the $kind exited with $?"
  exec 3>&-
  case $kind in
    timeline) grep -q ',console,42' "$file" || fail "the timeline lost the first's rows" ;;
    chart) tail -c 7 "$file" | grep -q '</svg>' || fail "the chart is not whole" ;;
  esac
done
exit 0
