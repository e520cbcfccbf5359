# Sourced by the road tests' scripts under xvfb-run. start_wm [LOG] starts
# openbox and returns once it has announced itself on the root window, as on
# a person's desktop; its process is then in WM_PID. An openbox that ends
# before announcing itself is started again (while several xvfb-run -a take
# display numbers at once, its connection can be refused where the next one
# is answered); one that ends five times or never announces itself ends the
# run with status 3.
start_wm() {
  wm_log=${1:-/dev/null}
  wm_starts=1
  openbox > "$wm_log" 2>&1 &
  WM_PID=$!
  wm_n=0
  until xprop -root _NET_SUPPORTING_WM_CHECK 2> /dev/null | grep -q "window id"; do
    if ! kill -0 $WM_PID 2> /dev/null; then
      [ $wm_starts -lt 5 ] || { echo "openbox ended" >&2; exit 3; }
      wm_starts=$((wm_starts + 1))
      openbox >> "$wm_log" 2>&1 &
      WM_PID=$!
    fi
    wm_n=$((wm_n + 1))
    [ $wm_n -lt 20000 ] || { echo "openbox never announced itself" >&2; exit 3; }
  done
}
