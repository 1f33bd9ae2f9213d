#!/usr/bin/env bash
# Sourced: start_xvfb starts Xvfb on a free display, waits until it accepts
# connections, exports DISPLAY and stops the server on exit; stop_xvfb stops
# it earlier. A script that sets its own EXIT trap calls stop_xvfb from it.
#
# -noreset: without it the server resets whenever its last client goes, and
# refuses connections while it does. -displayfd: the server picks a display
# no other server holds and names it once it listens, so two test runs
# started at the same moment never share one.
start_xvfb() {
  local out n="" i
  out=$(mktemp)
  Xvfb -displayfd 3 -noreset -screen 0 1280x1024x24 -nolisten tcp 3>"$out" >/dev/null 2>&1 &
  XVFB_PID=$!
  trap stop_xvfb EXIT
  for i in $(seq 1 300); do
    n=$(tr -dc 0-9 <"$out")
    [ -n "$n" ] && break
    kill -0 "$XVFB_PID" 2>/dev/null || break
    sleep 0.1
  done
  rm -f "$out"
  if [ -n "$n" ]; then
    for i in $(seq 1 300); do
      if xdpyinfo -display ":$n" >/dev/null 2>&1; then
        export DISPLAY=":$n"
        return 0
      fi
      kill -0 "$XVFB_PID" 2>/dev/null || break
      sleep 0.1
    done
  fi
  echo "cannot start Xvfb" >&2
  stop_xvfb
  return 1
}

stop_xvfb() {
  if [ -n "${XVFB_PID:-}" ]; then
    kill "$XVFB_PID" 2>/dev/null || true
    wait "$XVFB_PID" 2>/dev/null || true
    XVFB_PID=""
  fi
}
