#!/usr/bin/env bash
# The qzdelta command line: round trip, exit codes, help, and no half-written output on failure.
set -u
qz=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

head -c 200000 /dev/urandom >"$dir/old"
{ head -c 50000 "$dir/old"; printf 'inserted'; tail -c 100000 "$dir/old"; } >"$dir/new"

"$qz" create "$dir/old" "$dir/new" "$dir/delta" 2>"$dir/err" || fail "create: $?"
[ -s "$dir/err" ] && fail "no progress bar expected when stderr is not a terminal"
"$qz" apply "$dir/old" "$dir/delta" "$dir/out" || fail "apply: $?"
cmp -s "$dir/out" "$dir/new" || fail "rebuilt file differs"

"$qz" --help | grep -q "qzdelta create" || fail "help"
"$qz" >/dev/null 2>&1; [ $? -eq 1 ] || fail "no arguments: exit 1 expected"
"$qz" create "$dir/missing" "$dir/new" "$dir/d2" 2>/dev/null; [ $? -eq 2 ] || fail "missing input: exit 2 expected"
"$qz" create "$dir/old" "$dir/new" "$dir/no/such/folder/d" 2>/dev/null; [ $? -eq 10 ] || fail "bad output: exit 10 expected"

# A delta for another file fails with 5 and leaves an existing output as it was.
printf 'keep me' >"$dir/existing"
"$qz" apply "$dir/new" "$dir/delta" "$dir/existing" 2>/dev/null; [ $? -eq 5 ] || fail "wrong old file: exit 5 expected"
[ "$(cat "$dir/existing")" = "keep me" ] || fail "existing output was touched"
[ -e "$dir/existing.qzdelta-work" ] && fail "work file left behind"

# Output over one of the inputs works, since both are read before anything is written.
cp "$dir/old" "$dir/old2"
"$qz" apply "$dir/old2" "$dir/delta" "$dir/old2" || fail "apply over the old file: $?"
cmp -s "$dir/old2" "$dir/new" || fail "in-place result differs"
echo "ok"
