#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the benchmarks need; skips what is there.
set -euo pipefail

# clang and its runtime library (libFuzzer, the sanitizers) must be of one version; the
# Makefile's fuzz build takes this one.
clang_version=14

packages=(
  # build
  cmake make g++ pkg-config ninja-build
  # libraries
  zlib1g-dev liblzma-dev libzip-dev libdeflate-dev libchm-dev libpugixml-dev libgtest-dev libgmock-dev
  libwxgtk3.2-dev libwxgtk-webview3.2-dev libwebkit2gtk-4.0-dev libgtk-3-dev libx11-dev
  # Windows cross build and its test run
  g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 binutils-mingw-w64-i686 libz-mingw-w64-dev mingw-w64-tools wine wine64
  # Debian source packages of the mingw libraries (tools/win-deps.sh)
  dpkg-dev patch
  # display, screenshots, window scripting
  xvfb xauth xdotool x11-utils imagemagick openbox
  # the viewer's print-all joins its PDF parts with pdfunite; the tests read PDFs with pdftotext
  poppler-utils
  # the accessibility tree of the windows, read over AT-SPI by the window tests
  at-spi2-core libatk-adaptor python3-pyatspi dbus
  # German system messages for the builder's language test (a private locale is made from these)
  locales libc-l10n
  # archive checks and help compiler
  unzip zip p7zip-full python3 fp-utils
  # packaging: the Debian package and its checks, icons rendered at build time
  debhelper fakeroot lintian desktop-file-utils librsvg2-bin icoutils
  # signing patch programs (Authenticode) and the test certificates
  osslsigncode openssl
  # fuzzing and sanitizers
  "clang-$clang_version" "libclang-rt-$clang_version-dev"
  # benchmark peers
  xdelta3 bsdiff zstd nsis time
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
