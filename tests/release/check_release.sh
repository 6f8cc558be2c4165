#!/usr/bin/env bash
# The packages of `make release`, each used as its reader would use it:
# - the Windows zip, extracted into an empty server folder: the files where a server reads
#   them, and the plugin loaded from there by the Windows development server under Wine,
#   where day.set 42 must store 42;
# - the Debian package, unpacked with dpkg-deb -x: horolane-devserver run from PATH with
#   neither --plugin nor --server-dir finds the plugin and the example server beside it, and
#   --check passes there.
# usage: tests/release/check_release.sh RELEASE_DIR LINUX_BUILD WINDOWS_BUILD
# (make check-release; Wine's server is started before and stopped after, by the Makefile)
set -euo pipefail
cd "$(dirname "$0")/../.."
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

# The zip.
zip=$release/Horolane-$version-windows-x64.zip
[ -f "$zip" ] || fail "no $zip"
server=$work/windows-server
folder=$server/ArkApi/Plugins/Horolane
mkdir -p "$server"
(cd "$server" && cmake -E tar xf "$zip")
listing=$(cd "$server" && find . -type f | sort)
expected=$(printf './ArkApi/Plugins/Horolane/%s\n' Horolane.dll INSTALL.txt LICENSE config.json)
[ "$listing" = "$expected" ] || fail "the zip holds, from the server's folder:
$listing
where it should hold:
$expected"
cmp "$folder/config.json" packaging/config.json || fail "the zip's config.json is not the default"
cmp "$folder/LICENSE" LICENSE || fail "the zip's LICENSE is not the project's"
grep -Eq "^Horolane.dll was built with GNU [0-9.]+ \(MinGW-w64\)\.$(printf '\r')?\$" "$folder/INSTALL.txt" ||
  fail "INSTALL.txt does not name the compiler:
$(cat "$folder/INSTALL.txt")"
echo "the zip lays out $(echo "$listing" | wc -l) files under ArkApi/Plugins/Horolane/"

wine=(env "WINEPREFIX=$windows_build/wineprefix" WINEDEBUG=-all cmake/wine_dll_overrides.sh
      /usr/lib/wine/wine64)
devserver_exe=$windows_build/bin/horolane-devserver.exe
# Into files: Wine's services, should this run start them, would hold a pipe open.
printf 'day.set 42\nstatus\n' |
  "${wine[@]}" "$devserver_exe" --server-dir "$server" --plugin "$folder/Horolane.dll" \
    --tick-ms 50 --run-for 2 >"$work/windows.log" 2>&1 || fail "$(cat "$work/windows.log")"
output=$(tr -d '\r' <"$work/windows.log")
grep -q "loaded plugin $folder/Horolane.dll\$" <<<"$output" ||
  fail "the zip's plugin did not load:
$output"
grep -q '\] day 42 by console' <<<"$output" || fail "day.set 42 did not store 42:
$output"
grep -q '\] policies: none on$' <<<"$output" || fail "the default config.json switched a policy on:
$output"
"${wine[@]}" "$devserver_exe" --version --plugin "$folder/Horolane.dll" >"$work/version.log" 2>&1
grep -q "^plugin $version (" <(tr -d '\r' <"$work/version.log") ||
  fail "the zip's DLL does not tell its version $version: $(cat "$work/version.log")"
echo "the zip's plugin, version $version, loads from the server's folder and stores day.set 42"

# The Debian package.
deb=$release/horolane-devserver_${version}_amd64.deb
[ -f "$deb" ] || fail "no $deb"
dpkg-deb -x "$deb" "$work/root"
depends=$(dpkg-deb -f "$deb" Depends)
grep -q 'libreadline' <<<"$depends" || fail "the package's Depends misses the libraries: $depends"
examples=$work/root/usr/share/doc/horolane-devserver/examples/server
[ -f "$examples/ArkApi/Plugins/Horolane/config.json" ] || fail "no example server in $examples"
# From another folder, so that nothing is found relative to this tree.
cd "$work"
PATH=$work/root/usr/bin:$PATH
[ "$(command -v horolane-devserver)" = "$work/root/usr/bin/horolane-devserver" ] ||
  fail "horolane-devserver is not the package's on PATH"
versions=$(horolane-devserver --version)
[ "$versions" = "horolane-devserver $version
plugin $version ($work/root/usr/lib/horolane/libHorolane.so)" ] ||
  fail "--version of the package's program: $versions"
# Neither --plugin nor --server-dir: the package's own, beside the program.
horolane-devserver --check >"$work/check.log" 2>&1 ||
  fail "--check on the example server: $(cat "$work/check.log")"
grep -q "^config.json: $examples/ArkApi/Plugins/Horolane/config.json\$" "$work/check.log" ||
  fail "--check did not read the example server's configuration: $(cat "$work/check.log")"
grep -q '^the plugin loads' "$work/check.log" || fail "$(cat "$work/check.log")"
echo "the package's horolane-devserver, from PATH and with no --plugin, loads its plugin from" \
     "/usr/lib/horolane and passes --check on its example server"
