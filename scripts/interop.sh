#!/usr/bin/env bash
# Runs the system across the two builds. The channel alone (rpc_peer): the
# Linux client against the Windows peer under Wine, then the Windows client
# under Wine against the Linux peer. The real service (service_client against
# NvSysInfoService): the Linux client against the Windows service registered
# and started in Wine's service control manager, then the Windows client
# under Wine against the Linux service as a foreground daemon. Everything
# lives under build/interop: a Wine prefix of its own, and a sandbox per
# direction with its Services.Ini (an ephemeral port) and data folder.
# Needs build/linux and build/windows built. Ends with
# "interop: N passed, N failed"; exit code 1 when a direction failed.
set -uo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
linux_peer=build/linux/tests/rpc/peer/rpc_peer
windows_peer=build/windows/tests/rpc/peer/rpc_peer.exe
linux_client=build/linux/tests/service/client/service_client
windows_client=build/windows/tests/service/client/service_client.exe
linux_service=build/linux/src/service/daemon/NvSysInfoService
windows_service=build/windows/src/service/daemon/NvSysInfoService.exe
fixtures=tests/fixtures/service
for file in "$linux_peer" "$windows_peer" "$linux_client" "$windows_client" "$linux_service" \
  "$windows_service"; do
  if [ ! -f "$file" ]; then
    echo "interop: $file is missing; build the linux and windows presets first"
    exit 1
  fi
done

work="$root/build/interop"
export WINEPREFIX="$work/wineprefix"
export WINEDEBUG=-all
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)
# A wineserver that an earlier run left would outlive its prefix.
[ -d "$WINEPREFIX" ] && { "$wineserver" -k 2>/dev/null || true; }
rm -rf "$work"
mkdir -p "$WINEPREFIX"
service_name=NvSysInfoService
# Time limits, in seconds, of one Wine command, of a client's whole run and
# of the wait for a service to start or stop.
command_limit=120
client_limit=180
state_limit=60

wine() { timeout "$command_limit" scripts/wine-run.sh "$@"; }
# The Windows form of a path, for the programs under Wine.
windows_path() { wine winepath -w "$1" | tr -d '\r'; }
free_port() {
  python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}
# Services.Ini for a sandbox: the port, a channel key other than the
# installed one (both sides must read it) and time-outs that bear a slow Wine.
write_services_ini() {
  printf '[SysInfoService]\r\nPort=%s\r\nChannelKey=%s\r\nReadTimeoutMs=30000\r\nWriteTimeoutMs=30000\r\n' \
    "$2" 5f0e2a91c4d7b3e8a6f1092d4c7e3b5a >"$1"
}
# The state number that Wine's service control manager reports, or nothing.
windows_service_state() {
  wine sc query "$service_name" 2>/dev/null | tr -d '\r' | sed -n 's/^ *STATE *: *\([0-9]\).*/\1/p'
}
# Waits for the Windows service to reach state $1 or to stop; true when it
# reached $1.
wait_windows_service() {
  local state=""
  local end=$((SECONDS + state_limit))
  while [ "$SECONDS" -lt "$end" ]; do
    state=$(windows_service_state)
    [ "$state" = "$1" ] && return 0
    [ "$state" = 1 ] && return 1
    sleep 0.5
  done
  return 1
}

windows_service_registered=0
linux_service_pid=""
cleanup() {
  if [ -n "$linux_service_pid" ] && kill -0 "$linux_service_pid" 2>/dev/null; then
    kill -KILL "$linux_service_pid" 2>/dev/null
    wait "$linux_service_pid" 2>/dev/null
  fi
  if [ "$windows_service_registered" -eq 1 ]; then
    wine sc stop "$service_name" >/dev/null 2>&1
    wait_windows_service 1 >/dev/null 2>&1
    wine sc delete "$service_name" >/dev/null 2>&1
  fi
  "$wineserver" -k 2>/dev/null || true
}
trap cleanup EXIT
# An interrupted run cleans up too.
trap 'exit 130' INT TERM

