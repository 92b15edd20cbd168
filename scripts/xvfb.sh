# Sourced by the scripts that need a private X server.
#
# start_xvfb GEOMETRY: starts Xvfb on a display number it chooses itself
# (-displayfd: the server binds the first free one and writes its number once
# it accepts connections), so two runs starting together never share one
# display. Sets DISPLAY and xvfb_pid; returns non-zero when no server came up.
start_xvfb() {
  local geometry="$1" dir number=""
  dir=$(mktemp -d)
  Xvfb -displayfd 3 -screen 0 "$geometry" -nolisten tcp 3>"$dir/display" >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 200); do
    number=$(head -n1 "$dir/display" 2>/dev/null || true)
    [ -n "$number" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.05
  done
  rm -rf "$dir"
  [ -n "$number" ] || { echo "Xvfb did not start" >&2; return 1; }
  export DISPLAY=":$number"
}
