#!/usr/bin/env bash
# Runs every libFuzzer program named fuzz_* in a build tree for FUZZ_SECONDS each (default 60).
# Usage: tools/run-fuzzers.sh BUILD_DIR. Corpora grow in BUILD_DIR/corpus/<name>, seeded from
# tests/*/fuzz_seeds/<name without "fuzz_">; crashes land in BUILD_DIR/artifacts/<name>/.
# Exit status: 0 when no fuzzer found a problem.
set -u
build=${1:?usage: run-fuzzers.sh BUILD_DIR}
seconds=${FUZZ_SECONDS:-60}
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$build" && pwd)

mapfile -t fuzzers < <(find "$build" -type f -name 'fuzz_*' -perm -u+x ! -name '*.*' | sort)
if [ ${#fuzzers[@]} -eq 0 ]; then
  echo "no fuzz_* programs under $build (configure with -DQZ_FUZZ=ON and clang)" >&2
  exit 1
fi

failed=()
for exe in "${fuzzers[@]}"; do
  name=$(basename "$exe")
  corpus=$build/corpus/$name
  artifacts=$build/artifacts/$name
  mkdir -p "$corpus" "$artifacts"
  for seeds in "$root"/tests/*/fuzz_seeds/"${name#fuzz_}"; do
    [ -d "$seeds" ] && cp -n "$seeds"/* "$corpus"/ 2>/dev/null
  done
  echo "== $name: ${seconds}s, corpus $(find "$corpus" -type f | wc -l) files"
  if "$exe" -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$artifacts/" "$corpus" \
      >"$build/$name.log" 2>&1; then
    grep -E "stat::number_of_executed_units|stat::peak_rss_mb" "$build/$name.log" | sed 's/^/   /'
  else
    failed+=("$name")
    echo "   FAILED, see $build/$name.log and $artifacts/"
    tail -n 30 "$build/$name.log" | sed 's/^/   /'
  fi
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzzers with findings: ${failed[*]}"
  exit 1
fi
echo "all ${#fuzzers[@]} fuzzers ran clean"
