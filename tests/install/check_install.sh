#!/usr/bin/env bash
# Installs the built suite into a temporary DESTDIR and checks the installed
# tree: the programs in their own folder and linked from bin/, the language
# files beside delaymate, valid desktop entries and their icons, AppStream
# metainfo, manual pages, the copyright file and changelog a Debian package
# needs, and (for a hardened build) the hardening of the binaries.
#   check_install.sh BUILD_DIR VERSION hardened|plain
set -euo pipefail
build=$1
version=$2
hardening=$3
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
    exec_line="Exec=$app"
    [ "$app" = roomspan ] && exec_line="Exec=roomspan %f" # a project file opened from the file manager
    grep -qx "$exec_line" "$desktop" || fail "$desktop does not start $app as '$exec_line'"
    grep -qx "Icon=$app" "$desktop" || fail "$desktop names another icon"
  else
    fail "no desktop entry for $app"
  fi
  icon="$root/share/icons/hicolor/scalable/apps/$app.svg"
  [ -s "$icon" ] && grep -q "<svg" "$icon" || fail "no SVG icon for $app"

  metainfo="$root/share/metainfo/org.ir_planning_suite.$app.metainfo.xml"
  if [ -f "$metainfo" ]; then
    appstreamcli validate --pedantic --no-net "$metainfo" >/dev/null \
      || { appstreamcli validate --pedantic --no-net "$metainfo"; fail "$metainfo is not valid"; }
    grep -q "<launchable type=\"desktop-id\">$app.desktop</launchable>" "$metainfo" \
      || fail "$metainfo does not launch $app.desktop"
    grep -q "<release version=\"$version\"" "$metainfo" || fail "$metainfo has no release $version"
  else
    fail "no AppStream metainfo for $app"
  fi

  man="$root/share/man/man1/$app.1.gz"
  if gzip -t "$man" 2>/dev/null; then
    grep -q "^\.TH ${app^^} 1 .*$version" <<<"$(zcat "$man")" || fail "$man is not the manual page of $app $version"
  else
    fail "no compressed manual page for $app"
  fi

  binary="$root/lib/ir-planning-suite/$app"
  if [ "$hardening" = hardened ] && [ -f "$binary" ]; then
    # Whole outputs first: grep -q would end a pipe early, which pipefail reports.
    header=$(readelf -h "$binary"); segments=$(readelf -lW "$binary")
    dynamic=$(readelf -dW "$binary"); symbols=$(readelf --dyn-syms -W "$binary")
    grep -q 'Type: *DYN' <<<"$header" || fail "$app is not position independent"
    grep -q GNU_RELRO <<<"$segments" || fail "$app has no read-only relocations"
    grep -Eq 'BIND_NOW|FLAGS_1.*NOW' <<<"$dynamic" || fail "$app does not bind at start"
    grep -q __stack_chk_fail <<<"$symbols" || fail "$app has no stack protector"
    # __stack_chk_fail aside, a *_chk call is a fortified one.
    [ "$(grep -v __stack_chk_fail <<<"$symbols" | grep -c '__[a-z0-9_]*_chk@')" -gt 0 ] && fortified=yes
  fi
done
if [ "$hardening" = hardened ] && [ "${fortified:-no}" != yes ]; then
  fail "no program calls a fortified libc function"
fi

doc="$root/share/doc/ir-planning-suite"
sed -n 1p "$doc/copyright" 2>/dev/null | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' \
  || fail "no machine-readable copyright file"
grep -q '^License: Expat$' "$doc/copyright" 2>/dev/null || fail "the copyright file names no licence"
if gzip -t "$doc/changelog.gz" 2>/dev/null; then
  grep -q "^ir-planning-suite ($version) " <<<"$(zcat "$doc/changelog.gz" | sed -n 1p)" \
    || fail "the changelog's newest entry is not $version"
else
  fail "no compressed changelog"
fi

languages=$(find "$root/lib/ir-planning-suite/Language" -name '*.ini' 2>/dev/null | wc -l)
[ "$languages" -ge 2 ] || fail "the language files are not beside delaymate ($languages found)"

if [ $failures -ne 0 ]; then
  echo "$failures check(s) of the installed tree failed"
  exit 1
fi
echo "installed tree complete: $(find "$root" -type f -o -type l | wc -l) files"
