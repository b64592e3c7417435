#!/usr/bin/env bash
# Builds the Windows installer with CPack (NSIS) and tries it as a user would, in a Wine prefix
# of its own: a silent install, the installed tool run on a small database and on a sample
# database made by the installed sample-database maker, the Start-menu entry, and a silent
# uninstall that leaves nothing of the program behind, no registry key included.
# Usage: check-windows-installer.sh WINDOWS_BUILD_FOLDER
set -euo pipefail
cd "$(dirname "$0")/../.."
build=$(cd "$1" && pwd)

(cd "$build" && cpack -G NSIS >/dev/null)
installer=$(ls -t "$build"/kinloom-db-extract-*-win64.exe | head -1)
echo "installer: $(basename "$installer") ($(du -h "$installer" | cut -f1))"

export WINEPREFIX=$build/wine-installer-prefix
# Without Wine's menu builder: the Start-menu entry the installer makes stays in the prefix.
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
rm -rf "$WINEPREFIX"
mkdir -p "$WINEPREFIX/unix-home"
# Wine keeps menu entries and folders in the home folder: a home of the prefix's own.
export HOME="$WINEPREFIX/unix-home"
wineboot -i >/dev/null 2>&1
# Wine's server and background programs are started on their own, so that none of them holds the
# output of a program below (or of this script) open; the server stays until the end.
wineserver -p </dev/null >/dev/null 2>&1 || true
wineboot </dev/null >/dev/null 2>&1
place='C:\Program Files\Kinloom DB Extract'
folder="$WINEPREFIX/drive_c/Program Files/Kinloom DB Extract"

fail() { echo "FAILED: $*"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"; wineserver -k 2>/dev/null || true' EXIT

# Every registry key of the machine's and the user's software, one a line.
registry_keys() {
  local root exported
  for root in 'HKLM\Software' 'HKCU\Software'; do
    exported=$work/keys.reg
    wine reg export "$root" "$(winepath -w "$exported")" /y >/dev/null 2>&1 ||
      fail "cannot read the registry under $root"
    iconv -f UTF-16LE -t UTF-8 "$exported" | tr -d '\r' | grep '^\['
    rm -f "$exported"
  done | sort
}
keys_before=$work/keys-before
registry_keys >"$keys_before"

wine "$(winepath -w "$installer")" /S
for item in bin/kinloom-db-extract.exe bin/kinloom-extract.exe bin/kinloom-sample-db.exe \
  bin/Qt6Core.dll bin/Qt6Widgets.dll \
  bin/libstdc++-6.dll bin/libwinpthread-1.dll bin/platforms/qwindows.dll \
  bin/styles/qwindowsvistastyle.dll COPYING README.md Uninstall.exe; do
  [ -e "$folder/$item" ] || fail "the installer did not put $item in place"
done
# Wine adds keys of its own meanwhile (network cards, say): the installer's are those that
# appear with the install and name the program.
keys_made=$work/keys-made
registry_keys | comm -13 "$keys_before" - | grep -i 'Kinloom' >"$keys_made" ||
  fail "the installer made no registry key"
echo "registry keys the installer made:"
sed 's/^/  /' "$keys_made"
shortcut=$(find "$WINEPREFIX/drive_c" -path '*Start Menu*' -iname 'Kinloom DB Extract.lnk' | head -1)
[ -n "$shortcut" ] || fail "no Start-menu entry for the window"
echo "installed into $place, Start-menu entry: ${shortcut#"$WINEPREFIX/drive_c/"}"

# The installed tool, started as a user starts it, writes an export from a small database.
sqlite3 "$work/Kinloom.db" \
  "create table GM_Segment (kita varchar, kitb varchar, chromosome integer, cm real, p1 integer, p2 integer, snps integer);
   insert into GM_Segment values ('A1', 'B1', 3, 12.34, 100, 200, 700);"
wine "$place\\bin\\kinloom-extract.exe" --version | tr -d '\r' | head -1
wine "$place\\bin\\kinloom-extract.exe" --db "$(winepath -w "$work/Kinloom.db")" \
  --out "$(winepath -w "$work/out")" GedMatch_Segments >/dev/null
[ "$(tail -1 "$work/out/GedMatch_Segments.csv")" = "A1,B1,3,100,200,12.3,700" ] ||
  fail "the installed tool did not write the export: $(cat "$work/out/GedMatch_Segments.csv" 2>&1)"
echo "the installed kinloom-extract.exe wrote GedMatch_Segments.csv"

# A new user's first try: a sample database from the installed maker, every export of it.
wine "$place\\bin\\kinloom-sample-db.exe" --out "$(winepath -w "$work/sample.db")" >/dev/null ||
  fail "the installed kinloom-sample-db.exe did not write a sample database"
wine "$place\\bin\\kinloom-extract.exe" --db "$(winepath -w "$work/sample.db")" \
  --out "$(winepath -w "$work/sample")" >/dev/null ||
  fail "the installed kinloom-extract.exe did not export the sample database"
exported=$(find "$work/sample" -name '*.csv' | wc -l)
[ "$exported" -eq 17 ] || fail "17 files expected from the sample database, $exported written"
echo "the installed kinloom-sample-db.exe wrote a sample database; kinloom-extract.exe wrote its $exported files"

wine "$place\\Uninstall.exe" /S
# The uninstaller copies itself away and goes on in the background: give it a moment.
for _ in $(seq 1 30); do [ -e "$folder" ] || break; sleep 1; done
[ ! -e "$folder" ] || fail "the uninstaller left $(find "$folder" | head -5)"
[ -z "$(find "$WINEPREFIX/drive_c" -path '*Start Menu*' -iname 'Kinloom DB Extract*')" ] ||
  fail "the uninstaller left the Start-menu entry"
# None of the installer's keys is left, nor any other that names the program.
left=$(registry_keys | grep -i 'Kinloom' || true)
[ -z "$left" ] || fail "the uninstaller left registry keys: $left"
echo "uninstalled: nothing of the program is left, no registry key either"
wineserver -k
rm -rf "$WINEPREFIX"
