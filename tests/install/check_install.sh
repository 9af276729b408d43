#!/usr/bin/env bash
# Installs the built suite into a temporary DESTDIR and checks the installed
# tree: the programs in their own folder and linked from bin/, the language
# files beside delaymate, valid desktop entries and their icons.
set -euo pipefail
build=$1
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT

DESTDIR="$stage" cmake --install "$build" --prefix /usr >/dev/null
root="$stage/usr"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

for app in beamspot roomspan delaymate; do
  [ -x "$root/lib/ir-planning-suite/$app" ] || fail "$app is not installed in lib/ir-planning-suite"
  [ -L "$root/bin/$app" ] || fail "bin/$app is not a link"
  [ "$(readlink -f "$root/bin/$app")" = "$(readlink -f "$root/lib/ir-planning-suite/$app")" ] \
    || fail "bin/$app does not lead to the installed program"
  desktop="$root/share/applications/$app.desktop"
  if [ -f "$desktop" ]; then
    desktop-file-validate "$desktop" || fail "$desktop is not valid"
    grep -qx "Exec=$app" "$desktop" || fail "$desktop does not start $app"
    grep -qx "Icon=$app" "$desktop" || fail "$desktop names another icon"
  else
    fail "no desktop entry for $app"
  fi
  icon="$root/share/icons/hicolor/scalable/apps/$app.svg"
  [ -s "$icon" ] && grep -q "<svg" "$icon" || fail "no SVG icon for $app"
done

languages=$(find "$root/lib/ir-planning-suite/Language" -name '*.ini' 2>/dev/null | wc -l)
[ "$languages" -ge 2 ] || fail "the language files are not beside delaymate ($languages found)"

if [ $failures -ne 0 ]; then
  echo "$failures check(s) of the installed tree failed"
  exit 1
fi
echo "installed tree complete: $(find "$root" -type f -o -type l | wc -l) files"
