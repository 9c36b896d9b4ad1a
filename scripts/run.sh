#!/usr/bin/env bash
# The main job on a demo machine: lays out a demo installation (Services.Ini
# with a free port, Log.Ini raised so the audit lines show, the service's
# data folder with the server record, the ten hot-fix scripts, installed
# copies in every hot-fix folder but 990002, DESCRIP.INI beside the
# program), starts NvSysInfoService, prints the folders, runs
# ModificarScriptQuiroxPorHF once, prints its log and the folders again and
# stops the service.
#   bash scripts/run.sh         the linux preset under build/demo, with the
#                               POSIX stand-ins for the registry and the
#                               service state, the service in the console
#   bash scripts/run.sh --wine  the windows preset under Wine, in a prefix
#                               of its own under build/demo-wine, the
#                               service registered and started in Wine's
#                               service control manager
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
case "${1:-}" in
  "") mode=linux ;;
  --wine) mode=wine ;;
  *)
    echo "usage: bash scripts/run.sh [--wine]" >&2
    exit 2
    ;;
esac
bash scripts/setup.sh
# An interrupted run stops what it started too (the EXIT traps below).
trap 'exit 130' INT TERM
key=0815
service_name=NvSysInfoService

free_port() {
  python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

# write_settings COMMON_VELMO PORT CONFIG_DIR: Services.Ini, Log.Ini and the
# server record of the key number, whose ConfigDir is CONFIG_DIR.
write_settings() {
  mkdir -p "$1/SysInfoData/Servers/$key"
  printf '[SysInfoService]\r\nPort=%s\r\n' "$2" >"$1/Services.Ini"
  # Every log line type, so the audit lines of the run show.
  printf '[LogFileHelp]\r\n**\r\n[GLOBAL]\r\nArchivo_Texto_Nivel=-1\r\n' >"$1/Log.Ini"
  printf 'ConfigDir=%s\r\n' "$3" >"$1/SysInfoData/Servers/$key/Basic.txt"
}

# write_scripts CONFIG_SCRIPTS PROGRAM_FILES: the ten hot-fix files, and
# installed copies in every hot-fix folder but 990002.
write_scripts() {
  local rows="TelvarComTBL_990000.sql:990000:TelvarComTBL.sql TelvarComTBL_990001.sql:990001:TelvarComTBL.sql
TelvarComTBL_990002.sql:990002:TelvarComTBL.sql TelvarComTBL_990003.sql:990003:TelvarComTBL.sql
TelvarComTBL_991000.sql:991000:TelvarComTBL.sql TelvarComTBL_991001.sql:991001:TelvarComTBL.sql
TelvarComIDX_991000.sql:991000:TelvarComIDX.sql TelvarComSP_990003.sql:990003:TelvarComSP.sql
SorvikComTBL_991000.sql:991000:SorvikComTBL.sql SorvikComTBL_991001.sql:991001:SorvikComTBL.sql"
  local row source hotfix dest
  mkdir -p "$1"
  for row in $rows; do
    IFS=: read -r source hotfix dest <<<"$row"
    echo "-- hot-fix $source" >"$1/$source"
    [ "$hotfix" = 990002 ] && continue
    mkdir -p "$2/NvQuirox/SCRIPTS/$hotfix"
    echo "-- installed $dest" >"$2/NvQuirox/SCRIPTS/$hotfix/$dest"
  done
}

# show_tree TITLE BASE FOLDER...: every file under the folders, relative to
# BASE, with its first line.
show_tree() {
  echo "== files $1"
  local base=$2
  shift 2
  (cd "$base" && find "$@" -type f | sort | while IFS= read -r file; do
    printf '%-78s %s\n' "$file" "$(head -n 1 "$file" | tr -d '\r')"
  done)
}

# The log is ANSI text with CR LF line ends.
show_log() {
  echo "== log"
  tr -d '\r' <"$1" | iconv -f WINDOWS-1252 -t UTF-8
}

run_linux() {
  cmake --preset linux >/dev/null
  cmake --build --preset linux -j "$(nproc)" --target ModificarScriptQuiroxPorHF NvSysInfoService

  local demo="$root/build/demo"
  rm -rf "$demo"
  mkdir -p "$demo"/{bin,common/Velmo,services,pf}

  # Registry stand-in: the common application-data folder.
  printf 'WINE REGISTRY Version 2\n\n[HKEY_LOCAL_MACHINE\\\\SOFTWARE\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Explorer\\\\User Shell Folders]\n"Common AppData"="%s"\n' \
    "$demo/common" >"$demo/registry.reg"
  export VELMO_REGISTRY="$demo/registry.reg"
  export VELMO_SERVICES_DIR="$demo/services"

  local port
  port=$(free_port)
  write_settings "$demo/common/Velmo" "$port" "$demo/config"
  write_scripts "$demo/config/Scripts" "$demo/pf"
  # The program with its key number beside it.
  cp build/linux/src/app/main/ModificarScriptQuiroxPorHF "$demo/bin/"
  printf '[GENERAL]\r\nNUMEROLLAVE=%s\r\n' "$key" >"$demo/bin/DESCRIP.INI"

  # The service in the console; Enter on its input stops it. In the console
  # it records no state, so the state file says running with its process id.
  mkfifo "$demo/service.in"
  build/linux/src/service/daemon/NvSysInfoService --console <"$demo/service.in" \
    >"$demo/service.out" 2>&1 &
  service=$!
  exec 3>"$demo/service.in"
  stop_service() {
    echo >&3 || true
    exec 3>&-
    wait "$service" || true
  }
  trap stop_service EXIT
  printf '4 %s\n' "$service" >"$demo/services/$service_name"
  for _ in $(seq 50); do
    (exec 9<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break
    sleep 0.1
  done

  show_tree "before the run" "$demo" config pf
  local code=0
  (cd "$demo/bin" && env "ProgramFiles(x86)=$demo/pf" ./ModificarScriptQuiroxPorHF) || code=$?
  echo "exit code: $code"
  show_log "$demo/common/Velmo/Logs/ModificarScriptQuiroxPorHF.log"
  show_tree "after the run" "$demo" config pf
}

run_wine() {
  cmake --preset windows >/dev/null
  cmake --build --preset windows -j "$(nproc)" --target ModificarScriptQuiroxPorHF NvSysInfoService

  local demo="$root/build/demo-wine"
  export WINEPREFIX="$demo/wineprefix"
  export WINEDEBUG=-all
  wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)
  # A wineserver left by an earlier run would hold the old prefix.
  "$wineserver" -k 2>/dev/null || true
  rm -rf "$demo"
  mkdir -p "$WINEPREFIX"
  # One wineserver for the whole run, so each Wine start is quick.
  "$wineserver" -p
  registered=0
  cleanup() {
    if [ "$registered" -eq 1 ]; then
      wine sc stop "$service_name" >/dev/null 2>&1 || true
      wait_service 1 || true
      wine sc delete "$service_name" >/dev/null 2>&1 || true
    fi
    "$wineserver" -k 2>/dev/null || true
  }
  trap cleanup EXIT
  wine wineboot -i >/dev/null 2>&1
  # In the session that made the prefix, Wine's service control manager
  # finds no service created afterwards: the run starts a session of its own.
  "$wineserver" -k
  "$wineserver" -p

  # The Windows machine: the program and the service in C:\Velmo\bin, the
  # hot-fix scripts in C:\Velmo\config\Scripts, the installed copies in the
  # prefix's own program-files folder, which Wine gives the program as
  # ProgramFiles(x86), and the settings in the maker's folder of the common
  # application-data folder, C:\ProgramData. The registry names that folder
  # as a fixed path: Wine's default is %ProgramData%, which a program and a
  # service of Wine's service control manager expand to different folders.
  wine reg add 'HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Explorer\User Shell Folders' \
    /v 'Common AppData' /t REG_EXPAND_SZ /d 'C:\ProgramData' /f >/dev/null
  local drive_c="$WINEPREFIX/drive_c"
  local bin="$drive_c/Velmo/bin"
  mkdir -p "$bin"
  write_settings "$drive_c/ProgramData/Velmo" "$(free_port)" 'C:\Velmo\config\'
  write_scripts "$drive_c/Velmo/config/Scripts" "$drive_c/Program Files (x86)"
  cp build/windows/src/app/main/ModificarScriptQuiroxPorHF.exe \
    build/windows/src/service/daemon/NvSysInfoService.exe "$bin/"
  printf '[GENERAL]\r\nNUMEROLLAVE=%s\r\n' "$key" >"$bin/DESCRIP.INI"

  wine sc create "$service_name" binPath= '"C:\Velmo\bin\NvSysInfoService.exe"' >/dev/null
  registered=1
  wine sc start "$service_name" >/dev/null
  if ! wait_service 4; then
    echo "$service_name did not reach the running state within ${state_limit}s" >&2
    wine sc query "$service_name" >&2 || true
    exit 1
  fi

  show_tree "before the run" "$drive_c" Velmo/config "Program Files (x86)/NvQuirox"
  local code=0
  wine 'C:\Velmo\bin\ModificarScriptQuiroxPorHF.exe' || code=$?
  echo "exit code: $code"
  show_log "$drive_c/ProgramData/Velmo/Logs/ModificarScriptQuiroxPorHF.log"
  show_tree "after the run" "$drive_c" Velmo/config "Program Files (x86)/NvQuirox"

  wine sc stop "$service_name" >/dev/null
  wait_service 1
  wine sc delete "$service_name" >/dev/null
  registered=0
  "$wineserver" -k
}

# Wine commands and the wait for the service's state, each within a limit
# (seconds).
command_limit=300
state_limit=60
wine() { timeout "$command_limit" scripts/wine-run.sh "$@"; }
# Waits for Wine's service control manager to report the state number $1;
# false on time-out or when the service stopped instead.
wait_service() {
  local state end=$((SECONDS + state_limit))
  while [ "$SECONDS" -lt "$end" ]; do
    state=$(wine sc query "$service_name" 2>/dev/null | tr -d '\r' |
      sed -n 's/^ *STATE *: *\([0-9]\).*/\1/p')
    [ "$state" = "$1" ] && return 0
    [ "$state" = 1 ] && return 1
    sleep 0.5
  done
  return 1
}

"run_$mode"
