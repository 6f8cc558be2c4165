#!/usr/bin/env bash
# The packages of `make release`, each used as its reader would use it:
# - the plugin's zip: complete on its own, one line-end convention, each folder listed once,
#   the same bytes when made again; extracted into an empty server folder, a first install as
#   INSTALL.txt says loads under Wine; an update extracted over it by an extractor that does not
#   ask keeps the administrator's config.json; every example passes --check with what README.txt
#   says of it;
# - the preview's zip: everything inside horolane-preview/, every DLL it needs inside it;
#   extracted into an empty folder, its program checks and previews from there under Wine;
# - the Debian package: installed into a root with dpkg, horolane-devserver run from PATH
#   with neither --plugin nor --server-dir finds the plugin and the example server relative
#   to itself, never the build machine's; an edited example config.json survives a reinstall;
#   its manual page is there and renders.
# usage: tests/release/check_release.sh RELEASE_DIR LINUX_BUILD WINDOWS_BUILD
# (make check-release; Wine's server is started before and stopped after, by the Makefile)
set -euo pipefail
cd "$(dirname "$0")/../.."
source_dir=$PWD
[ $# -eq 3 ] || { echo "usage: $0 RELEASE_DIR LINUX_BUILD WINDOWS_BUILD" >&2; exit 2; }
release=$(realpath "$1")
linux_build=$(realpath "$2")
windows_build=$(realpath "$3")

fail() {
  echo "FAILED: $*" >&2
  exit 1
}
version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$linux_build/CPackConfig.cmake")
[ -n "$version" ] || fail "no version in $linux_build/CPackConfig.cmake"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Python's zipfile: it replaces what is there without asking, as Windows' "Extract all" does
# when "replace" is chosen.
extract() {
  python3 -c 'import sys, zipfile; zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])' "$1" "$2"
}
zip_names() {
  python3 -c 'import sys, zipfile; print("\n".join(zipfile.ZipFile(sys.argv[1]).namelist()))' "$1"
}
wine=(env "WINEPREFIX=$windows_build/wineprefix" WINEDEBUG=-all "$source_dir/cmake/wine_dll_overrides.sh"
      /usr/lib/wine/wine64)
# Into files: Wine's services, should this run start them, would hold a pipe open.
run_wine() {
  local log=$1
  shift
  "${wine[@]}" "$@" >"$log" 2>&1
}

# The plugin's zip.
name=Horolane-$version-windows-x64
zip=$release/$name.zip
preview_zip=$release/$name-preview.zip
[ -f "$zip" ] || fail "no $zip"
plugin_dir=ArkApi/Plugins/Horolane
names=$(zip_names "$zip")
expected=$(printf '%s\n' ArkApi/ ArkApi/Plugins/ "$plugin_dir/" \
  "$plugin_dir"/{CHANGELOG.txt,Horolane.dll,INSTALL.txt,LICENSE.txt,README.txt,config.default.json} \
  "$plugin_dir/examples/" \
  "$plugin_dir"/examples/{forceday,forcemonthday,forceweekday,resetdays,weekday-with-reset}.json)
[ "$names" = "$expected" ] || fail "the zip holds:
$names
where it should hold, each folder once and no config.json:
$expected"

# The same bytes when made again, after the modules are linked again.
rm "$windows_build"/bin/{Horolane.dll,version.dll,horolane-devserver.exe}
cmake --build "$windows_build" -j "${JOBS:-4}" --target Horolane standin_host horolane-devserver \
  >"$work/relink.log" 2>&1 || fail "relinking: $(cat "$work/relink.log")"
python3 packaging/make_zip.py "$windows_build" "$work/again" >/dev/null
cmp "$zip" "$work/again/$name.zip" || fail "the zip made again differs from $zip"
cmp "$preview_zip" "$work/again/$name-preview.zip" || fail "the preview's zip made again differs"
for module in "$windows_build"/bin/Horolane.dll "$windows_build"/bin/version.dll \
              "$windows_build"/bin/horolane-devserver.exe; do
  headers=$(x86_64-w64-mingw32-objdump -p "$module")
  grep -q '^Time/Date[[:space:]]*Thu Jan  1 00:00:00 1970$' <<<"$headers" ||
    fail "$module carries the time of its link"
done
echo "the zip lists each folder once, holds no config.json, and is the same bytes made again" \
     "from modules linked again"

server=$work/windows-server
folder=$server/$plugin_dir
mkdir -p "$server"
extract "$zip" "$server"
for text in "$folder"/*.txt "$folder"/*.json "$folder"/examples/*.json; do
  python3 - "$text" <<'EOF' || fail "$text has line ends other than CR LF"
import sys
data = open(sys.argv[1], "rb").read()
sys.exit(0 if data.count(b"\n") == data.count(b"\r\n") == data.count(b"\r") > 0 else 1)
EOF
done
cmp "$folder/config.default.json" <(sed 's/$/\r/' packaging/config.json) ||
  fail "config.default.json is not the default"
cmp "$folder/LICENSE.txt" <(sed 's/$/\r/' LICENSE) || fail "the zip's LICENSE.txt is not the project's"
grep -Eq "^Horolane.dll here was built with GNU [0-9.]+ \(MinGW-w64\)\.$(printf '\r')\$" "$folder/README.txt" ||
  fail "README.txt does not name the compiler"
grep -q 'README.txt' "$folder/INSTALL.txt" || fail "INSTALL.txt does not point at README.txt"
echo "the zip's texts end their lines in CR LF and name the compiler"

devserver_exe=$windows_build/bin/horolane-devserver.exe
serve() {
  local log=$1
  printf 'day.set 42\nstatus\n' |
    run_wine "$log" "$devserver_exe" --server-dir "$server" --plugin "$folder/Horolane.dll" \
      --tick-ms 50 --run-for 2 || true
  tr -d '\r' <"$log"
}
# A first install, step by step: without config.json the plugin does not load, with the
# default copied as INSTALL.txt says it does.
output=$(serve "$work/no-config.log")
grep -q "Can't open config.json" <<<"$output" || fail "without config.json:
$output"
cp "$folder/config.default.json" "$folder/config.json"
output=$(serve "$work/first.log")
grep -q "loaded plugin $folder/Horolane.dll\$" <<<"$output" || fail "the first install did not load:
$output"
grep -q '\] day 42 by console' <<<"$output" || fail "day.set 42 did not store 42:
$output"
grep -q '\] policies: none on$' <<<"$output" || fail "the default switched a policy on:
$output"
run_wine "$work/version.log" "$devserver_exe" --version --plugin "$folder/Horolane.dll" ||
  fail "--version: $(cat "$work/version.log")"
grep -q "^plugin $version (" <(tr -d '\r' <"$work/version.log") ||
  fail "the zip's DLL does not tell its version $version: $(cat "$work/version.log")"
echo "a first install as INSTALL.txt says loads, version $version, and stores day.set 42"

# Each program reads the other system's library too, and refuses a DLL cut short.
linux_devserver=$linux_build/devserver/horolane-devserver
[ "$("$linux_devserver" --version --plugin "$folder/Horolane.dll" | tail -1)" = \
  "plugin $version ($folder/Horolane.dll)" ] || fail "the Linux program does not read the DLL's version"
head -c 600000 "$folder/Horolane.dll" >"$work/cut.dll"
if "$linux_devserver" --version --plugin "$work/cut.dll" >"$work/cut.log"; then
  fail "--version passed on a DLL cut short: $(cat "$work/cut.log")"
fi
grep -q '): it is cut short' "$work/cut.log" || fail "--version of a DLL cut short: $(cat "$work/cut.log")"
run_wine "$work/so-version.log" "$devserver_exe" --version --plugin "$linux_build/plugin/libHorolane.so" ||
  fail "the Windows program on the Linux library: $(cat "$work/so-version.log")"
grep -q "^plugin $version (" <(tr -d '\r' <"$work/so-version.log") ||
  fail "the Windows program does not read the Linux library's version: $(cat "$work/so-version.log")"
echo "the Linux program reads the DLL's version, the Windows program the Linux library's"

# An update over the administrator's own settings.
printf '{"ForceDay": true, "DayToForce": 77, "FollowWeekCycle": false,\r\n "ResetWhenReachDay": false, "DayToReset": 365, "DayToSetWhenReset": 1}\r\n' \
  >"$folder/config.json"
cp "$folder/config.json" "$work/own-config.json"
extract "$zip" "$server"
cmp "$folder/config.json" "$work/own-config.json" || fail "the update replaced config.json"
output=$(serve "$work/update.log")
grep -q '\] day 77 by forceday' <<<"$output" || fail "after the update, the own settings do not hold:
$output"
echo "an update extracted over the plugin keeps the administrator's config.json"

# What README.txt says --check says of each configuration it ships, with the Linux program.
tests/release/check_readme_claims.sh "$folder/README.txt" "$folder" "$linux_devserver" \
  "$linux_build/plugin/libHorolane.so" "$work"

# The preview's zip.
[ -f "$preview_zip" ] || fail "no $preview_zip"
names=$(zip_names "$preview_zip")
expected=$(printf 'horolane-preview/%s\n' '' LICENSE.txt README.txt example-server/ \
  example-server/ArkApi/ example-server/ArkApi/Plugins/ "example-server/$plugin_dir/" \
  "example-server/$plugin_dir/config.json" horolane-devserver.exe plugin/ plugin/Horolane.dll \
  version.dll)
[ "$names" = "$expected" ] || fail "the preview's zip holds:
$names
where it should hold:
$expected"
preview=$work/empty/horolane-preview
mkdir -p "$work/empty"
extract "$preview_zip" "$work/empty"
# Every DLL that a module imports is Windows' own or inside the folder.
for module in "$preview"/horolane-devserver.exe "$preview"/version.dll "$preview"/plugin/Horolane.dll; do
  while read -r dll; do
    case ${dll,,} in
      kernel32.dll | msvcrt.dll | ws2_32.dll | mswsock.dll | user32.dll | advapi32.dll) ;;
      version.dll) [ -f "$preview/version.dll" ] || fail "no version.dll beside the program" ;;
      *) fail "$(basename "$module") needs $dll, which the preview does not hold" ;;
    esac
  done < <(x86_64-w64-mingw32-objdump -p "$module" | sed -n 's/^[[:space:]]*DLL Name: //p')
done
grep -q "It is the preview's, not a real" "$preview/README.txt" ||
  fail "the preview's README does not say its plugin is the preview's"
cd "$preview"
# Neither --plugin nor --server-dir: the preview's own, beside the program.
run_wine "$work/preview-check.log" ./horolane-devserver.exe --check ||
  fail "--check from the preview's folder: $(cat "$work/preview-check.log")"
report=$(tr -d '\r' <"$work/preview-check.log")
grep -q "^config.json: .*horolane-preview.example-server.ArkApi.Plugins.Horolane.config.json\$" <<<"$report" &&
  grep -q '^the plugin loads' <<<"$report" || fail "--check from the preview's folder:
$report"
run_wine "$work/preview-simulate.log" ./horolane-devserver.exe --simulate 7d --chart week.svg ||
  fail "--simulate 7d --chart from the preview's folder: $(cat "$work/preview-simulate.log")"
grep -q '<svg' week.svg || fail "--simulate 7d --chart wrote no chart: $(cat "$work/preview-simulate.log")"
grep -q 'day numbers by local day' "$work/preview-simulate.log" ||
  fail "--simulate 7d printed no summary: $(cat "$work/preview-simulate.log")"
echo "the preview, extracted into an empty folder, checks its example server and charts 7 days"
cd "$source_dir"

# The Debian package, installed into a root of its own.
deb=$release/horolane-devserver_${version}_amd64.deb
[ -f "$deb" ] || fail "no $deb"
depends=$(dpkg-deb -f "$deb" Depends)
grep -q 'libreadline' <<<"$depends" || fail "the package's Depends misses the libraries: $depends"
root=$work/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
touch "$root/var/lib/dpkg/status"
dpkg_install() {
  dpkg --root="$root" --force-depends --force-script-chrootless --log=/dev/null -i "$deb" \
    </dev/null >"$work/dpkg.log" 2>&1 || fail "dpkg -i: $(cat "$work/dpkg.log")"
}
dpkg_install
example_config=$root/etc/horolane-devserver/server/$plugin_dir/config.json
[ -f "$example_config" ] || fail "no example server in $root/etc/horolane-devserver/server"
grep -qx "/etc/horolane-devserver/server/$plugin_dir/config.json" \
  "$root/var/lib/dpkg/info/horolane-devserver.conffiles" || fail "the example config.json is no conffile"
for example in forceday forcemonthday forceweekday resetdays weekday-with-reset; do
  cmp "$root/usr/share/horolane-devserver/examples/$example.json" "examples/configs/$example.json" ||
    fail "no example $example.json in /usr/share/horolane-devserver/examples"
done
man_page=$root/usr/share/man/man1/horolane-devserver.1.gz
[ -s "$man_page" ] || fail "no manual page $man_page"
rendered=$(MANWIDTH=80 man -l "$man_page" 2>&1) || fail "man -l $man_page: $rendered"
grep -q -- '--simulate' <<<"$rendered" && grep -q '/etc/horolane-devserver/server' <<<"$rendered" ||
  fail "the manual page lacks --help's text or the package's defaults:
$rendered"
if grep -qF -e "$linux_build" -e "$source_dir/examples" "$root/usr/bin/horolane-devserver"; then
  fail "the package's program holds paths of the build machine"
fi
# From another folder, so that nothing is found relative to this tree.
cd "$work"
PATH=$root/usr/bin:$PATH
[ "$(command -v horolane-devserver)" = "$root/usr/bin/horolane-devserver" ] ||
  fail "horolane-devserver is not the package's on PATH"
versions=$(horolane-devserver --version)
[ "$versions" = "horolane-devserver $version
plugin $version ($root/usr/lib/horolane/libHorolane.so)" ] ||
  fail "--version of the package's program: $versions"
# Neither --plugin nor --server-dir: the package's own, relative to the program.
horolane-devserver --check >"$work/check.log" 2>&1 || fail "--check on the example server: $(cat "$work/check.log")"
grep -q "^config.json: $example_config\$" "$work/check.log" ||
  fail "--check did not read the example server's configuration: $(cat "$work/check.log")"
grep -q '^the plugin loads' "$work/check.log" || fail "$(cat "$work/check.log")"
# An edited example survives a reinstall, without a question.
sed -i 's/"FollowWeekCycle": true/"FollowWeekCycle": false/' "$example_config"
cp "$example_config" "$work/edited.json"
dpkg_install
cmp "$example_config" "$work/edited.json" || fail "a reinstall replaced the edited $example_config"
# Its own plugin gone, the program names the package's path, never the build machine's.
mv "$root/usr/lib/horolane/libHorolane.so" "$work/libHorolane.so"
if horolane-devserver --check >"$work/missing.log" 2>&1; then fail "--check passed without a plugin"; fi
grep -qF "$root/usr/lib/horolane/libHorolane.so" "$work/missing.log" &&
  ! grep -qF "$linux_build" "$work/missing.log" ||
  fail "without its plugin the package's program says: $(cat "$work/missing.log")"
echo "the package's horolane-devserver, from PATH and with no --plugin, loads its plugin from" \
     "/usr/lib/horolane, passes --check on /etc/horolane-devserver/server, keeps its edited" \
     "config.json at a reinstall, never reaches for the build machine, and has its manual page"
