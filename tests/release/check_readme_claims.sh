#!/usr/bin/env bash
# What the plugin package's README.txt says --check says of each configuration it ships: each
# named file passes `--check --strict` and its report holds every quoted phrase of its
# "--check says:" line (runs of spaces read as one). Run by make test on the README's source
# and the tree's files, and by check_release.sh on the zip's own.
# usage: check_readme_claims.sh README FOLDER DEVSERVER PLUGIN WORK
#   FOLDER: where README's file names lead (config.default.json, examples/NAME.json)
set -euo pipefail
[ $# -eq 5 ] || { echo "usage: $0 README FOLDER DEVSERVER PLUGIN WORK" >&2; exit 2; }
readme=$1 folder=$2 devserver=$3 plugin=$4 work=$5

fail() {
  echo "FAILED: $*" >&2
  exit 1
}
server=$work/claims-server
mkdir -p "$server/ArkApi/Plugins/Horolane"
claims=0
file=
while IFS= read -r line; do
  line=${line%$'\r'}
  if [[ $line =~ ^\ \ (examples\\)?([a-z.-]+\.json)$ ]]; then
    file=$folder/${BASH_REMATCH[1]:+examples/}${BASH_REMATCH[2]}
    [ -f "$file" ] || fail "$readme names $file, which is not there"
  elif [[ $line =~ ^\ +--check\ says:\ (.*)$ ]]; then
    [ -n "$file" ] || fail "$readme: a --check line before any file: $line"
    cp "$file" "$server/ArkApi/Plugins/Horolane/config.json"
    report=$("$devserver" --check --strict --server-dir "$server" --plugin "$plugin" 2>&1) ||
      fail "--check --strict of $file: $report"
    report=$(tr -s ' ' <<<"$report")
    rest=${BASH_REMATCH[1]}
    while [[ $rest =~ ^\ *\"([^\"]*)\"(.*)$ ]]; do
      grep -qF -- "${BASH_REMATCH[1]}" <<<"$report" ||
        fail "$readme says --check of $file says \"${BASH_REMATCH[1]}\"; it says:
$report"
      rest=${BASH_REMATCH[2]}
    done
    [ -z "${rest// /}" ] || fail "$readme: not a quoted phrase: $rest"
    claims=$((claims + 1))
    file=
  fi
done <"$readme"
shipped=$(find "$folder" -maxdepth 2 -name '*.json' ! -name config.json | wc -l)
[ "$claims" -eq "$shipped" ] ||
  fail "$readme holds $claims claims of --check, for $shipped configurations in $folder"
echo "each of the $claims configurations passes --check --strict as $readme says"