# The prefix, then one wineserver for the whole run, so each Wine start is
# quick. In the session that made the prefix, Wine's service control manager
# finds no service created afterwards, so the run starts a session of its
# own.
"$wineserver" -p
if ! wine wineboot -i >"$work/wineboot.log" 2>&1; then
  echo "interop: the Wine prefix could not be made"
  cat "$work/wineboot.log"
  exit 1
fi
"$wineserver" -k
"$wineserver" -p

passed=0
failed=0
# report NAME OK LOG...: counts the direction, and shows its logs when it failed.
report() {
  local name=$1 ok=$2
  shift 2
  if [ "$ok" -eq 1 ]; then
    echo "interop: $name: ok"
    passed=$((passed + 1))
  else
    for log in "$@"; do
      [ -f "$log" ] && { echo "-- $log"; cat "$log"; }
    done
    failed=$((failed + 1))
  fi
}

# peer NAME SERVER_COMMAND... -- CLIENT_COMMAND...; the client gets the port.
peer() {
  local name=$1
  shift
  local server=() client=()
  while [ "$1" != "--" ]; do server+=("$1"); shift; done
  shift
  client=("$@")
  local port_file="$work/$name.port"
  timeout "$client_limit" "${server[@]}" "$port_file" 2 >"$work/$name.server.log" 2>&1 &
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
  elif ! timeout "$client_limit" "${client[@]}" "$(tr -d '\r\n' <"$port_file")" \
    >"$work/$name.client.log" 2>&1; then
    echo "interop: $name: the client failed"
    ok=0
  fi
  if ! wait "$server_pid"; then
    echo "interop: $name: the server failed"
    ok=0
  fi
  report "$name" "$ok" "$work/$name.server.log" "$work/$name.client.log"
}

# After the client's write, the stored record must be the merged fixture.
check_stored_record() {
  local name=$1 stored=$2/Velmo/SysInfoData/Servers/0815/Basic.txt
  if ! cmp -s "$stored" "$fixtures/SetServer.merged.txt"; then
    echo "interop: $name: the stored record differs from $fixtures/SetServer.merged.txt"
    return 1
  fi
}

# The Linux client against NvSysInfoService.exe as a real service in Wine's
# service control manager, its "Common AppData" pointed at the sandbox.
linux_to_windows_service() {
  local name=linux-to-windows-service
  local sandbox="$work/$name" log="$work/$name.log" client_log="$work/$name.client.log"
  local common="$sandbox/common"
  mkdir -p "$common/Velmo"
  cp -r "$fixtures/SysInfoData" "$common/Velmo/"
  write_services_ini "$common/Velmo/Services.Ini" "$(free_port)"
  local ok=1
  local common_windows exe_windows
  common_windows=$(windows_path "$common")
  exe_windows=$(windows_path "$root/$windows_service")
  if [ -z "$common_windows" ] || [ -z "$exe_windows" ]; then
    echo "interop: $name: winepath gave no Windows path"
    ok=0
  elif ! wine reg add 'HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Explorer\User Shell Folders' \
    /v 'Common AppData' /t REG_EXPAND_SZ /d "$common_windows" /f >"$log" 2>&1; then
    echo "interop: $name: wine reg add of Common AppData failed"
    ok=0
  elif ! wine sc create "$service_name" binPath= "\"$exe_windows\"" >>"$log" 2>&1; then
    echo "interop: $name: wine sc create failed"
    ok=0
  else
    windows_service_registered=1
    if ! wine sc start "$service_name" >>"$log" 2>&1; then
      echo "interop: $name: wine sc start failed"
      ok=0
    elif ! wait_windows_service 4; then
      echo "interop: $name: the service did not reach the running state within ${state_limit}s"
      wine sc query "$service_name" >>"$log" 2>&1
      ok=0
    else
      if ! timeout "$client_limit" "$linux_client" "$common/Velmo/Services.Ini" "$fixtures" \
        >"$client_log" 2>&1; then
        echo "interop: $name: the client failed"
        ok=0
      fi
      check_stored_record "$name" "$common" || ok=0
    fi
    if [ "$(windows_service_state)" != 1 ]; then
      if ! wine sc stop "$service_name" >>"$log" 2>&1 || ! wait_windows_service 1; then
        echo "interop: $name: the service did not stop within ${state_limit}s"
        ok=0
      fi
    fi
    if wine sc delete "$service_name" >>"$log" 2>&1; then
      windows_service_registered=0
    else
      echo "interop: $name: wine sc delete failed"
      ok=0
    fi
  fi
  report "$name" "$ok" "$log" "$client_log"
}

