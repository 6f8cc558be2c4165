#!/usr/bin/env bash
# The table of the plugin's choices names, for each, the files and functions that make it: a
# reviewer goes there to check it. Each file must exist and define or declare each name given
# beside it, so that a rename or a move cannot leave the table pointing at nothing.
set -euo pipefail
root=$1
table=$root/docs/plugin.md
status=0
# Each reference is `plugin/...` followed by (`Name`, `Name`).
while IFS= read -r reference; do
  path=$(sed -E 's/^`([^`]+)`.*/\1/' <<<"$reference")
  if [ ! -f "$root/$path" ]; then
    echo "docs/plugin.md names $path, which does not exist"
    status=1
    continue
  fi
  for name in $(grep -oE '\(`[^)]*\)' <<<"$reference" | grep -oE '`[^`]+`' | tr -d '`'); do
    # Throttle::Due is found as Due in the file of Throttle.
    if ! grep -qw -- "${name##*::}" "$root/$path"; then
      echo "docs/plugin.md names $name in $path, which does not have it"
      status=1
    fi
  done
done < <(grep -oE '`plugin/[^`]+`( \([^)]*\))?' "$table")
exit $status
