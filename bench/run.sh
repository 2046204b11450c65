#!/usr/bin/env bash
# Times qzdelta and whole builds against other delta tools on the same inputs and prints one table per pair,
# then how each speed target stands.
# Environment: BENCH_DIR (inputs and work files, default build/bench), QZ_DIST (folder with qzdelta,
# QzPatchStd and libQzUtil.so, default build/dist), QZ_BENCH_BIN (qz_engine_bench, default
# build/native/bench/qz_engine_bench), BENCH_TIMEOUT (seconds per peer run, default 300), BENCH_MIB (size of the
# synthetic pairs, default 64), BENCH_ONLY (run only the pairs whose name contains this text), BENCH_WINE=0 (no
# runs of QzPatch.exe under Wine), BENCH_QUICK=1 (of the peers only xdelta3 default and zstd -3), BENCH_RUNS (runs
# behind each goal's figures, taken in turn and quoted as medians, default 3).
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
bench=${BENCH_DIR:-$root/build/bench}
dist=${QZ_DIST:-$root/build/dist}
engine=${QZ_BENCH_BIN:-$root/build/native/bench/qz_engine_bench}
limit=${BENCH_TIMEOUT:-300}
mib=${BENCH_MIB:-64}
runs=${BENCH_RUNS:-3}
qz=$dist/qzdelta
w=$bench/work
mkdir -p "$w"
[ -x "$qz" ] || { echo "qzdelta not found in $dist (run make first)" >&2; exit 1; }
cores=$(nproc)

if [ ! -f "$bench/synthetic.old" ] || [ "$(stat -c %s "$bench/synthetic.old")" -ne $((mib << 20)) ]; then
  echo "generating ${mib} MiB synthetic and adversarial pairs in $bench"
  python3 "$root/bench/gen_pairs.py" "$bench" "$mib" || exit 1
fi

# The libLLVM pair comes from Debian's packages; install them when missing.
lib=/usr/lib/x86_64-linux-gnu
if [ ! -f $lib/libLLVM-14.so.1 ] || [ ! -f $lib/libLLVM-15.so.1 ]; then
  sudo=; [ "$(id -u)" -ne 0 ] && sudo=sudo
  echo "installing libllvm14 and libllvm15 for the libLLVM pair"
  $sudo apt-get install -y -qq libllvm14 libllvm15 >/dev/null 2>&1 || echo "could not install libllvm14/libllvm15"
fi

pairs=("synthetic:$bench/synthetic.old:$bench/synthetic.new" "adversarial:$bench/adversarial.old:$bench/adversarial.new")
# Real pairs: two versions of a large binary, where the machine has them.
for candidate in \
  "libLLVM-14-15:$lib/libLLVM-14.so.1:$lib/libLLVM-15.so.1" \
  "libpython-3.12-3.13:$HOME/.pyenv/versions/3.12.1/lib/libpython3.12.so.1.0:$HOME/.pyenv/versions/3.13.0/lib/libpython3.13.so.1.0" \
  "libpython-3.11:$lib/libpython3.11.so.1.0:$HOME/.pyenv/versions/3.11.7/lib/libpython3.11.so.1.0"; do
  IFS=: read -r _ a b <<<"$candidate"
  if [ -f "$a" ] && [ -f "$b" ]; then pairs+=("$candidate"); else echo "skipping ${candidate%%:*}: not on this machine"; fi
done

