#!/usr/bin/env bash
# Builds the libraries of the Windows build that Debian ships only for Linux (wxWidgets 3.2 as static
# wxMSW, libzip, pugixml, chmlib, liblzma) for x86_64-w64-mingw32, from Debian's own source packages, into a
# cache that later runs reuse: build/win-deps/prefix, one stamp per library in build/win-deps/stamps.
# A library is built again only when its stamp is missing, its recipe (build steps, compiler, patch)
# changed, or apt now fetches another version of its source package than the one it was built from.
#
# The sources come through a private apt configuration under build/win-deps/apt whose source lists
# are the machine's own apt sources with "deb-src" entries; the machine's apt set-up is not touched.
#
# Usage: tools/win-deps.sh [CACHE_DIR]   (JOBS sets the parallel jobs; heavy steps run under nice)
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
cache=${1:-$here/build/win-deps}
mkdir -p "$cache"
cache=$(cd "$cache" && pwd)
jobs=${JOBS:-$(nproc)}
host=x86_64-w64-mingw32
prefix=$cache/prefix
stamps=$cache/stamps
patches=$here/tools/win-deps
toolchain=$here/tools/mingw-w64.cmake
# Debian's mingw zlib, static: named as a file, or a link would take the DLL's import library.
zlib_a=/usr/$host/lib/libz.a
export CC=$host-gcc-posix CXX=$host-g++-posix AR=$host-ar RANLIB=$host-ranlib STRIP=$host-strip
export WINDRES=$host-windres RC=$host-windres
mkdir -p "$prefix" "$stamps" "$cache/src" "$cache/work"
# One run at a time per cache.
exec 9>"$cache/lock"
flock 9

log() { printf 'win-deps: %s\n' "$*" >&2; }

# --- a private apt configuration with source lists ---------------------------------------------
apt_dir=$cache/apt
apt_conf=$apt_dir/apt.conf

# Copies each enabled stanza of a deb822 sources file with "Types: deb-src".
deb822_sources() {
  awk '
    function flush() {
      if (n > 0 && has_deb && !disabled) {
        for (i = 1; i <= n; i++) print lines[i]
        print ""
      }
      n = 0; has_deb = 0; disabled = 0
    }
    /^[ \t]*$/ { flush(); next }
    /^[ \t]*#/ { next }
    tolower($1) == "types:" {
      for (i = 2; i <= NF; i++) if ($i == "deb") has_deb = 1
      lines[++n] = "Types: deb-src"; next
    }
    tolower($1) == "enabled:" && tolower($2) == "no" { disabled = 1 }
    { lines[++n] = $0 }
    END { flush() }
  ' "$1"
}

# Turns each "deb" line of a one-line sources file into a "deb-src" line.
one_line_sources() {
  sed -n -E 's/^[[:space:]]*deb[[:space:]]+/deb-src /p' "$1"
}

make_apt_config() {
  rm -rf "$apt_dir"
  mkdir -p "$apt_dir/sources.list.d" "$apt_dir/state/lists/partial" "$apt_dir/cache/archives/partial" \
           "$apt_dir/preferences.d"
  local f n=0
  : >"$apt_dir/sources.list"
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    deb822_sources "$f" >"$apt_dir/sources.list.d/$(basename "$f")"
    n=$((n + 1))
  done
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    one_line_sources "$f" >>"$apt_dir/sources.list"
    n=$((n + 1))
  done
  [ "$n" -gt 0 ] || { log "no apt sources on this machine"; exit 1; }
  # The configuration gets its final name only once the lists are in.
  cat >"$apt_conf.new" <<EOF
Dir::Etc::sourcelist "$apt_dir/sources.list";
Dir::Etc::sourceparts "$apt_dir/sources.list.d";
Dir::Etc::preferencesparts "$apt_dir/preferences.d";
Dir::State "$apt_dir/state";
Dir::State::status "/var/lib/dpkg/status";
Dir::Cache "$apt_dir/cache";
APT::Sandbox::User "$(id -un)";
EOF
  APT_CONFIG=$apt_conf.new apt-get -qq update >&2
  mv "$apt_conf.new" "$apt_conf"
}

# The version of a Debian source package that apt fetches now, from the private lists (no download):
# the name of the .dsc file it would fetch, "PACKAGE_VERSION.dsc" (file names leave out an epoch).
source_version() {
  [ -f "$apt_conf" ] || make_apt_config
  (cd "$cache" && APT_CONFIG=$apt_conf apt-get -qq source --print-uris "$1") |
    sed -n -E "s/^'[^']*' $1_([^ ]*)\.dsc .*/\1/p" | head -n1
}

