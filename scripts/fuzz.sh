#!/usr/bin/env bash
# Builds the fuzz preset (clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs each fuzz target for N seconds
# (default 60), or only the targets named after N:
#
#     bash scripts/fuzz.sh [seconds] [name...]      e.g. scripts/fuzz.sh 600 ini_file
#
# Each target starts from its corpus in fuzz/corpus/<name>/ and writes what
# it finds to build/fuzz/corpus/<name>/, never into the tree. A crash leaves
# its input in build/fuzz/crashes/<name>/; copy it into fuzz/corpus/<name>/
# as a reproducer, which every build's tests then replay. Ends with one line
# per target: runs, exec/s, and whether it crashed.
set -uo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
bash scripts/setup.sh || exit 1

seconds=${1:-60}
shift || true
names=("$@")
if [ ${#names[@]} -eq 0 ]; then
  for dir in fuzz/corpus/*/; do names+=("$(basename "$dir")"); done
fi

cmake --preset fuzz >/dev/null && cmake --build --preset fuzz -j "$(nproc)" || exit 1

status=0
summary=()
for name in "${names[@]}"; do
  program=build/fuzz/fuzz/fuzz_$name
  if [ ! -x "$program" ]; then
    echo "no fuzz target $name"
    status=1
    continue
  fi
  mkdir -p "build/fuzz/corpus/$name" "build/fuzz/crashes/$name"
  log=build/fuzz/$name.log
  echo "== $name ($seconds s)"
  "$program" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
    -artifact_prefix="build/fuzz/crashes/$name/" \
    "build/fuzz/corpus/$name" "fuzz/corpus/$name" >"$log" 2>&1
  rc=$?
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$')
  rate=$(grep -o 'stat::average_exec_per_sec: *[0-9]*' "$log" | grep -o '[0-9]*$')
  if [ "$rc" -eq 0 ]; then
    result=ok
  else
    result="CRASH (see $log)"
    status=1
  fi
  summary+=("$(printf '%-18s %10s runs %8s exec/s  %s' "$name" "${runs:-?}" "${rate:-?}" "$result")")
done
printf '%s\n' "${summary[@]}"
exit $status