# run CMD...: wall seconds, peak RSS (KiB) and processor seconds (user and system) of one run into $wall, $rss
# and $cpu; "timeout"/"failed" otherwise.
run() {
  local out=$w/time.txt user sys
  if /usr/bin/time -f "%e %M %U %S" -o "$out" timeout "$limit" "$@" >/dev/null 2>"$w/stderr.txt"; then
    read -r wall rss user sys < <(tail -1 "$out")
    cpu=$(python3 -c 'import sys; print("%.2f" % (float(sys.argv[1]) + float(sys.argv[2])))' "$user" "$sys")
    return 0
  fi
  local status=$?
  wall=$([ $status -eq 124 ] && echo timeout || echo failed)
  rss=- cpu=-
  return 1
}
# median VALUES...: the middle one ("-" when any run failed).
median() { python3 -c 'import sys; v = sys.argv[1:]; print("-" if not v or any(x in ("-", "timeout", "failed") for x in v) else "%.2f" % sorted(map(float, v))[len(v) // 2])' "$@"; }
# goal TEXT VALUE LIMIT: one line of the goals with its ratio and whether it is met.
goal() { printf "  %-44s %8s  (at most %s: %s)\n" "$1" "$2" "$3" "$(verdict "$2" "$3")"; }

row() { printf "%-24s %9s %11s %9s %10s %12s  %s\n" "$@"; }
size() { [ -f "$1" ] && stat -c %s "$1" || echo -; }
mib_of() { [ "$1" = - ] && echo - || echo $(($1 / 1024)); }
ratio() { python3 -c 'import sys; a, b = sys.argv[1:3]; print("%.2f" % (float(a) / float(b)) if b not in ("-", "0", "0.00") and a != "-" else "-")' "$1" "$2"; }
verdict() { python3 -c 'import sys; print("met" if float(sys.argv[1]) <= float(sys.argv[2]) else "missed")' "$1" "$2" 2>/dev/null || echo "-"; }
# word KEY: the value of KEY in the build's key=value line.
word() { tr ' ' '\n' <<<"$build" | sed -n "s/^$1=//p"; }

# One project file for a pair: the installed name is the old file's own.
project() {
  cat >"$w/$1.QzPatchStd" <<XML
<?xml version="1.0" encoding="ISO-8859-1"?>
<QZPATCHER_STANDARD>
<FILENAME>$(basename "$2")</FILENAME>
<OLDFILENAME>$2</OLDFILENAME>
<NEWFILENAME>$3</NEWFILENAME>
<INSTALLDIR>x</INSTALLDIR>
<INSTALLPATHTYP>2</INSTALLPATHTYP>
<PATCHSAVEPATH>$w/out-$1</PATCHSAVEPATH>
</QZPATCHER_STANDARD>
XML
}