# The version of the source package unpacked in the cache (empty when there is none).
unpacked_version() {
  local dsc
  dsc=$(find "$cache/src/$1" -mindepth 1 -maxdepth 1 -name "$1_*.dsc" 2>/dev/null | head -n1 || true)
  [ -n "$dsc" ] || return 0
  dsc=$(basename "$dsc" .dsc)
  printf '%s\n' "${dsc#"$1"_}"
}

# Fetches and unpacks a Debian source package, once per version; prints the unpacked folder. The
# package is unpacked beside its final place and moved there whole, so an interrupted fetch leaves nothing.
fetch_source() {
  local package=$1 dir
  dir=$(find "$cache/src/$package" -mindepth 1 -maxdepth 1 -type d 2>/dev/null | head -n1 || true)
  if [ -z "$dir" ] || [ "$(unpacked_version "$package")" != "$(source_version "$package")" ]; then
    [ -f "$apt_conf" ] || make_apt_config
    rm -rf "$cache/src/$package" "$cache/src/$package.part"
    mkdir -p "$cache/src/$package.part"
    log "fetching the Debian source of $package"
    (cd "$cache/src/$package.part" && APT_CONFIG=$apt_conf apt-get -qq source "$package" >&2)
    mv "$cache/src/$package.part" "$cache/src/$package"
    dir=$(find "$cache/src/$package" -mindepth 1 -maxdepth 1 -type d | head -n1)
  fi
  printf '%s\n' "$dir"
}

# What a library's build depends on: its recipe, the helpers it uses, the compilers and its patch.
recipe() {
  {
    declare -f "build_$1" work_copy cmake_cross
    printf '%s\n' "$CC" "$CXX" "$host"
    "$CXX" -dumpfullversion
    if [ -e "$patches/$1.patch" ]; then cat "$patches/$1.patch"; fi
  } | sha256sum | cut -d' ' -f1
}

# The source package a library's build fetches, as its build function names it.
source_package() {
  declare -f "build_$1" | sed -n -E 's/.*fetch_source ([^ )]+).*/\1/p' | head -n1
}

# True when the library was built by the same recipe from the source version apt fetches now. The
# stamp holds the recipe and that version; a stamp of the recipe alone (from before the versions
# were kept) was built from the source unpacked in the cache, which is fetched once per version.
fresh() {
  [ -f "$stamps/$1" ] || return 1
  local package built
  package=$(source_package "$1")
  built=$(sed -n 2p "$stamps/$1")
  [ -n "$built" ] || built=$(unpacked_version "$package")
  [ "$(sed -n 1p "$stamps/$1")" = "$(recipe "$1")" ] && [ "$built" = "$(source_version "$package")" ]
}

# Copies the unpacked source into a fresh work folder and applies our patch, if any.
work_copy() {
  local name=$1 source=$2 work=$cache/work/$1
  rm -rf "$work"
  cp -a "$source" "$work"
  if [ -e "$patches/$name.patch" ]; then patch -d "$work" -p1 -s <"$patches/$name.patch"; fi
  printf '%s\n' "$work"
}

cmake_cross() {
  nice cmake "$@" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF >/dev/null
}

# --- the libraries ------------------------------------------------------------------------------
build_pugixml() {
  local src work
  src=$(fetch_source pugixml)
  work=$(work_copy pugixml "$src")
  cmake_cross -S "$work" -B "$work/_build" -DPUGIXML_BUILD_TESTS=OFF
  nice cmake --build "$work/_build" -j "$jobs" >/dev/null
  cmake --install "$work/_build" >/dev/null
}

build_libzip() {
  local src work
  src=$(fetch_source libzip)
  work=$(work_copy libzip "$src")
  # Debian's mingw headers lack DWORD_MAX; AES comes from Windows' own bcrypt.
  cmake_cross -S "$work" -B "$work/_build" -DCMAKE_C_FLAGS="-DDWORD_MAX=0xFFFFFFFFUL" \
    -DZLIB_LIBRARY="$zlib_a" -DZLIB_INCLUDE_DIR=/usr/$host/include \
    -DENABLE_BZIP2=OFF -DENABLE_LZMA=OFF -DENABLE_ZSTD=OFF -DENABLE_GNUTLS=OFF -DENABLE_OPENSSL=OFF \
    -DENABLE_MBEDTLS=OFF -DENABLE_COMMONCRYPTO=OFF -DENABLE_WINDOWS_CRYPTO=ON \
    -DBUILD_TOOLS=OFF -DBUILD_REGRESS=OFF -DBUILD_OSSFUZZ=OFF -DBUILD_EXAMPLES=OFF -DBUILD_DOC=OFF
  nice cmake --build "$work/_build" -j "$jobs" >/dev/null
  cmake --install "$work/_build" >/dev/null
}

