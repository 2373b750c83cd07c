# Sourced by the start-up benchmarks. start_display: an X server of the
# benchmark's own on a display it picks itself, so that every window mapped
# on it is one the benchmark started, kept as it is between clients
# (-noreset), so that a quick reconnect never meets a reset. Needs $work;
# sets xvfb_pid and DISPLAY.
start_display() {
  Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -noreset 3>"$work/display" >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
  export DISPLAY=":$(cat "$work/display")"
}