declare -A created
for pair in "${pairs[@]}"; do
  IFS=: read -r name old new <<<"$pair"
  [ -n "${BENCH_ONLY:-}" ] && [[ "$name" != *"$BENCH_ONLY"* ]] && continue
  # zstd's window must reach over the old file: the next power of two above the larger input.
  larger=$(size "$old"); [ "$(size "$new")" -gt "$larger" ] && larger=$(size "$new")
  wlog=20; while [ $((1 << wlog)) -lt "$larger" ] && [ $wlog -lt 31 ]; do wlog=$((wlog + 1)); done
  wlog=$((wlog < 31 ? wlog + 1 : 31))
  echo
  echo "== $name: old $(size "$old") bytes, new $(size "$new") bytes ($cores cores)"
  row tool "create s" "create MiB" "apply s" "apply MiB" "output bytes"
  # tool: name, create command, apply command (empty: none), output file
  tools=(
    "qzdelta ($cores threads)|env QZ_THREADS=$cores $qz create $old $new $w/d.qz|$qz apply $old $w/d.qz $w/out|$w/d.qz"
    "qzdelta (1 thread)|env QZ_THREADS=1 $qz create $old $new $w/d1.qz||$w/d1.qz"
    "xdelta3 -9|xdelta3 -f -9 -e -s $old $new $w/d.x9|xdelta3 -f -d -s $old $w/d.x9 $w/out|$w/d.x9"
    "xdelta3 default|xdelta3 -f -e -s $old $new $w/d.x|xdelta3 -f -d -s $old $w/d.x $w/out|$w/d.x"
    "zstd -19 patch-from|zstd -q -f -19 --long=$wlog --patch-from=$old $new -o $w/d.zst19|zstd -q -f -d --long=$wlog --patch-from=$old $w/d.zst19 -o $w/out|$w/d.zst19"
    "zstd -3 patch-from|zstd -q -f -3 --long=$wlog --patch-from=$old $new -o $w/d.zst3|zstd -q -f -d --long=$wlog --patch-from=$old $w/d.zst3 -o $w/out|$w/d.zst3"
    "zstd -3 -T0 patch-from|zstd -q -f -3 -T0 --long=$wlog --patch-from=$old $new -o $w/d.zst3t||$w/d.zst3t"
    "bsdiff|bsdiff $old $new $w/d.bsdiff|bspatch $old $w/out $w/d.bsdiff|$w/d.bsdiff"
    "GenPat (NSIS)|GenPat $old $new $w/d.genpat||$w/d.genpat"
  )
  declare -A cs=() as=()
  for t in "${tools[@]}"; do
    IFS='|' read -r tool create apply delta <<<"$t"
    rm -f "$delta" "$w/out"
    if [ "${BENCH_QUICK:-0}" = 1 ] && [[ "$tool" =~ ^(xdelta3\ -9|zstd\ -19|bsdiff|GenPat) ]]; then continue; fi
    probe=${create#env QZ_THREADS=* }
    command -v "${probe%% *}" >/dev/null 2>&1 || { row "$tool" "absent" - - - -; continue; }
    # shellcheck disable=SC2086
    if run $create; then cwall=$wall crss=$(mib_of "$rss"); else row "$tool" "$wall" - - - -; continue; fi
    cs[$tool]=$cwall
    awall=- arss=- note=
    if [ -n "$apply" ]; then
      # shellcheck disable=SC2086
      if run $apply; then
        awall=$wall arss=$(mib_of "$rss")
        cmp -s "$w/out" "$new" || awall="WRONG"
      else
        awall=$wall
      fi
    fi
    as[$tool]=$awall
    [ "$tool" = "qzdelta (1 thread)" ] && { cmp -s "$w/d.qz" "$w/d1.qz" && note="same delta as with $cores threads" || note="DELTA DIFFERS from $cores threads"; }
    row "$tool" "$cwall" "$crss" "$awall" "$arss" "$(size "$delta")" "$note"
  done
  qzc=${cs["qzdelta ($cores threads)"]:--}
  created[$name]=$qzc
  zstd3=${cs["zstd -3 patch-from"]:--}

  # The whole build, natively, and its patch program run on a copy of the old file.
  build=
  if [ -x "$dist/QzPatchStd" ]; then
    # A program folder of its own, so the bench never touches dist/Patch.
    rm -rf "$w/program" "$w/out-$name"
    mkdir -p "$w/program" "$w/out-$name"
    cp "$dist/QzPatchStd" "$dist/libQzUtil.so" "$w/program/"
    project "$name" "$old" "$new"
    build=$(python3 "$root/bench/build_steps.py" "$w/program/QzPatchStd" "$w/$name.QzPatchStd" -compile -quit -target linux)
    setup=$w/out-$name/Setup.exe
    echo "whole build: $(word total) s, peak $(word rss_mib) MiB (steps: start $(word start), checksums $(word checksums)," \
      "creation $(word create), proof $(word proof), packing $(word pack), patch program $(word write)," \
      "clean-up $(word cleanup) s); packed delta $(word packed) bytes, Setup $(size "$setup") bytes"
    patchrun=-
    if [ -x "$setup" ]; then
      rm -rf "$w/inst"; mkdir -p "$w/inst"; cp "$old" "$w/inst/$(basename "$old")"
      if /usr/bin/time -f "%e %M" -o "$w/time.txt" "$setup" -quiet -path "$w/inst" >/dev/null 2>&1; [ $? -eq 1 ]; then
        read -r patchrun prss < <(tail -1 "$w/time.txt")
        cmp -s "$w/inst/$(basename "$old")" "$new" || patchrun=WRONG
      else
        patchrun=failed prss=-
      fi
      echo "patch program: $patchrun s, peak $(mib_of "${prss:--}") MiB natively (inflate, apply, both checksums, swap);" \
        "xdelta3 -d ${as["xdelta3 default"]:--} s"
    fi
    # The same under Wine, as QzPatch.exe, for the real pairs.
    if [ "${BENCH_WINE:-1}" != 0 ] && [[ "$name" == lib* ]] && command -v wine >/dev/null 2>&1; then
      rm -rf "$w/out-$name"; mkdir -p "$w/out-$name"
      "$w/program/QzPatchStd" "$w/$name.QzPatchStd" -compile -quit >/dev/null 2>&1
      rm -rf "$w/inst"; mkdir -p "$w/inst"; cp "$old" "$w/inst/$(basename "$old")"
      # Wine's own first start (its server, the prefix) is not the patch program's.
      "$root/tools/wine-run" cmd /c exit 0 >/dev/null 2>&1
      t0=$(date +%s.%N)
      "$root/tools/wine-run" "$w/out-$name/Setup.exe" /quiet /path "Z:${w//\//\\}\\inst" >/dev/null 2>&1
      status=$?
      t1=$(date +%s.%N)
      winerun=$(python3 -c 'import sys; print("%.2f" % (float(sys.argv[2]) - float(sys.argv[1])))' "$t0" "$t1")
      [ $status -eq 1 ] && cmp -s "$w/inst/$(basename "$old")" "$new" || winerun="failed($status)"
      echo "patch program under Wine: $winerun s (QzPatch.exe, Wine's start included)"
    fi
  fi

  # The issue's five goals, from runs taken in turn (creation on all threads, zstd -3 on one thread and on all,
  # the whole build), each figure the median of $runs.
  qw=() qc=() qr=() zc=() tw=() bw=() br=()
  same=yes
  for ((i = 0; i < runs; i++)); do
    # shellcheck disable=SC2086
    run env QZ_THREADS=$cores $qz create $old $new $w/g.qz; qw+=("$wall") qc+=("$cpu") qr+=("$(mib_of "$rss")")
    [ -f "$w/d1.qz" ] && ! cmp -s "$w/g.qz" "$w/d1.qz" && same=NO
    run zstd -q -f -3 --long=$wlog --patch-from=$old $new -o $w/g.zst; zc+=("$cpu")
    run zstd -q -f -3 -T0 --long=$wlog --patch-from=$old $new -o $w/g.zst; tw+=("$wall")
    if [ -n "$build" ]; then
      rm -rf "$w/out-$name"; mkdir -p "$w/out-$name"
      words=$(python3 "$root/bench/build_steps.py" "$w/program/QzPatchStd" "$w/$name.QzPatchStd" -compile -quit -target linux)
      bw+=("$(tr ' ' '\n' <<<"$words" | sed -n 's/^total=//p')") br+=("$(tr ' ' '\n' <<<"$words" | sed -n 's/^rss_mib=//p')")
    fi
  done
  qzw=$(median "${qw[@]}") qzcpu=$(median "${qc[@]}") qzrss=$(median "${qr[@]}")
  z1cpu=$(median "${zc[@]}") ztw=$(median "${tw[@]}")
  created[$name]=$qzw
  allowed=$(( ($(size "$old") + $(size "$new") + $(size "$old") / 2) >> 20 ))
  echo "goals (medians of $runs runs in turn; allowed memory old + new + old/2 = $allowed MiB):"
  goal "1 creation wall / zstd -3 -T0 wall" "$(ratio "$qzw" "$ztw")" 0.5
  echo "      ($qzw s / $ztw s; the delta on 1 thread and on $cores the same: $same)"
  goal "1 creation CPU / zstd -3 CPU (1 thread)" "$(ratio "$qzcpu" "$z1cpu")" 2
  echo "      ($qzcpu s / $z1cpu s)"
  if [ -n "$build" ]; then
    bt=$(median "${bw[@]}") bm=$(median "${br[@]}")
    goal "2 whole build / creation" "$(ratio "$bt" "$qzw")" 1.5
    goal "2 whole build / zstd -3 -T0" "$(ratio "$bt" "$ztw")" 1.2
    echo "      ($bt s; creation $qzw s, zstd -3 -T0 $ztw s)"
    goal "3 whole build peak / allowed" "$(ratio "$bm" "$allowed")" 1
    echo "      ($bm MiB)"
  fi
  goal "3 creation peak / allowed" "$(ratio "$qzrss" "$allowed")" 1
  echo "      ($qzrss MiB)"
  if [ "$name" = adversarial ] && [ -n "${created[synthetic]:-}" ]; then
    goal "4 adversarial / random creation" "$(ratio "$qzw" "${created[synthetic]}")" 2
    echo "      ($qzw s / ${created[synthetic]} s)"
  else
    echo "  4 repeated blocks: on the adversarial pair, against the synthetic one"
  fi
  if [ -n "$build" ]; then
    goal "5 patch program / xdelta3 -d" "$(ratio "$patchrun" "${as["xdelta3 default"]:--}")" 1
    echo "      ($patchrun s / ${as["xdelta3 default"]:--} s, natively)"
    # The packed member against zlib's level 9 of the same delta (gzip's 18 bytes of frame taken off); the
    # delta itself is fixed by the rules, so this is where packed sizes could grow.
    zlib9=$(( $(gzip -9 -c "$w/d.qz" | wc -c) - 18 ))
    goal "5 packed delta / zlib -9 of it" "$(python3 -c 'import sys; print("%.4f" % (int(sys.argv[1]) / int(sys.argv[2])))' "$(word packed)" "$zlib9")" 1.01
    echo "      ($(word packed) / $zlib9 bytes; packing step $(word pack) s)"
    if [[ "$name" == lib* ]]; then
      rm -rf "$w/out-$name"; mkdir -p "$w/out-$name"
      xz=$(python3 "$root/bench/build_steps.py" "$w/program/QzPatchStd" "$w/$name.QzPatchStd" -compile -quit -target linux -pack lzma |
        tr ' ' '\n' | sed -n 's/^packed=//p')
      xzmb=$(python3 -c 'import sys; print("%.2f" % (int(sys.argv[1]) / 1e6))' "$xz" 2>/dev/null || echo -)
      if [ "$name" = libLLVM-14-15 ]; then
        printf "  %-44s %8s  (at most %s: %s)\n" "5 LZMA option's packed delta, MB" "$xzmb" 22.5 "$(verdict "$xzmb" 22.5)"
      else
        printf "  %-44s %8s  (no bound for this pair)\n" "5 LZMA option's packed delta, MB" "$xzmb"
      fi
    fi
  fi
  if [ -x "$engine" ] && [ "$name" != adversarial ]; then
    "$engine" checksum "$new" | sed 's/^/  /'
  fi
  if [ -x "$engine" ] && [ -f "$w/d.qz" ]; then
    "$engine" apply "$old" "$w/d.qz" | sed 's/^/  /'
  fi
done

if [ -n "${created[adversarial]:-}" ] && [ -n "${created[synthetic]:-}" ]; then
  echo
  r=$(ratio "${created[adversarial]}" "${created[synthetic]}")
  echo "repeated blocks: adversarial ${created[adversarial]} s / random ${created[synthetic]} s = $r (at most 2: $(verdict "$r" 2))"
fi

if [ -z "${BENCH_ONLY:-}" ] && [ -f "$root/bench/pipeline.sh" ]; then
  echo
  bash "$root/bench/pipeline.sh"
fi

if [ -f "$root/bench/viewer.sh" ]; then
  echo
  bash "$root/bench/viewer.sh"
fi

# Patch programs with Deflate and with LZMA next to the peers' patches (bench/lzma.sh).
if [ -f "$root/bench/lzma.sh" ]; then
  bash "$root/bench/lzma.sh"
fi

# What the self-test adds to a whole build on the libLLVM pair (bench/self_test.sh).
if [ -z "${BENCH_ONLY:-}" ] || [[ libLLVM == *"${BENCH_ONLY}"* ]]; then
  echo
  bash "$root/bench/self_test.sh" || echo "bench: the self-test timing failed"
fi
