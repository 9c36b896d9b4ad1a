#!/usr/bin/env bash
# The main job on a demo machine: sets up, builds the linux preset, lays out
# a demo installation under build/demo (registry and service-state
# stand-ins, Services.Ini, the service's data folder, the hot-fix scripts and
# the installed copies), starts NvSysInfoService in the console on a free
# port, runs ModificarScriptQuiroxPorHF once, prints the log and the folders
# and stops the service.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
bash scripts/setup.sh
cmake --preset linux >/dev/null
cmake --build --preset linux -j "$(nproc)" --target ModificarScriptQuiroxPorHF NvSysInfoService

demo="$root/build/demo"
rm -rf "$demo"
mkdir -p "$demo"/{bin,common/Velmo,services,config/Scripts,pf}
key=0815

# Registry stand-in: the common application-data folder.
printf 'WINE REGISTRY Version 2\n\n[HKEY_LOCAL_MACHINE\\\\SOFTWARE\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Explorer\\\\User Shell Folders]\n"Common AppData"="%s"\n' \
  "$demo/common" >"$demo/registry.reg"
export VELMO_REGISTRY="$demo/registry.reg"
export VELMO_SERVICES_DIR="$demo/services"

port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
printf '[SysInfoService]\r\nPort=%s\r\n' "$port" >"$demo/common/Velmo/Services.Ini"
# Every log line type, so the audit lines of the run show.
printf '[LogFileHelp]\r\n**\r\n[GLOBAL]\r\nArchivo_Texto_Nivel=-1\r\n' >"$demo/common/Velmo/Log.Ini"
mkdir -p "$demo/common/Velmo/SysInfoData/Servers/$key"
printf 'ConfigDir=%s\r\n' "$demo/config" >"$demo/common/Velmo/SysInfoData/Servers/$key/Basic.txt"

# The program with its key number beside it.
cp build/linux/src/app/main/ModificarScriptQuiroxPorHF "$demo/bin/"
printf '[GENERAL]\r\nNUMEROLLAVE=%s\r\n' "$key" >"$demo/bin/DESCRIP.INI"

# The ten hot-fix files, and installed copies in every hot-fix folder but 990002.
rows="TelvarComTBL_990000.sql:990000:TelvarComTBL.sql TelvarComTBL_990001.sql:990001:TelvarComTBL.sql
TelvarComTBL_990002.sql:990002:TelvarComTBL.sql TelvarComTBL_990003.sql:990003:TelvarComTBL.sql
TelvarComTBL_991000.sql:991000:TelvarComTBL.sql TelvarComTBL_991001.sql:991001:TelvarComTBL.sql
TelvarComIDX_991000.sql:991000:TelvarComIDX.sql TelvarComSP_990003.sql:990003:TelvarComSP.sql
SorvikComTBL_991000.sql:991000:SorvikComTBL.sql SorvikComTBL_991001.sql:991001:SorvikComTBL.sql"
for row in $rows; do
  IFS=: read -r source hotfix dest <<<"$row"
  echo "-- hot-fix $source" >"$demo/config/Scripts/$source"
  [ "$hotfix" = 990002 ] && continue
  mkdir -p "$demo/pf/NvQuirox/SCRIPTS/$hotfix"
  echo "-- installed $dest" >"$demo/pf/NvQuirox/SCRIPTS/$hotfix/$dest"
done

# The service in the console; Enter on its input stops it. In the console it
# records no state, so the state file says running with its process id.
mkfifo "$demo/service.in"
build/linux/src/service/daemon/NvSysInfoService --console <"$demo/service.in" >"$demo/service.out" 2>&1 &
service=$!
exec 3>"$demo/service.in"
stop_service() {
  echo >&3 || true
  exec 3>&-
  wait "$service" || true
}
trap stop_service EXIT
printf '4 %s\n' "$service" >"$demo/services/NvSysInfoService"
for _ in $(seq 50); do
  (exec 9<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break
  sleep 0.1
done

(cd "$demo/bin" && env "ProgramFiles(x86)=$demo/pf" ./ModificarScriptQuiroxPorHF)
echo "exit code: $?"
echo "== log"
cat "$demo/common/Velmo/Logs/ModificarScriptQuiroxPorHF.log"
echo "== files"
(cd "$demo" && find config pf -type f | sort)
