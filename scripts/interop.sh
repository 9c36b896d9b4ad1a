#!/usr/bin/env bash
# Runs the channel across the two builds: the Linux client against the
# Windows peer under Wine, then the Windows client under Wine against the
# Linux peer. Needs build/linux and build/windows built. Ends with
# "interop: N passed, N failed"; exit code 1 when a direction failed.
set -uo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
linux_peer=build/linux/tests/rpc/peer/rpc_peer
windows_peer=build/windows/tests/rpc/peer/rpc_peer.exe
if [ ! -x "$linux_peer" ] || [ ! -f "$windows_peer" ]; then
  echo "interop: build the linux and windows presets first"
  exit 1
fi
export WINEPREFIX="$root/build/windows/wineprefix"
export WINEDEBUG=-all
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)
# One wineserver for the whole run, so each Wine start is quick.
"$wineserver" -p
work=build/interop
rm -rf "$work"
mkdir -p "$work"
stop() { "$wineserver" -k 2>/dev/null || true; }
trap stop EXIT

passed=0
failed=0
# run NAME SERVER_COMMAND... -- CLIENT_COMMAND...; the client gets the port.
run() {
  local name=$1
  shift
  local server=() client=()
  while [ "$1" != "--" ]; do server+=("$1"); shift; done
  shift
  client=("$@")
  local port_file="$work/$name.port"
  "${server[@]}" "$port_file" 2 >"$work/$name.server.log" 2>&1 &
  local server_pid=$!
  for _ in $(seq 1 600); do
    [ -s "$port_file" ] && break
    kill -0 "$server_pid" 2>/dev/null || break
    sleep 0.1
  done
  local ok=1
  if [ ! -s "$port_file" ]; then
    echo "interop: $name: the server gave no port"
    ok=0
    kill "$server_pid" 2>/dev/null
  elif ! "${client[@]}" "$(tr -d '\r\n' <"$port_file")" >"$work/$name.client.log" 2>&1; then
    echo "interop: $name: the client failed"
    ok=0
  fi
  wait "$server_pid" || ok=0
  if [ "$ok" -eq 1 ]; then
    echo "interop: $name: ok"
    passed=$((passed + 1))
  else
    cat "$work/$name.server.log" "$work/$name.client.log" 2>/dev/null
    failed=$((failed + 1))
  fi
}

run linux-to-windows scripts/wine-run.sh "$windows_peer" serve -- "$linux_peer" call
run windows-to-linux "$linux_peer" serve -- scripts/wine-run.sh "$windows_peer" call

echo "interop: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
