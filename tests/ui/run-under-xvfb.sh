#!/usr/bin/env bash
# Runs a test program on a virtual X server, with Qt's X11 platform, for tests that need a real
# window system and real keyboard input. scripts/test installs the packages; where they are
# missing the test is skipped (exit status 77) and says why.
# Usage: run-under-xvfb.sh PROGRAM [ARGS...]
set -u
for tool in xvfb-run Xvfb xauth xdotool; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "SKIPPED: $tool is not installed, so no virtual X server can run here" \
         "(Debian packages xvfb, xauth and xdotool; scripts/test installs them where it can)."
    exit 77
  fi
done
export QT_QPA_PLATFORM=xcb
# libxkbcommon-x11 (loaded by Qt's X11 platform) calls strndup on a keymap name that fills its
# buffer exactly, with no terminator after it. That is allowed, but AddressSanitizer's
# strict_string_checks reads on to a terminator and reports an overflow in that library.
if [ -n "${ASAN_OPTIONS:-}" ]; then
  export ASAN_OPTIONS="$ASAN_OPTIONS:strict_string_checks=0"
fi
unset WAYLAND_DISPLAY
# Bounded, so that a window that never answers cannot hold up the test run.
exec timeout --kill-after=10 150 xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" "$@"
