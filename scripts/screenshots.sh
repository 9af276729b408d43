#!/usr/bin/env bash
# Makes the README's screenshots: each program in a virtual X display, captured
# once its first paint is done. Usage: scripts/screenshots.sh [build folder]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
bash scripts/install-deps.sh screenshots
mkdir -p docs

shoot() { # program, client width, client height, output PNG
  local screen_w=1100 screen_h=820
  # The programs centre themselves; without a window manager there is no frame.
  local x=$(( (screen_w - $2) / 2 )) y=$(( (screen_h - $3) / 2 ))
  xvfb-run -a -s "-screen 0 ${screen_w}x${screen_h}x24" bash -c "
    '$build/bin/$1' & pid=\$!
    sleep 3
    import -window root -crop ${2}x${3}+${x}+${y} +repage '$4'
    kill \$pid" 2>/dev/null
  echo "wrote $4"
}

shoot beamspot 1016 741 docs/beamspot.png
shoot roomspan 1016 741 docs/roomspan.png

# The setup dialog over the room plot: click Setup, take the whole screen.
xvfb-run -a -s "-screen 0 1100x820x24" bash -c "
  '$build/bin/roomspan' & pid=\$!
  sleep 3
  xdotool mousemove 495 67 click 1
  sleep 2
  import -window root 'docs/roomspan-setup.png'
  kill \$pid" 2>/dev/null
echo "wrote docs/roomspan-setup.png"
# delaymate's window and its Calculate button up and down are drawn offscreen
# by their own programs.
cmake --build "$build" --target delaymate_pictures controls_pictures >/dev/null
QT_QPA_PLATFORM=offscreen "$build/bin/delaymate_pictures" docs
QT_QPA_PLATFORM=offscreen "$build/bin/controls_pictures" docs
echo "wrote delaymate's pictures and the Calculate button's"