# The Windows client under Wine against the Linux NvSysInfoService in the
# foreground, as systemd runs it, with its registry hive and state file in
# the sandbox.
windows_to_linux_service() {
  local name=windows-to-linux-service
  local sandbox="$work/$name" log="$work/$name.log" client_log="$work/$name.client.log"
  local common="$sandbox/common" state_file="$sandbox/services/$service_name"
  mkdir -p "$common/Velmo" "$sandbox/services"
  cp -r "$fixtures/SysInfoData" "$common/Velmo/"
  write_services_ini "$common/Velmo/Services.Ini" "$(free_port)"
  printf 'WINE REGISTRY Version 2\n\n[HKEY_LOCAL_MACHINE\\\\SOFTWARE\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Explorer\\\\User Shell Folders]\n"Common AppData"="%s"\n' \
    "$common" >"$sandbox/registry.reg"
  VELMO_REGISTRY="$sandbox/registry.reg" VELMO_SERVICES_DIR="$sandbox/services" \
    "$linux_service" >"$log" 2>&1 &
  linux_service_pid=$!
  local ok=1 state="" pid="" end=$((SECONDS + state_limit))
  while [ "$SECONDS" -lt "$end" ] && kill -0 "$linux_service_pid" 2>/dev/null; do
    [ -f "$state_file" ] && read -r state pid <"$state_file"
    [ "$state" = 4 ] && break
    sleep 0.1
  done
  if [ "$state" != 4 ] || [ "$pid" != "$linux_service_pid" ]; then
    echo "interop: $name: the service did not reach the running state within ${state_limit}s"
    ok=0
  else
    local ini_windows fixtures_windows
    ini_windows=$(windows_path "$common/Velmo/Services.Ini")
    fixtures_windows=$(windows_path "$root/$fixtures")
    if [ -z "$ini_windows" ] || [ -z "$fixtures_windows" ]; then
      echo "interop: $name: winepath gave no Windows path"
      ok=0
    elif ! timeout "$client_limit" scripts/wine-run.sh "$windows_client" "$ini_windows" \
      "$fixtures_windows" >"$client_log" 2>&1; then
      echo "interop: $name: the client failed"
      ok=0
    fi
    check_stored_record "$name" "$common" || ok=0
  fi
  # SIGTERM, as systemd stops it; the service writes "stopped" and ends.
  kill -TERM "$linux_service_pid" 2>/dev/null
  end=$((SECONDS + state_limit))
  while [ "$SECONDS" -lt "$end" ] && kill -0 "$linux_service_pid" 2>/dev/null; do sleep 0.1; done
  if kill -0 "$linux_service_pid" 2>/dev/null; then
    echo "interop: $name: the service did not stop within ${state_limit}s"
    ok=0
  elif ! wait "$linux_service_pid"; then
    echo "interop: $name: the service ended with a failure"
    ok=0
  else
    read -r state pid <"$state_file"
    if [ "$state" != 1 ]; then
      echo "interop: $name: the state file says $state after the stop, not 1 (stopped)"
      ok=0
    fi
  fi
  linux_service_pid=""
  report "$name" "$ok" "$log" "$client_log"
}

peer linux-to-windows scripts/wine-run.sh "$windows_peer" serve -- "$linux_peer" call
peer windows-to-linux "$linux_peer" serve -- scripts/wine-run.sh "$windows_peer" call
linux_to_windows_service
windows_to_linux_service

echo "interop: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
