#!/usr/bin/env bash
# Help viewer figures: generates a help file of BENCH_TOPICS topics (default 20000) with chmcmd
# and times catalogue, one topic, search and the print-all document on it.
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
bench=${BENCH_DIR:-$root/build/bench}/help
topics=${BENCH_TOPICS:-20000}
tool=${QZ_VIEWER_BENCH:-$root/build/native/bench/qz_viewer_bench}
[ -x "$tool" ] || { echo "qz_viewer_bench not built (run make first)"; exit 0; }
if [ ! -f "$bench/ref.chm" ] || [ "$(cat "$bench/topics" 2>/dev/null)" != "$topics" ]; then
  rm -rf "$bench" && mkdir -p "$bench"
  echo "generating a help file of $topics topics in $bench"
  python3 "$root/bench/gen_help.py" "$bench" "$topics" || exit 1
  start=$(date +%s.%N)
  (cd "$bench" && chmcmd --no-html-scan ref.hhp >/dev/null 2>&1) || { echo "chmcmd failed"; exit 1; }
  echo "chmcmd: $(echo "$(date +%s.%N) - $start" | bc) s, $(stat -c %s "$bench/ref.chm") bytes"
  echo "$topics" >"$bench/topics"
fi
echo "help viewer on $bench/ref.chm"
"$tool" "$bench/ref.chm" Funktion Seltenheit Größe nirgendwo | sed 's/^/   /'
