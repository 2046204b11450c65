# make        build everything into build/dist/ (the installed program folder)
# make test   install what is missing, build, run every test (native, Windows under Wine, sanitizers)
# make demo   build a patch program from the shipped example and apply it
# make bench  time the delta engine against its peers
# make tsan   the engine and packing tests under ThreadSanitizer
# make install         the program folder to $(PREFIX)/lib/qzpatch, links, menu entries, icons, manual pages
#                      (PREFIX=/usr/local, DESTDIR honoured)
# make deb             the Debian package build/qzpatch_<version>_<arch>.deb
# make win-installer   the Windows installer build/QzPatch-Setup-<version>.exe and the portable zip
JOBS ?= $(shell nproc)
ROOT := $(CURDIR)
DIST := $(ROOT)/build/dist
# The Windows program folder: QzPatchStd.exe, QzUtil.dll, Project\ and Patch\.
WINDIST := $(ROOT)/build/dist-win
CMAKE_GEN := -G Ninja
# The fuzz build's clang: the version tools/install-deps.sh installs with its runtime library.
CLANG_VERSION := $(shell sed -n 's/^clang_version=//p' tools/install-deps.sh)
# In CI (.ci/run sets CI) a warning in our own code fails the build.
QZ_WERROR := -DQZ_WERROR=$(if $(CI),ON,OFF)

PREFIX ?= /usr/local
# The Windows program folder's files (besides Tools\Vistrel.exe), as the installer lists them too.
WIN_PROGRAM_FILES := QzPatchStd.exe QzUtil.dll QzPatch.exe QzPatcher.chm qzdelta.exe
# The program's version, kept once in the builder's about box.
VERSION := $(shell sed -n 's/.*kProgramVersion = "\(.*\)";/\1/p' builder/app/about_box.h)

.PHONY: all deps win-deps win native asan tsan test test-native test-win test-asan demo bench fuzz clean \
        install deb win-installer

all: native

deps:
	@bash tools/install-deps.sh

# wxWidgets, libzip, pugixml and chmlib for mingw, built once from Debian's sources into build/win-deps.
win-deps: deps
	@nice bash tools/win-deps.sh

win: deps win-deps
	cmake -S . -B build/win $(CMAKE_GEN) -DCMAKE_TOOLCHAIN_FILE=$(ROOT)/tools/mingw-w64.cmake \
	  -DCMAKE_BUILD_TYPE=MinSizeRel -DQZ_DIST_DIR=$(WINDIST) -DQZ_LINUX_DIST_DIR=$(DIST) $(QZ_WERROR) >/dev/null
	cmake --build build/win -j $(JOBS)

native: win
	cmake -S . -B build/native $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release -DQZ_DIST_DIR=$(DIST) \
	  -DQZ_WINDOWS_BUILD_DIR=$(ROOT)/build/win -DQZ_WINDOWS_DIST_DIR=$(WINDIST) $(QZ_WERROR) >/dev/null
	cmake --build build/native -j $(JOBS)
	@# QzPatchStd.exe carries the Linux patcher as well: the one just built.
	cmake --build build/win -j $(JOBS) --target QzPatchStd

asan: deps
	cmake -S . -B build/asan $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DQZ_SANITIZE=ON -DQZ_CORE_ONLY=ON \
	  -DQZ_DIST_DIR=$(ROOT)/build/asan/dist $(QZ_WERROR) >/dev/null
	cmake --build build/asan -j $(JOBS)

# The engine's and the archive layer's tests, where the threads are.
tsan: deps
	cmake -S . -B build/tsan $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQZ_TSAN=ON -DQZ_CORE_ONLY=ON \
	  -DQZ_DIST_DIR=$(ROOT)/build/tsan/dist >/dev/null
	cmake --build build/tsan -j $(JOBS) --target delta_test util_archive_test
	TSAN_OPTIONS=halt_on_error=1 ctest --test-dir build/tsan --output-on-failure -j $(JOBS) \
	  -R '^(CreateDelta|ApplyDelta|DeltaJob|ChunkedFile|FuzzSeeds|ArchiveExports|AddDirectory|PackDeflate)\.'

test-native: native
	ctest --test-dir build/native --output-on-failure -j $(JOBS)

test-win: win
	ctest --test-dir build/win --output-on-failure -j $(JOBS)

test-asan: asan
	ctest --test-dir build/asan --output-on-failure -j $(JOBS)

install: native
	DESTDIR="$(DESTDIR)" cmake --install build/native --prefix "$(PREFIX)"

# dh builds in build/deb from what changed since its last run (the stamp makes dh skip the build).
deb: deps win
	rm -f debian/debhelper-build-stamp
	DEB_BUILD_OPTIONS="parallel=$(JOBS)" debian/rules build >build/deb.log 2>&1 || { tail -40 build/deb.log; exit 1; }
	fakeroot debian/rules binary >>build/deb.log 2>&1 || { tail -40 build/deb.log; exit 1; }
	@ls build/qzpatch_$(VERSION)_*.deb

# NSIS over the Windows program folder, and the same folder as a zip for those who install nothing.
win-installer: native
	makensis -V2 -DVERSION=$(VERSION) -DDIST=$(WINDIST) -DOUTFILE=$(ROOT)/build/QzPatch-Setup-$(VERSION).exe \
	  -DICON=$(ROOT)/build/win/builder/icon_qzpatchstd/qzpatchstd.ico packaging/windows/qzpatch.nsi
	@# The portable folder: the program files and the empty Project and Patch folders, nothing a test left.
	rm -rf build/portable build/QzPatch-$(VERSION)-portable.zip
	mkdir -p build/portable/QzPatch/Tools build/portable/QzPatch/Project build/portable/QzPatch/Patch
	cp $(addprefix $(WINDIST)/,$(WIN_PROGRAM_FILES)) build/portable/QzPatch/
	cp $(WINDIST)/Tools/Vistrel.exe build/portable/QzPatch/Tools/
	cd build/portable && zip -qr9 ../QzPatch-$(VERSION)-portable.zip QzPatch

test: native asan deb win-installer
	@status=0; \
	ctest --test-dir build/native --output-on-failure -j $(JOBS) || status=1; \
	ctest --test-dir build/win --output-on-failure -j $(JOBS) || status=1; \
	ctest --test-dir build/asan --output-on-failure -j $(JOBS) || status=1; \
	exit $$status

demo: native
	@bash tools/demo.sh

bench: native
	@bash bench/run.sh

fuzz: deps
	CC=clang-$(CLANG_VERSION) CXX=clang++-$(CLANG_VERSION) cmake -S . -B build/fuzz $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQZ_FUZZ=ON \
	  -DQZ_CORE_ONLY=ON -DQZ_DIST_DIR=$(ROOT)/build/fuzz/dist >/dev/null
	cmake --build build/fuzz -j $(JOBS)
	@bash tools/run-fuzzers.sh build/fuzz

clean:
	rm -rf build