build_libdeflate() {
  local src work
  src=$(fetch_source libdeflate)
  work=$(work_copy libdeflate "$src")
  # Its own Makefile knows mingw and names the static library libdeflatestatic.lib.
  (cd "$work" && nice make -s -j "$jobs" CC="$CC" AR="$host-ar" libdeflatestatic.lib >/dev/null)
  install -D -m 644 "$work/libdeflatestatic.lib" "$prefix/lib/libdeflate.a"
  install -D -m 644 "$work/libdeflate.h" "$prefix/include/libdeflate.h"
}

build_xz() {
  local src work
  src=$(fetch_source xz-utils)
  work=$(work_copy xz "$src")
  # Only the library, with LZMA1 and LZMA2 alone and the CRC-32 check the builder writes: the
  # patcher reads .xz members with it, and every other filter or check, like the unrolled
  # decoder and the precomputed tables (--enable-small), would only grow each patch program.
  # The builder writes them, multi-threaded on Windows' own threads.
  (cd "$work" && nice ./configure -q --host=$host --prefix="$prefix" --disable-shared --enable-static \
     --enable-threads=vista --enable-encoders=lzma1,lzma2 --enable-decoders=lzma1,lzma2 \
     --enable-checks=crc32 --enable-small --disable-lzip-decoder --disable-microlzma \
     --disable-xz --disable-xzdec --disable-lzmadec --disable-lzmainfo \
     --disable-lzma-links --disable-scripts --disable-doc --disable-nls >/dev/null &&
   nice make -s -j "$jobs" >/dev/null && make -s install >/dev/null)
}

build_chmlib() {
  local src work
  src=$(fetch_source chmlib)
  work=$(work_copy chmlib "$src")
  # A cross configure cannot run the malloc(0) probe; the Windows runtime's malloc is fine.
  (cd "$work" && nice ./configure -q --host=$host --prefix="$prefix" --disable-shared --enable-static \
     --disable-examples ac_cv_func_malloc_0_nonnull=yes >/dev/null && nice make -s -j "$jobs" >/dev/null && make -s install >/dev/null)
}

build_wxwidgets() {
  local src work
  src=$(fetch_source wxwidgets3.2)
  work=$(work_copy wxwidgets "$src")
  mkdir -p "$work/_build"
  # Debian's tarball lacks the bundled png, jpeg, tiff, expat and zlib: zlib is Debian's mingw
  # build, the image formats and the XML parser are left out (our toolbar images are drawn).
  (cd "$work/_build" && nice ../configure -q --host=$host --prefix="$prefix" --with-msw \
     --disable-shared --enable-unicode --disable-debug_flag \
     --with-zlib=sys --without-libpng --without-libjpeg --without-libtiff --without-expat \
     --without-liblzma --without-opengl --disable-xrc --disable-mediactrl \
     --disable-svg --disable-stc --disable-ribbon --disable-propgrid --disable-richtext --disable-aui \
     --enable-webview --enable-webviewie --disable-webviewedge \
     CPPFLAGS="-I/usr/$host/include" LDFLAGS="-L/usr/$host/lib" >/dev/null &&
   nice make -s -j "$jobs" >/dev/null && make -s install >/dev/null)
}

build() {
  local name=$1
  if fresh "$name"; then return 0; fi
  local start=$SECONDS
  log "building $name for $host (first run only)"
  rm -f "$stamps/$name"
  # The compilers' chatter goes to a log that is shown only when the build fails.
  # (A subshell outside any condition, so that every failing step stops the build.)
  local status=0
  set +e
  (set -e; "build_$name") >"$cache/$name.log" 2>&1
  status=$?
  set -e
  if [ "$status" -ne 0 ]; then
    tail -n 40 "$cache/$name.log" >&2
    log "building $name failed; the whole log is $cache/$name.log"
    exit 1
  fi
  rm -rf "$cache/work/$name"
  { recipe "$name"; unpacked_version "$(source_package "$name")"; } >"$stamps/$name"
  log "$name done in $((SECONDS - start)) s"
}

[ -f "$zlib_a" ] || { log "missing $zlib_a (Debian package libz-mingw-w64-dev)"; exit 1; }
for name in pugixml libzip libdeflate xz chmlib wxwidgets; do
  build "$name"
done
