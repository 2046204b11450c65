#!/usr/bin/env bash
# Help viewer figures: search on Debian's lcl.chm (lazarus-doc-2.2, 20,112 topics; installed when
# missing) and on a generated help file of BENCH_TOPICS topics (default 20000), then print-all of
# lcl.chm into a PDF (time and size; BENCH_PRINTALL=0 leaves it out).
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
bench=${BENCH_DIR:-$root/build/bench}/help
topics=${BENCH_TOPICS:-20000}
tool=${QZ_VIEWER_BENCH:-$root/build/native/bench/qz_viewer_bench}
viewer=${QZ_VISTREL:-$root/build/dist/Tools/Vistrel}
[ -x "$tool" ] || { echo "qz_viewer_bench not built (run make first)"; exit 0; }

# A real help file that no one here wrote.
lcl_of() { dpkg -L lazarus-doc-2.2 2>/dev/null | grep '/lcl\.chm$' | head -1; }
lcl=$(lcl_of)
if [ -z "$lcl" ]; then
  echo "installing lazarus-doc-2.2 (lcl.chm)"
  if [ "$(id -u)" = 0 ]; then apt-get install -y --no-install-recommends lazarus-doc-2.2 >/dev/null
  else sudo apt-get install -y --no-install-recommends lazarus-doc-2.2 >/dev/null; fi
  lcl=$(lcl_of)
fi

if [ ! -f "$bench/ref.chm" ] || [ "$(cat "$bench/topics" 2>/dev/null)" != "$topics" ]; then
  rm -rf "$bench" && mkdir -p "$bench"
  echo "generating a help file of $topics topics in $bench"
  python3 "$root/bench/gen_help.py" "$bench" "$topics" || exit 1
  start=$(date +%s.%N)
  (cd "$bench" && chmcmd --no-html-scan ref.hhp >/dev/null 2>&1) || { echo "chmcmd failed"; exit 1; }
  echo "chmcmd: $(echo "$(date +%s.%N) - $start" | bc) s, $(stat -c %s "$bench/ref.chm") bytes"
  echo "$topics" >"$bench/topics"
fi

# The first search is timed from the opening of the file: it waits for the topics' texts.
if [ -n "$lcl" ]; then
  echo "help viewer on $lcl"
  "$tool" "$lcl" kylix property tbitbtn hyphen caption | sed 's/^/   /'
else
  echo "lcl.chm not available (lazarus-doc-2.2 could not be installed)"
fi
echo "help viewer on $bench/ref.chm"
"$tool" "$bench/ref.chm" Funktion Seltenheit Größe nirgendwo | sed 's/^/   /'

# Print-all of lcl.chm into one PDF, on a private X server.
[ "${BENCH_PRINTALL:-1}" = 0 ] || [ -z "$lcl" ] && exit 0
[ -x "$viewer" ] || { echo "Vistrel not built"; exit 0; }
work=$(mktemp -d /tmp/qzbench-XXXXXX)
trap 'kill "$xvfb" 2>/dev/null; rm -rf "$work"' EXIT
exec 9<> "$work/display"
Xvfb -displayfd 9 -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
display=":$(head -1 "$work/display")"
mkdir -m 700 "$work/run"
start=$(date +%s.%N)
DISPLAY=$display XDG_RUNTIME_DIR=$work/run XDG_CONFIG_HOME=$work/config NO_AT_BRIDGE=1 \
  "$viewer" -titel Hilfe -chmfile "$lcl" -pdf "$bench/lcl.pdf" -printall 2>"$work/err"
status=$?
seconds=$(echo "$(date +%s.%N) - $start" | bc)
if [ "$status" = 0 ] && [ -f "$bench/lcl.pdf" ]; then
  pages=$(pdfinfo "$bench/lcl.pdf" 2>/dev/null | sed -n 's/^Pages: *//p')
  printf '   print-all lcl.chm  %8.1f s  %6.1f MiB  %s pages\n' "$seconds" \
    "$(echo "$(stat -c %s "$bench/lcl.pdf") / 1048576" | bc -l)" "$pages"
else
  echo "   print-all lcl.chm failed (exit $status): $(head -3 "$work/err")"
fi
