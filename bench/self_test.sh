#!/usr/bin/env bash
# Times what the self-test adds to a whole unattended build on the libLLVM pair (14 to 15 from Debian's
# packages, or BENCH_OLD/BENCH_NEW): a build without it, then with -selftest, for the Linux patch program
# natively and the Windows one under Wine (BENCH_WINE=0 leaves Wine out).
# Usage: bench/self_test.sh [DIST_DIR]   (default build/dist)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
dist=${1:-$root/build/dist}
work=$root/build/bench/self_test
lib=/usr/lib/x86_64-linux-gnu
old=${BENCH_OLD:-$lib/libLLVM-14.so.1}
new=${BENCH_NEW:-$lib/libLLVM-15.so.1}
for f in "$dist/QzPatchStd" "$old" "$new"; do
  [ -e "$f" ] || { echo "bench: $f is missing" >&2; exit 2; }
done
rm -rf "$work"
mkdir -p "$work"
program=$work/program
mkdir -p "$program"
cp "$dist/QzPatchStd" "$dist/libQzUtil.so" "$program/"
name=$(basename "$old")
cat >"$work/pair.QzPatchStd" <<XML
<?xml version="1.0" encoding="ISO-8859-1"?>
<QZPATCHER_STANDARD>
<FILENAME>$name</FILENAME>
<OLDFILENAME>$old</OLDFILENAME>
<NEWFILENAME>$new</NEWFILENAME>
<INSTALLDIR>bench</INSTALLDIR>
<INSTALLPATHTYP>2</INSTALLPATHTYP>
<PATCHSAVEPATH>&lt;DEFAULT&gt;</PATCHSAVEPATH>
<PATCHNAME>Setup.exe</PATCHNAME>
</QZPATCHER_STANDARD>
XML

# The build's wall time in seconds; its log goes to $work/$1.log.
timed_build() {
  local label=$1
  shift
  local start end
  start=$(date +%s.%N)
  if ! env -u DISPLAY WINEPREFIX="${WINEPREFIX:-$root/build/wineprefix}" WINEDEBUG=-all \
      "$program/QzPatchStd" "$work/pair.QzPatchStd" -compile -quit "$@" >"$work/$label.log" 2>&1; then
    echo "bench: the build '$label' failed (see $work/$label.log)" >&2
    exit 1
  fi
  end=$(date +%s.%N)
  python3 -c "print('%.1f' % ($end - $start))"
}

printf 'self-test on %s -> %s (%s and %s bytes), %s cores, load %s\n' "$old" "$new" "$(stat -c %s "$old")" \
  "$(stat -c %s "$new")" "$(nproc)" "$(cut -d' ' -f1 /proc/loadavg)"
targets=(linux)
[ "${BENCH_WINE:-1}" != 0 ] && command -v wine >/dev/null 2>&1 && targets+=(windows)
for target in "${targets[@]}"; do
  plain=$(timed_build "$target" -target "$target")
  tested=$(timed_build "$target-selftest" -target "$target" -selftest)
  grep -q "OK: Selbsttest bestanden" "$work/$target-selftest.log" || { echo "bench: no self-test in the log" >&2; exit 1; }
  printf '%-8s build %6s s   with -selftest %6s s   the self-test adds %s s\n' "$target" "$plain" "$tested" \
    "$(python3 -c "print('%.1f' % ($tested - $plain))")"
done
