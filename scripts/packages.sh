#!/usr/bin/env bash
# Makes the packages of the linux and windows presets with CPack and checks
# what they hold against the lists in tests/packages: the .zip's entries
# below its one top folder (windows.txt); the .deb's modes, owners and paths
# (linux.txt), its conffiles (linux-conffiles.txt), its name and its
# dependency on the C library and libcrypto's package. Needs build/linux and
# build/windows built. Ends with "packages: N passed, N failed"; exit code 1
# when a package failed.
set -uo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
expected=tests/packages
export LC_ALL=C

passed=0
failed=0
# check NAME EXPECTED_FILE ACTUAL_TEXT: the same lines, in any order.
check() {
  if diff -u --label "expected $2" --label "$1" <(sort "$2") <(sort <<<"$3"); then
    return 0
  fi
  echo "packages: $1 differs from $2"
  return 1
}

package() {
  local preset=$1 folder="build/$1/packages"
  rm -rf "$folder"
  if ! cpack --preset "$preset" >"build/$preset/cpack.log" 2>&1; then
    cat "build/$preset/cpack.log"
    echo "packages: cpack of $preset failed"
    return 1
  fi
}

windows() {
  package windows || return 1
  local zip
  zip=$(ls build/windows/packages/*.zip) || return 1
  local top
  top=$(basename "$zip" .zip)
  local entries
  entries=$(unzip -Z1 "$zip") || return 1
  # Every entry lies in the one folder named after the package.
  if grep -v "^$top/" <<<"$entries"; then
    echo "packages: entries outside $top/ in $zip"
    return 1
  fi
  check "$zip" "$expected/windows.txt" "$(sed -e "s|^$top/||" -e '/^$/d' <<<"$entries")"
}

linux() {
  package linux || return 1
  local deb
  deb=$(ls build/linux/packages/*.deb) || return 1
  local ok=0
  check "$deb" "$expected/linux.txt" "$(dpkg-deb -c "$deb" | awk '{print $1, $2, $6}')" || ok=1
  check "$deb conffiles" "$expected/linux-conffiles.txt" "$(dpkg-deb -I "$deb" conffiles)" || ok=1
  if [ "$(dpkg-deb -f "$deb" Package)" != velmo ]; then
    echo "packages: $deb is not named velmo"
    ok=1
  fi
  local depends
  depends=$(dpkg-deb -f "$deb" Depends)
  if ! grep -q 'libc6' <<<"$depends" || ! grep -q 'libssl' <<<"$depends"; then
    echo "packages: $deb depends on \"$depends\", without libc6 or libssl"
    ok=1
  fi
  return $ok
}

for preset in windows linux; do
  if "$preset"; then
    echo "packages: $preset passed"
    passed=$((passed + 1))
  else
    echo "packages: $preset failed"
    failed=$((failed + 1))
  fi
done
echo "packages: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
