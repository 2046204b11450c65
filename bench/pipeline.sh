#!/usr/bin/env bash
# Times a whole unattended build of a 64 MiB pair against delta creation alone (qzdelta create).
# Target: the build takes at most 1.5 times as long as the creation.
# Usage: bench/pipeline.sh [DIST_DIR]   (default build/dist)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
dist=${1:-$root/build/dist}
work=$root/build/bench/pipeline
mkdir -p "$work"

for tool in QzPatchStd qzdelta libQzUtil.so; do
  [ -e "$dist/$tool" ] || { echo "bench: $dist/$tool is missing; run 'make' first" >&2; exit 2; }
done

old=$work/old64.bin
new=$work/new64.bin
if [ ! -f "$old" ] || [ ! -f "$new" ]; then
  echo "generating the 64 MiB pair in build/bench/pipeline/ ..."
  python3 - "$old" "$new" <<'PY'
import random, sys
# Old: a mix of incompressible blocks and text-like blocks, as in a program or database file.
# New: the old file with scattered changes, insertions and deletions (about 2 % differs).
rng = random.Random(64)
size = 64 << 20
words = [b"record", b"value", b"index", b"name", b"offset", b"table", b"entry", b"flags"]
parts = []
while sum(map(len, parts)) < size:
    if rng.random() < 0.5:
        parts.append(rng.randbytes(rng.randint(4096, 65536)))
    else:
        parts.append(b" ".join(rng.choice(words) + str(rng.randint(0, 9999)).encode() for _ in range(2000)))
old = bytearray(b"".join(parts)[:size])
new = bytearray()
at = 0
while at < len(old):
    step = rng.randint(64 << 10, 512 << 10)
    new += old[at:at + step]
    at += step
    r = rng.random()
    if r < 0.4:
        new += rng.randbytes(rng.randint(16, 4096))          # insertion
    elif r < 0.7:
        at += rng.randint(16, 4096)                           # deletion
    else:
        n = rng.randint(16, 4096)                             # change in place
        new += rng.randbytes(n)
        at += n
open(sys.argv[1], "wb").write(old)
open(sys.argv[2], "wb").write(bytes(new))
PY
fi

# A program folder of its own, so the bench never touches dist/Patch.
program=$work/program
rm -rf "$program"
mkdir -p "$program"
cp "$dist/QzPatchStd" "$dist/libQzUtil.so" "$program/"
cat > "$work/bench.QzPatchStd" <<XML
<?xml version="1.0" encoding="ISO-8859-1"?>
<QZPATCHER_STANDARD>
<FILENAME>data.bin</FILENAME>
<OLDFILENAME>$old</OLDFILENAME>
<NEWFILENAME>$new</NEWFILENAME>
<INSTALLDIR>x</INSTALLDIR>
<INSTALLPATHTYP>2</INSTALLPATHTYP>
</QZPATCHER_STANDARD>
XML

seconds() { python3 -c 'import sys; print("%.2f" % (float(sys.argv[1]) / 1e9))' "$1"; }
now() { date +%s%N; }

t0=$(now)
"$dist/qzdelta" create "$old" "$new" "$work/only.delta" >/dev/null
t1=$(now)
"$program/QzPatchStd" "$work/bench.QzPatchStd" -compile -quit -target linux >"$work/build.log" 2>&1 || {
  echo "bench: the build failed:"; cat "$work/build.log"; exit 1; }
t2=$(now)

create=$((t1 - t0))
build=$((t2 - t1))
ratio=$(python3 -c 'import sys; print("%.2f" % (int(sys.argv[2]) / int(sys.argv[1])))' "$create" "$build")
echo "pair:            $(stat -c %s "$old") -> $(stat -c %s "$new") bytes"
echo "delta creation:  $(seconds $create) s   (qzdelta create, delta $(stat -c %s "$work/only.delta") bytes)"
echo "whole build:     $(seconds $build) s   (QzPatchStd -compile -quit, Setup.exe $(stat -c %s "$program/Patch/old64/Setup.exe") bytes)"
echo "ratio:           $ratio   (target: at most 1.5)"
grep -E "Ersparnis|gepackt" "$work/build.log" | sed 's/^/build log:       /'
# A figure, not a test: the run succeeds either way and says where it stands.
if python3 -c 'import sys; sys.exit(0 if float(sys.argv[1]) <= 1.5 else 1)' "$ratio"; then
  echo "target:          met"
else
  echo "target:          missed"
fi
