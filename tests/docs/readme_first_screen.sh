#!/usr/bin/env bash
# An administrator who reads only the README's first screen learns what Horolane does, which
# file goes on which server, how to check and preview a configuration, on Linux and on Windows,
# and only after that the developer's commands.
set -euo pipefail
readme=$1/README.md
screen=$(head -n 45 "$readme")
status=0
# Each answer, as a phrase the screen must hold (fixed strings).
answers=(
  "controls the"                                  # what it does
  "day.set N"
  "real game server"                              # which file on which server
  "built with the host's compiler"
  "(docs/porting.md)"
  "loads only into a host built with MinGW-w64"
  "not into a real server"
  "Horolane-VERSION-windows-x64.zip"
  "horolane-devserver_VERSION_amd64.deb"
  "Horolane-VERSION-windows-x64-preview.zip"      # the preview on Windows
  "horolane-devserver --check --server-dir"       # checking and previewing
  "--simulate 7d --chart week.svg"
  "(docs/install.md)"
  "make run"                                      # then the developer's two commands
  "make test"
)
for answer in "${answers[@]}"; do
  if ! grep -qF -- "$answer" <<<"$screen"; then
    echo "README.md's first 45 lines lack: $answer"
    status=1
  fi
done
line_of() { grep -nF -- "$1" <<<"$screen" | head -1 | cut -d: -f1; }
check=$(line_of "horolane-devserver --check")
run=$(line_of "make run")
if [ -n "$check" ] && [ -n "$run" ] && [ "$run" -lt "$check" ]; then
  echo "README.md shows the developer's make run (line $run) before the administrator's --check (line $check)"
  status=1
fi
exit $status
