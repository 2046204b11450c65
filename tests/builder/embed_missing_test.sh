#!/bin/sh
# embed.cmake for a Windows resource whose input is missing, then present: the resource
# script compiles either way, a program links with it without a word from the linker,
# and only the present image becomes the resource "Patcher1" 131.
# Usage: embed_missing_test.sh CMAKE EMBED_SCRIPT WINDRES CC
set -eu
cmake=$1 embed=$2 windres=$3 cc=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf 'int main(void) { return 0; }\n' >"$work/main.c"
# The program's other resources: the linker merges them all.
printf 'another resource' >"$work/other.bin"
printf '1 RCDATA "%s"\n' "$work/other.bin" >"$work/other.rc"
"$windres" "$work/other.rc" -O coff -o "$work/other.o"
link() {
  "$cmake" -DINPUT="$1" -DOUTPUT_DIR="$work" -DSYMBOL=qz_patcher_linux -DWINDOWS=OFF \
    -DRC_TYPE=Patcher1 -DRC_ID=131 -P "$embed"
  "$windres" "$work/qz_patcher_linux.rc" -O coff -o "$work/resources.o"
  said=$("$cc" "$work/main.c" "$work/other.o" "$work/resources.o" -o "$work/program.exe" 2>&1) || { echo "$said"; exit 1; }
  if [ -n "$said" ]; then echo "the linker complained: $said"; exit 1; fi
}
link "$work/not-built-yet"
if LC_ALL=C grep -qaP 'P\x00A\x00T\x00C\x00H\x00E\x00R\x001\x00' "$work/program.exe"; then echo "a missing image left a Patcher1 resource"; exit 1; fi
printf 'the Linux patcher image' >"$work/qzpatch"
link "$work/qzpatch"
grep -q 'the Linux patcher image' "$work/program.exe" || { echo "the present image is not in the program"; exit 1; }
echo "ok"
