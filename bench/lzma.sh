#!/usr/bin/env bash
# Patch programs with a Deflate and with an XZ (LZMA) delta member, side by side with the peers'
# patches, on the real pairs of the machine: sizes, build times, and the run times of the patch
# programs natively and under Wine.
# Targets on libLLVM: the LZMA patch program at most 22.5 MB, its run at most 2x the Deflate one's.
# Environment: QZ_DIST (default build/dist), BENCH_DIR (default build/bench), BENCH_ONLY (pairs whose
# name contains this text), BENCH_TIMEOUT (seconds per run, default 600).
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
dist=${QZ_DIST:-$root/build/dist}
bench=${BENCH_DIR:-$root/build/bench}
limit=${BENCH_TIMEOUT:-600}
work=$bench/lzma
for tool in QzPatchStd libQzUtil.so; do
  [ -e "$dist/$tool" ] || { echo "bench: $dist/$tool is missing; run 'make' first" >&2; exit 2; }
done
mkdir -p "$work"

pairs=()
for candidate in \
  "libpython-3.11:/usr/lib/x86_64-linux-gnu/libpython3.11.so.1.0:$HOME/.pyenv/versions/3.11.7/lib/libpython3.11.so.1.0" \
  "libLLVM-14-15:/usr/lib/x86_64-linux-gnu/libLLVM-14.so.1:/usr/lib/x86_64-linux-gnu/libLLVM-15.so.1"; do
  IFS=: read -r _ a b <<<"$candidate"
  if [ -f "$a" ] && [ -f "$b" ]; then pairs+=("$candidate"); else echo "lzma bench: skipping ${candidate%%:*}: not on this machine"; fi
done

# timed CMD...: wall seconds of one run into $wall ("timeout"/"failed" otherwise); the command's status in $status.
timed() {
  local t0 t1
  t0=$(date +%s%N)
  timeout "$limit" "$@" >"$work/out.txt" 2>"$work/err.txt"
  status=$?
  t1=$(date +%s%N)
  wall=$(python3 -c 'import sys; print("%.2f" % (int(sys.argv[1]) / 1e9))' $((t1 - t0)))
  [ $status -eq 124 ] && wall=timeout
  return 0
}
size() { [ -f "$1" ] && stat -c %s "$1" || echo -; }
mb() { [ "$1" = - ] && echo - || python3 -c 'import sys; print("%.2f" % (int(sys.argv[1]) / 1e6))' "$1"; }
row() { printf "%-28s %12s %9s %10s %10s %10s\n" "$@"; }
have_wine=0
command -v wine >/dev/null 2>&1 && [ -x "$root/tools/wine-run" ] && have_wine=1

for pair in "${pairs[@]}"; do
  IFS=: read -r name old new <<<"$pair"
  [ -n "${BENCH_ONLY:-}" ] && [[ "$name" != *"$BENCH_ONLY"* ]] && continue
  base=$(basename "$old")
  program=$work/program
  rm -rf "$program" "$work/installed"
  mkdir -p "$program" "$work/installed"
  cp "$dist/QzPatchStd" "$dist/libQzUtil.so" "$program/"
  cat >"$work/bench.QzPatchStd" <<XML
<?xml version="1.0" encoding="ISO-8859-1"?>
<QZPATCHER_STANDARD>
<FILENAME>$base</FILENAME>
<OLDFILENAME>$old</OLDFILENAME>
<NEWFILENAME>$new</NEWFILENAME>
<INSTALLDIR>x</INSTALLDIR>
<INSTALLPATHTYP>2</INSTALLPATHTYP>
</QZPATCHER_STANDARD>
XML
  echo
  echo "== $name (patch programs): old $(size "$old") bytes, new $(size "$new") bytes"
  row "patch" "bytes" "MB" "build s" "run s" "wine s"
  setup="$program/Patch/${base%.*}/Setup.exe"
  declare -A runs=()
  for pack in deflate lzma; do
    for target in linux windows; do
      timed "$program/QzPatchStd" "$work/bench.QzPatchStd" -compile -quit -target $target -pack $pack
      build=$wall
      [ $status -eq 0 ] || { row "QzPatch $pack ($target)" failed - "$build" - -; cat "$work/out.txt"; continue; }
      cp "$setup" "$work/Setup-$pack-$target"
      bytes=$(size "$setup")
      cp "$old" "$work/installed/$base"
      if [ $target = linux ]; then
        timed "$setup" -quiet -path "$work/installed"
        run=$wall
        [ $status -eq 1 ] && cmp -s "$work/installed/$base" "$new" || run="WRONG($status)"
        row "QzPatch $pack ($target)" "$bytes" "$(mb "$bytes")" "$build" "$run" -
        runs[$pack]=$run
      else
        winrun=-
        if [ $have_wine -eq 1 ]; then
          cp "$setup" "$work/Setup.exe"
          timed "$root/tools/wine-run" "$work/Setup.exe" /quiet /path "Z:$work/installed"
          winrun=$wall
          [ $status -eq 1 ] && cmp -s "$work/installed/$base" "$new" || winrun="WRONG($status)"
          rm -f "$work/Setup.exe"
        fi
        row "QzPatch $pack ($target)" "$bytes" "$(mb "$bytes")" "$build" - "$winrun"
      fi
    done
  done
  # The peers' patches for the same pair (their own programs apply them; sizes and creation times).
  larger=$(size "$old"); [ "$(size "$new")" -gt "$larger" ] && larger=$(size "$new")
  wlog=20; while [ $((1 << wlog)) -lt "$larger" ] && [ $wlog -lt 31 ]; do wlog=$((wlog + 1)); done
  wlog=$((wlog < 31 ? wlog + 1 : 31))
  peers=(
    "xdelta3 -9|xdelta3 -f -9 -e -s $old $new $work/d.x9|xdelta3 -f -d -s $old $work/d.x9 $work/out.bin|$work/d.x9"
    "zstd -19 --patch-from|zstd -q -f -19 --long=$wlog --patch-from=$old $new -o $work/d.zst|zstd -q -f -d --long=$wlog --patch-from=$old $work/d.zst -o $work/out.bin|$work/d.zst"
    "GenPat (NSIS)|GenPat $old $new $work/d.genpat||$work/d.genpat"
  )
  for p in "${peers[@]}"; do
    IFS='|' read -r tool create apply delta <<<"$p"
    rm -f "$delta" "$work/out.bin"
    command -v "${create%% *}" >/dev/null 2>&1 || { row "$tool" absent - - - -; continue; }
    # shellcheck disable=SC2086
    timed $create
    [ $status -eq 0 ] || { row "$tool" "$wall" - - - -; continue; }
    build=$wall run=-
    if [ -n "$apply" ]; then
      # shellcheck disable=SC2086
      timed $apply
      run=$wall
      [ $status -eq 0 ] && cmp -s "$work/out.bin" "$new" || run=WRONG
    fi
    row "$tool" "$(size "$delta")" "$(mb "$(size "$delta")")" "$build" "$run" -
  done
  if [ -n "${runs[deflate]:-}" ] && [ -n "${runs[lzma]:-}" ]; then
    python3 -c 'import sys
d, l = sys.argv[1:3]
try: print("   LZMA run / Deflate run: %.2f" % (float(l) / float(d)))
except ValueError: pass' "${runs[deflate]}" "${runs[lzma]}"
  fi
  unset runs
  rm -f "$work/d.x9" "$work/d.zst" "$work/d.genpat" "$work/out.bin" "$work"/Setup-*
done
