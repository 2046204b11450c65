#!/usr/bin/env bash
# Builds a patch program from the example project unattended and applies it to an "installed" copy:
# first the Windows patch program under Wine, then the Linux one natively, then the Windows patch program
# built by the Windows builder QzPatchStd.exe under Wine.
# Usage: tools/demo.sh [DIST_DIR [WINDOWS_DIST_DIR]]   (default build/dist and build/dist-win; run through `make demo`)
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
dist=${1:-$root/build/dist}
windist=${2:-$root/build/dist-win}
demo=$root/build/demo
example=$root/examples/lager
builder=$dist/QzPatchStd

if [ ! -x "$builder" ]; then
  echo "demo: $builder is missing; run 'make' first" >&2
  exit 2
fi

crc() { python3 -c 'import sys, zlib; print("0x%x" % zlib.crc32(open(sys.argv[1], "rb").read()))' "$1"; }
rule() { printf '\n=== %s ===\n' "$*"; }
indent() { sed 's/^/    /'; }

status=0
run_target() {
  local target=$1
  local work=$demo/$target
  rm -rf "$work"
  mkdir -p "$work/installed"
  cp "$example/alt/lager.cfg" "$work/installed/lager.cfg"

  local built
  if [ "$target" = windows-builder ]; then
    rule "$target: unattended build of examples/lager/lager.QzPatchStd by QzPatchStd.exe under Wine"
    "$root/tools/wine-run" "$windist/QzPatchStd.exe" "Z:$example/lager.QzPatchStd" /compile /quit 2>&1 | tr -d '\r' | indent
    built=${PIPESTATUS[0]}
    echo "QzPatchStd.exe exit code: $built"
  else
    rule "$target: unattended build of examples/lager/lager.QzPatchStd"
    local switches=(-compile -quit)
    [ "$target" = linux ] && switches+=(-target linux)
    "$builder" "$example/lager.QzPatchStd" "${switches[@]}" 2>&1 | indent
    built=${PIPESTATUS[0]}
    echo "QzPatchStd exit code: $built"
  fi
  if [ "$built" -ne 0 ]; then
    echo "$target: no patch program was made"
    status=1
    return
  fi
  if [ "$target" = windows-builder ]; then
    cp "$windist/Patch/lager/Setup.exe" "$work/Setup.exe"
  else
    cp "$dist/Patch/lager/Setup.exe" "$work/Setup.exe"
  fi
  echo "patch program: $work/Setup.exe ($(stat -c %s "$work/Setup.exe") bytes)"

  local installed=$work/installed/lager.cfg
  local expected
  expected=$(crc "$example/neu/lager.cfg")
  for pass in 1 2; do
    rule "$target: run $pass of Setup.exe on build/demo/$target/installed"
    echo "checksum before: $(crc "$installed")   (old $(crc "$example/alt/lager.cfg"), new $expected)"
    if [ "$target" != linux ]; then
      "$root/tools/wine-run" "$work/Setup.exe" /path "Z:$work/installed" 2>&1 | indent
    else
      "$work/Setup.exe" -path "$work/installed" </dev/null 2>&1 | indent
    fi
    local code=${PIPESTATUS[0]}
    local after
    after=$(crc "$installed")
    echo "exit code: $code   (1 = updated, 0 = already the new version)"
    echo "checksum after:  $after"
    local want=1
    [ "$pass" = 2 ] && want=0
    if [ "$code" = "$want" ] && [ "$after" = "$expected" ]; then
      echo "result: OK"
    else
      echo "result: UNEXPECTED (wanted exit code $want and checksum $expected)"
      status=1
    fi
  done
}

mkdir -p "$demo"
if command -v wine >/dev/null 2>&1; then
  run_target windows
else
  rule "windows: skipped (wine is not installed)"
fi
run_target linux
if ! command -v wine >/dev/null 2>&1; then
  rule "windows-builder: skipped (wine is not installed)"
elif [ ! -f "$windist/QzPatchStd.exe" ]; then
  rule "windows-builder: skipped ($windist/QzPatchStd.exe is missing)"
else
  run_target windows-builder
fi

rule "summary"
if [ "$status" -eq 0 ]; then echo "demo: all runs as expected"; else echo "demo: something went wrong (see above)"; fi
exit $status
