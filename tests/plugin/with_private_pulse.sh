#!/bin/sh
# Runs a command with a PulseAudio server of its own: in a fresh folder,
# reached over its own socket (PULSE_SERVER), with one null sink named
# "tone" (whose monitor is then the default source) and nothing of the
# user's session. Exits 77 (skipped) where PulseAudio is not installed.
set -eu
if ! command -v pulseaudio >/dev/null || ! command -v pactl >/dev/null; then
  echo "PulseAudio is not installed" >&2
  exit 77
fi
dir=$(mktemp -d)
pid=""
cleanup() {
  if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; fi
  rm -rf "$dir"
}
trap cleanup EXIT
mkdir -p "$dir/runtime" "$dir/config"
HOME=$dir XDG_RUNTIME_DIR=$dir PULSE_RUNTIME_PATH=$dir/runtime XDG_CONFIG_HOME=$dir/config \
  DBUS_SESSION_BUS_ADDRESS= pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no \
  --disable-shm=yes --log-level=error \
  "--load=module-native-protocol-unix auth-anonymous=1 socket=$dir/native" \
  "--load=module-null-sink sink_name=tone" >/dev/null &
pid=$!
export PULSE_SERVER="unix:$dir/native"
# Until the server answers (it fails the run when it never does).
tries=0
until pactl info >/dev/null 2>&1; do
  tries=$((tries + 1))
  if [ "$tries" -ge 300 ] || ! kill -0 "$pid" 2>/dev/null; then
    echo "the private PulseAudio server did not come up" >&2
    exit 1
  fi
  sleep 0.1
done
"$@"
