#!/usr/bin/env bash
# Times qzdelta against other delta tools on the same inputs and prints one table per pair.
# Environment: BENCH_DIR (inputs and work files, default build/bench), QZ_DIST (folder with qzdelta,
# default build/dist), QZ_BENCH_BIN (qz_engine_bench, default build/native/bench/qz_engine_bench),
# BENCH_TIMEOUT (seconds per peer run, default 300), BENCH_MIB (size of the synthetic pairs, default 64),
# BENCH_ONLY (run only the pairs whose name contains this text).
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
bench=${BENCH_DIR:-$root/build/bench}
dist=${QZ_DIST:-$root/build/dist}
engine=${QZ_BENCH_BIN:-$root/build/native/bench/qz_engine_bench}
limit=${BENCH_TIMEOUT:-300}
mib=${BENCH_MIB:-64}
qz=$dist/qzdelta
mkdir -p "$bench/work"
[ -x "$qz" ] || { echo "qzdelta not found in $dist (run make first)" >&2; exit 1; }

if [ ! -f "$bench/synthetic.old" ] || [ "$(stat -c %s "$bench/synthetic.old")" -ne $((mib << 20)) ]; then
  echo "generating ${mib} MiB synthetic and adversarial pairs in $bench"
  python3 "$root/bench/gen_pairs.py" "$bench" "$mib" || exit 1
fi

pairs=("synthetic:$bench/synthetic.old:$bench/synthetic.new" "adversarial:$bench/adversarial.old:$bench/adversarial.new")
# Real pairs: two versions of a large binary, where the machine has them.
for candidate in \
  "libpython-3.11:/usr/lib/x86_64-linux-gnu/libpython3.11.so.1.0:$HOME/.pyenv/versions/3.11.7/lib/libpython3.11.so.1.0" \
  "libpython-3.12-3.13:$HOME/.pyenv/versions/3.12.1/lib/libpython3.12.so.1.0:$HOME/.pyenv/versions/3.13.0/lib/libpython3.13.so.1.0" \
  "libLLVM-14-15:/usr/lib/x86_64-linux-gnu/libLLVM-14.so.1:/usr/lib/x86_64-linux-gnu/libLLVM-15.so.1"; do
  IFS=: read -r _ a b <<<"$candidate"
  if [ -f "$a" ] && [ -f "$b" ]; then pairs+=("$candidate"); else echo "skipping ${candidate%%:*}: not on this machine"; fi
done

# run LABEL CMD...: wall seconds and peak RSS of one run into $wall and $rss; "timeout"/"failed" otherwise.
run() {
  local out=$bench/work/time.txt
  if /usr/bin/time -f "%e %M" -o "$out" timeout "$limit" "$@" >/dev/null 2>"$bench/work/stderr.txt"; then
    read -r wall rss <"$out"
    return 0
  fi
  local status=$?
  wall=$([ $status -eq 124 ] && echo timeout || echo failed)
  rss=-
  return 1
}

row() { printf "%-22s %10s %10s %12s %12s %10s %10s\n" "$@"; }
size() { [ -f "$1" ] && stat -c %s "$1" || echo -; }
deflated() { [ -f "$1" ] && gzip -9 -c "$1" | wc -c || echo -; }
mib_of() { [ "$1" = - ] && echo - || echo $(( $1 / 1024 )); }

for pair in "${pairs[@]}"; do
  IFS=: read -r name old new <<<"$pair"
  [ -n "${BENCH_ONLY:-}" ] && [[ "$name" != *"$BENCH_ONLY"* ]] && continue
  w=$bench/work
  # zstd's window must reach over the old file: the next power of two above the larger input.
  larger=$(size "$old"); [ "$(size "$new")" -gt "$larger" ] && larger=$(size "$new")
  wlog=20; while [ $((1 << wlog)) -lt "$larger" ] && [ $wlog -lt 31 ]; do wlog=$((wlog + 1)); done
  wlog=$((wlog < 31 ? wlog + 1 : 31))
  echo
  echo "== $name: old $(size "$old") bytes, new $(size "$new") bytes"
  row tool "create s" "apply s" "delta bytes" "deflate-9" "create MiB" "apply MiB"
  # tool: name, create command, apply command (empty: none), delta file
  tools=(
    "qzdelta|$qz create $old $new $w/d.qz|$qz apply $old $w/d.qz $w/out|$w/d.qz"
    "xdelta3 -9|xdelta3 -f -9 -e -s $old $new $w/d.x9|xdelta3 -f -d -s $old $w/d.x9 $w/out|$w/d.x9"
    "xdelta3 default|xdelta3 -f -e -s $old $new $w/d.x|xdelta3 -f -d -s $old $w/d.x $w/out|$w/d.x"
    "zstd -19 patch-from|zstd -q -f -19 --long=$wlog --patch-from=$old $new -o $w/d.zst19|zstd -q -f -d --long=$wlog --patch-from=$old $w/d.zst19 -o $w/out|$w/d.zst19"
    "zstd -3 patch-from|zstd -q -f -3 --long=$wlog --patch-from=$old $new -o $w/d.zst3|zstd -q -f -d --long=$wlog --patch-from=$old $w/d.zst3 -o $w/out|$w/d.zst3"
    "bsdiff|bsdiff $old $new $w/d.bsdiff|bspatch $old $w/out $w/d.bsdiff|$w/d.bsdiff"
    "GenPat (NSIS)|GenPat $old $new $w/d.genpat||$w/d.genpat"
  )
  for t in "${tools[@]}"; do
    IFS='|' read -r tool create apply delta <<<"$t"
    rm -f "$delta" "$w/out"
    command -v "${create%% *}" >/dev/null 2>&1 || { row "$tool" "absent" - - - - -; continue; }
    # shellcheck disable=SC2086
    if run $create; then cwall=$wall crss=$(mib_of "$rss"); else row "$tool" "$wall" - - - - -; continue; fi
    awall=- arss=-
    if [ -n "$apply" ]; then
      # shellcheck disable=SC2086
      if run $apply; then
        awall=$wall arss=$(mib_of "$rss")
        cmp -s "$w/out" "$new" || awall="WRONG"
      else
        awall=$wall
      fi
    fi
    row "$tool" "$cwall" "$awall" "$(size "$delta")" "$(deflated "$delta")" "$crss" "$arss"
  done
  if [ -x "$engine" ] && [ "$name" != adversarial ]; then
    "$engine" checksum "$new" | sed 's/^/   /'
  fi
  if [ -x "$engine" ]; then
    "$qz" create "$old" "$new" "$w/d.qz" 2>/dev/null && "$engine" apply "$old" "$w/d.qz" | sed 's/^/   /'
  fi
done

if [ -f "$root/bench/pipeline.sh" ]; then
  echo
  bash "$root/bench/pipeline.sh"
fi

# Patch programs with Deflate and with LZMA next to the peers' patches (bench/lzma.sh).
if [ -f "$root/bench/lzma.sh" ]; then
  bash "$root/bench/lzma.sh"
fi
