#!/usr/bin/env bash
# Builds the Windows installer with CPack (NSIS) and tries it as a user would, in a Wine prefix
# of its own: a silent install, the installed tool run on a small database, the Start-menu entry,
# and a silent uninstall that leaves nothing of the program behind.
# Usage: check-windows-installer.sh WINDOWS_BUILD_FOLDER
set -euo pipefail
cd "$(dirname "$0")/../.."
build=$(cd "$1" && pwd)

(cd "$build" && cpack -G NSIS >/dev/null)
installer=$(ls -t "$build"/kinloom-db-extract-*-win64.exe | head -1)
echo "installer: $(basename "$installer") ($(du -h "$installer" | cut -f1))"

export WINEPREFIX=$build/wine-installer-prefix
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
rm -rf "$WINEPREFIX"
mkdir -p "$WINEPREFIX/unix-home"
HOME="$WINEPREFIX/unix-home" wineboot -i >/dev/null 2>&1
# Wine's server and background programs are started on their own, so that none of them holds the
# output of a program below (or of this script) open; the server stays until the end.
wineserver -p </dev/null >/dev/null 2>&1 || true
wineboot </dev/null >/dev/null 2>&1
place='C:\Program Files\Kinloom DB Extract'
folder="$WINEPREFIX/drive_c/Program Files/Kinloom DB Extract"

fail() { echo "FAILED: $*"; exit 1; }

wine "$(winepath -w "$installer")" /S
for item in bin/kinloom-db-extract.exe bin/kinloom-extract.exe bin/Qt6Core.dll bin/Qt6Widgets.dll \
  bin/libstdc++-6.dll bin/libwinpthread-1.dll bin/platforms/qwindows.dll \
  bin/styles/qwindowsvistastyle.dll COPYING README.md Uninstall.exe; do
  [ -e "$folder/$item" ] || fail "the installer did not put $item in place"
done
shortcut=$(find "$WINEPREFIX/drive_c" -path '*Start Menu*' -iname 'Kinloom DB Extract.lnk' | head -1)
[ -n "$shortcut" ] || fail "no Start-menu entry for the window"
echo "installed into $place, Start-menu entry: ${shortcut#"$WINEPREFIX/drive_c/"}"

# The installed tool, started as a user starts it, writes an export from a small database.
work=$(mktemp -d)
trap 'rm -rf "$work"; wineserver -k 2>/dev/null || true' EXIT
sqlite3 "$work/Kinloom.db" \
  "create table GM_Segment (kita varchar, kitb varchar, chromosome integer, cm real, p1 integer, p2 integer, snps integer);
   insert into GM_Segment values ('A1', 'B1', 3, 12.34, 100, 200, 700);"
wine "$place\\bin\\kinloom-extract.exe" --version | tr -d '\r' | head -1
wine "$place\\bin\\kinloom-extract.exe" --db "$(winepath -w "$work/Kinloom.db")" \
  --out "$(winepath -w "$work/out")" GedMatch_Segments >/dev/null
[ "$(tail -1 "$work/out/GedMatch_Segments.csv")" = "A1,B1,3,100,200,12.3,700" ] ||
  fail "the installed tool did not write the export: $(cat "$work/out/GedMatch_Segments.csv" 2>&1)"
echo "the installed kinloom-extract.exe wrote GedMatch_Segments.csv"

wine "$place\\Uninstall.exe" /S
# The uninstaller copies itself away and goes on in the background: give it a moment.
for _ in $(seq 1 30); do [ -e "$folder" ] || break; sleep 1; done
[ ! -e "$folder" ] || fail "the uninstaller left $(find "$folder" | head -5)"
[ -z "$(find "$WINEPREFIX/drive_c" -path '*Start Menu*' -iname 'Kinloom DB Extract*')" ] ||
  fail "the uninstaller left the Start-menu entry"
echo "uninstalled: nothing of the program is left"
wineserver -k
rm -rf "$WINEPREFIX"
