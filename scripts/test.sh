#!/usr/bin/env bash
# Sets up, builds and tests everything: the native Linux build, the same tests
# under AddressSanitizer and UndefinedBehaviorSanitizer and under
# ThreadSanitizer, and the Windows x64
# cross build, whose tests run under Wine; then the two builds against each
# other, the channel and the real service (scripts/interop.sh), and the two
# builds' packages against their expected contents (scripts/packages.sh).
# Ends with "N passed, N failed".
set -uo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
bash scripts/setup.sh || exit 1

presets=(${VELMO_PRESETS:-linux linux-asan linux-tsan windows})
export WINEDEBUG=-all
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}
# gtest writes one XML report per test program, under its build folder.
export GTEST_OUTPUT=xml:test-results/

stop_wine() { WINEPREFIX="$root/build/windows/wineprefix" wineserver -k 2>/dev/null || true; }
trap stop_wine EXIT

status=0
for preset in "${presets[@]}"; do
  echo "== $preset"
  find "build/$preset" -path '*test-results/*.xml' -delete 2>/dev/null || true
  if ! cmake --preset "$preset" >/dev/null || ! cmake --build --preset "$preset" -j "$(nproc)"; then
    echo "build of $preset failed"
    status=1
    continue
  fi
  ctest --preset "$preset" || status=1
done

# The two builds against each other, once both are there; one test.
interop_passed=0
interop_failed=0
if [[ " ${presets[*]} " == *" linux "* && " ${presets[*]} " == *" windows "* ]]; then
  echo "== interop"
  if bash scripts/interop.sh; then
    interop_passed=1
  else
    interop_failed=1
    status=1
  fi
fi

# The packages of the two builds against their expected contents; one test.
packages_passed=0
packages_failed=0
if [[ " ${presets[*]} " == *" linux "* && " ${presets[*]} " == *" windows "* ]]; then
  echo "== packages"
  if bash scripts/packages.sh; then
    packages_passed=1
  else
    packages_failed=1
    status=1
  fi
fi

passed=$((interop_passed + packages_passed))
failed=$((interop_failed + packages_failed))
for report in $(find "${presets[@]/#/build/}" -path '*test-results/*.xml' 2>/dev/null); do
  line=$(grep -m1 '<testsuites' "$report")
  tests=$(sed -E 's/.* tests="([0-9]+)".*/\1/' <<<"$line")
  failures=$(sed -E 's/.* failures="([0-9]+)".*/\1/' <<<"$line")
  errors=$(sed -E 's/.* errors="([0-9]+)".*/\1/' <<<"$line")
  skipped=$(grep -o 'result="skipped"' "$report" | wc -l)
  passed=$((passed + tests - failures - errors - skipped))
  failed=$((failed + failures + errors))
done
[ "$status" -eq 0 ] || [ "$failed" -gt 0 ] || failed=1
echo "$passed passed, $failed failed"
exit $status
