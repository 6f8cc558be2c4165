#!/bin/sh
# The Windows program's console in a terminal under Wine, read back from tmux's screen: a log
# line that comes while a line is being typed is printed above it, and the typed text and the
# prompt stay whole below; the editing keys and the history work. (Home and End reach a program
# under Wine's terminal console as Ctrl-A and Ctrl-E only, so those are what is typed.)
# console_on_windows.sh RUNNER PROGRAM SERVER_DIR, RUNNER being the build's Wine emulator.
# Exit 77 (skipped) without tmux.
runner=$1 program=$2 server_dir=$3
command -v tmux >/dev/null 2>&1 || exit 77
socket=horolane-console-$$
session=console
tmux_() { tmux -L "$socket" "$@"; }
trap 'tmux_ kill-server 2>/dev/null' EXIT
screen() { tmux_ capture-pane -p -t "$session"; }
# Waits for a line of the screen that matches $1, up to a minute.
wait_for() {
  tries=0
  until screen | grep -q -- "$1"; do
    tries=$((tries + 1))
    if [ "$tries" -gt 600 ]; then
      echo "nothing on the screen matches $1:"
      screen
      exit 1
    fi
    sleep 0.1
  done
}
# The first policy write comes with the first tick, 10 s in: time enough to type before it.
tmux_ new-session -d -s "$session" -x 100 -y 30 \
  "$runner $program --server-dir $server_dir --tick-ms 10000 --run-for 120; echo status \$?; sleep 60"
wait_for '^horolane> *$'
tmux_ send-keys -t "$session" 'dy.se'
wait_for '^horolane> dy.se$'
wait_for '\] day [0-9] by forceweekday$\|^[0-9:]* day [0-9] by forceweekday$'
# The log line above the prompt, the typed text whole on the row below it.
last_two=$(screen | grep -v '^$' | tail -2)
case "$last_two" in
  *"day "?" by forceweekday
horolane> dy.se") ;;
  *) echo "the log line and the typed text ran into one another:"; screen; exit 1 ;;
esac
tmux_ send-keys -t "$session" C-a Right 'a' C-e 't 42' Enter
wait_for 'day 42 by console'
tmux_ send-keys -t "$session" 'status' C-u Up BSpace '7' Enter
wait_for 'day 47 by console'
tmux_ send-keys -t "$session" 'quit' Enter
wait_for '^status 0$'
screen | grep -q 'horolane> day.set 42$' || { echo "the line as typed is not kept:"; screen; exit 1; }
exit 0
