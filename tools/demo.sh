#!/usr/bin/env bash
# Builds a patch program from the example project unattended, with the self-test, and applies it to an
# "installed" copy: first the Windows patch program, signed with a certificate made here and checked by
# osslsigncode verify, under Wine, then the Linux one natively, then the Windows patch program built by the
# Windows builder QzPatchStd.exe under Wine.
# Usage: tools/demo.sh [DIST_DIR [WINDOWS_DIST_DIR]]   (default build/dist and build/dist-win; run through `make demo`)
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
dist=${1:-$root/build/dist}
windist=${2:-$root/build/dist-win}
demo=$root/build/demo
example=$root/examples/lager
builder=$dist/QzPatchStd

if [ ! -x "$builder" ]; then
  echo "demo: $builder is missing; run 'make' first" >&2
  exit 2
fi

crc() { python3 -c 'import sys, zlib; print("0x%x" % zlib.crc32(open(sys.argv[1], "rb").read()))' "$1"; }
rule() { printf '\n=== %s ===\n' "$*"; }
indent() { sed 's/^/    /'; }

# A code-signing certificate of a CA made for the demo (openssl), its password in a file of the owner's alone.
cert=$demo/cert
make_certificate() {
  rm -rf "$cert"
  mkdir -p "$cert"
  (
    cd "$cert" || exit 1
    umask 077
    openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.crt -days 30 -subj '/CN=QzPatch Demo CA' \
      -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign,cRLSign &&
    openssl req -newkey rsa:2048 -nodes -keyout vendor.key -out vendor.csr -subj '/CN=Olvenar Demo' &&
    printf 'basicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature\nextendedKeyUsage=codeSigning\n' >vendor.ext &&
    openssl x509 -req -in vendor.csr -CA ca.crt -CAkey ca.key -CAcreateserial -out vendor.crt -days 30 \
      -extfile vendor.ext &&
    printf 'demo-kennwort' >vendor.pass &&
    openssl pkcs12 -export -out vendor.p12 -inkey vendor.key -in vendor.crt -certfile ca.crt -passout file:vendor.pass
  ) >"$demo/cert.log" 2>&1
}

status=0
run_target() {
  local target=$1
  local work=$demo/$target
  rm -rf "$work"
  mkdir -p "$work/installed"
  cp "$example/alt/lager.cfg" "$work/installed/lager.cfg"

  local built
  if [ "$target" = windows-builder ]; then
    rule "$target: unattended build of examples/lager/lager.QzPatchStd by QzPatchStd.exe under Wine"
    echo "(signing is left to the Linux builder here: Wine has the system's signing interface but does not sign)"
    "$root/tools/wine-run" "$windist/QzPatchStd.exe" "Z:$example/lager.QzPatchStd" /compile /quit /selftest 2>&1 |
      tr -d '\r' | indent
    built=${PIPESTATUS[0]}
    echo "QzPatchStd.exe exit code: $built"
  else
    local switches=(-compile -quit -selftest)
    if [ "$target" = linux ]; then
      rule "$target: unattended build of examples/lager/lager.QzPatchStd with the self-test"
      switches+=(-target linux)
    else
      rule "$target: unattended build of examples/lager/lager.QzPatchStd, signed, with the self-test"
      switches+=(-sign "$cert/vendor.p12" -signpass "file:$cert/vendor.pass")
    fi
    # The self-test of the Windows patch program runs under Wine in the project's own prefix.
    WINEPREFIX=${WINEPREFIX:-$root/build/wineprefix} WINEDEBUG=${WINEDEBUG:--all} \
      "$builder" "$example/lager.QzPatchStd" "${switches[@]}" 2>&1 | indent
    built=${PIPESTATUS[0]}
    echo "QzPatchStd exit code: $built"
  fi
  if [ "$built" -ne 0 ]; then
    echo "$target: no patch program was made"
    status=1
    return
  fi
  if [ "$target" = windows-builder ]; then
    cp "$windist/Patch/lager/Setup.exe" "$work/Setup.exe"
  else
    cp "$dist/Patch/lager/Setup.exe" "$work/Setup.exe"
  fi
  echo "patch program: $work/Setup.exe ($(stat -c %s "$work/Setup.exe") bytes)"
  if [ "$target" = windows ]; then
    rule "$target: osslsigncode verify -CAfile build/demo/cert/ca.crt -in build/demo/$target/Setup.exe"
    osslsigncode verify -CAfile "$cert/ca.crt" -in "$work/Setup.exe" 2>&1 | grep -E 'Signer|Subject:|verification|Succeeded|Failed' | indent
    if [ "${PIPESTATUS[0]}" -eq 0 ]; then
      echo "result: OK (the signature is accepted)"
    else
      echo "result: UNEXPECTED (osslsigncode verify refused the signature)"
      status=1
    fi
  fi

  local installed=$work/installed/lager.cfg
  local expected
  expected=$(crc "$example/neu/lager.cfg")
  for pass in 1 2; do
    rule "$target: run $pass of Setup.exe on build/demo/$target/installed"
    echo "checksum before: $(crc "$installed")   (old $(crc "$example/alt/lager.cfg"), new $expected)"
    if [ "$target" != linux ]; then
      "$root/tools/wine-run" "$work/Setup.exe" /path "Z:$work/installed" 2>&1 | indent
    else
      "$work/Setup.exe" -path "$work/installed" </dev/null 2>&1 | indent
    fi
    local code=${PIPESTATUS[0]}
    local after
    after=$(crc "$installed")
    echo "exit code: $code   (1 = updated, 0 = already the new version)"
    echo "checksum after:  $after"
    local want=1
    [ "$pass" = 2 ] && want=0
    if [ "$code" = "$want" ] && [ "$after" = "$expected" ]; then
      echo "result: OK"
    else
      echo "result: UNEXPECTED (wanted exit code $want and checksum $expected)"
      status=1
    fi
  done
}

mkdir -p "$demo"
if ! command -v wine >/dev/null 2>&1; then
  rule "windows: skipped (wine is not installed)"
elif ! command -v osslsigncode >/dev/null 2>&1 || ! make_certificate; then
  rule "windows: skipped (osslsigncode or openssl missing or failing: see build/demo/cert.log)"
  status=1
else
  run_target windows
fi
run_target linux
if ! command -v wine >/dev/null 2>&1; then
  rule "windows-builder: skipped (wine is not installed)"
elif [ ! -f "$windist/QzPatchStd.exe" ]; then
  rule "windows-builder: skipped ($windist/QzPatchStd.exe is missing)"
else
  run_target windows-builder
fi

rule "summary"
if [ "$status" -eq 0 ]; then echo "demo: all runs as expected"; else echo "demo: something went wrong (see above)"; fi
exit $status
