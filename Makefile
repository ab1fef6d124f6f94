# The two commands a new user needs: `make run` and `make test`.
PREFIX ?= /usr/local
RELEASE_DIR := build/release
DEMO := build/demo

# Debian packages that building the program needs, and those the tests and
# benchmarks add.
BUILD_PACKAGES := cmake ninja-build g++
TEST_PACKAGES := $(BUILD_PACKAGES) googletest libgtest-dev libvterm-dev pkg-config
BENCH_PACKAGES := $(BUILD_PACKAGES) libbenchmark-dev time
DEB_PACKAGES := $(BUILD_PACKAGES) build-essential debhelper dpkg-dev lintian
PACKAGE_CHECK_PACKAGES := $(DEB_PACKAGES) man-db mandoc
FUZZ_PACKAGES := $(BUILD_PACKAGES) clang libclang-rt-dev libvterm-dev pkg-config
VALGRIND_PACKAGES := $(BUILD_PACKAGES) valgrind
# A GlusterFS volume served and mounted twice on this machine, each mount in
# a network namespace of its own, for the tests of two machines sharing one
# installation.
SHARED_PACKAGES := glusterfs-server glusterfs-client iproute2
PORTABLE_PACKAGES := g++-mingw-w64-x86-64-posix
# The Windows program is cross-built with mingw-w64 (GoogleTest for it from
# Debian's sources); its archive needs zip and mandoc; its tests run under
# wine, the end-to-end ones from a native harness (g++, GoogleTest), and
# unzip reads the archive back.
WINDOWS_PACKAGES := cmake ninja-build googletest g++-mingw-w64-x86-64-posix
WINDOWS_ZIP_PACKAGES := $(WINDOWS_PACKAGES) zip mandoc
WINDOWS_TEST_PACKAGES := $(WINDOWS_ZIP_PACKAGES) g++ libgtest-dev wine wine64 unzip

# The machines the cross builds are for, by Debian's names (ARCH=arm64), with
# the GNU triplet of each, the prefix of its cross compiler.
NATIVE_ARCH := $(shell dpkg --print-architecture)
ARCH ?= $(NATIVE_ARCH)
CROSS_TRIPLET_arm64 := aarch64-linux-gnu
CROSS_TRIPLET_armhf := arm-linux-gnueabihf
CROSS_TRIPLET_i386 := i686-linux-gnu
CROSS_TRIPLET_s390x := s390x-linux-gnu
CROSS_TRIPLET := $(CROSS_TRIPLET_$(ARCH))
CROSS_DIR := build/cross-$(ARCH)
CROSS_PACKAGES := cmake ninja-build googletest pkg-config qemu-user-static g++-$(CROSS_TRIPLET)
# The Debian package for another machine needs only its cross compiler more.
DEB_CROSS_PACKAGES := $(if $(filter-out $(NATIVE_ARCH),$(ARCH)),g++-$(CROSS_TRIPLET))

# The version, as the Debian package has it, names the archive for Windows.
VERSION := $(shell head -n 1 debian/changelog | cut -d ' ' -f 2 | tr -d '()')
WINDOWS_ZIP := build/vornel-$(VERSION)-win64.zip

# Seconds each fuzz target runs for in `make fuzz`.
FUZZ_SECONDS ?= 60
VALGRIND_DIR := build/valgrind

# Installs the missing packages of a list when run as root; otherwise names
# the one apt-get command that does it.
define install_packages
	@missing=""; for p in $(1); do \
	  dpkg -s $$p >/dev/null 2>&1 || missing="$$missing $$p"; done; \
	if [ -n "$$missing" ]; then \
	  if [ "$$(id -u)" = 0 ]; then \
	    apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $$missing; \
	  else \
	    echo "Missing packages; as root: apt-get install -y$$missing"; exit 1; \
	  fi; fi
endef

# Stops unless ARCH names one of the machines of the cross builds.
define require_cross_arch
	@[ -n "$(CROSS_TRIPLET)" ] || \
	  { echo "ARCH=$(ARCH): cross builds are for arm64, armhf, i386 and s390x" >&2; exit 1; }
endef

.PHONY: build run run-drive test check-includes check-portable test-asan test-cross windows test-windows windows-zip \
	bench fuzz valgrind install deb package-check terminal-checks build-deps test-deps cross-deps bench-deps fuzz-deps \
	valgrind-deps shared-deps test-shared portable-deps windows-deps windows-zip-deps windows-test-deps deb-deps package-check-deps clean

build: build-deps
	cmake --preset release
	cmake --build --preset release
	cp build/release/vornel build/vornel

# A fresh demo installation under build/demo, and the program run there.
run: build
	rm -rf $(DEMO)
	mkdir -p $(DEMO)
	cp -R examples/demo/. $(DEMO)/
	rm -f $(DEMO)/NODES/.keep
	cd $(DEMO) && ../vornel

# The same with a configuration kept from a DOS machine: it names
# C:\BBS\NODES\, and drive C: is the directory build/demo/c.
run-drive: build
	rm -rf $(DEMO)
	mkdir -p $(DEMO)
	cp -R examples/drive/. $(DEMO)/
	rm -f $(DEMO)/c/bbs/nodes/.keep
	cd $(DEMO) && VORNEL_DRIVE_C=c ../vornel

build-deps:
	$(call install_packages,$(BUILD_PACKAGES))

test-deps:
	$(call install_packages,$(TEST_PACKAGES))

bench-deps:
	$(call install_packages,$(BENCH_PACKAGES))

deb-deps:
	$(if $(DEB_CROSS_PACKAGES),$(require_cross_arch))
	$(call install_packages,$(DEB_PACKAGES) $(DEB_CROSS_PACKAGES))

# The pty tests need libvterm for the other machine: Debian's package for it
# (libvterm-dev:arm64) installs once dpkg takes that machine's packages, and
# only while the archive holds the C library of that machine in the version
# this one has. Without it the pty tests are left out of the cross build.
cross-deps:
	$(require_cross_arch)
	$(call install_packages,$(CROSS_PACKAGES))
	@if dpkg -s libvterm-dev:$(ARCH) >/dev/null 2>&1; then :; \
	elif [ "$$(id -u)" != 0 ]; then \
	  echo "No libvterm-dev:$(ARCH), so no pty tests. As root: dpkg --add-architecture $(ARCH);" \
	    "apt-get update; apt-get install -y libvterm-dev:$(ARCH)"; \
	else \
	  { dpkg --print-foreign-architectures | grep -qx $(ARCH) || dpkg --add-architecture $(ARCH); } && \
	  apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq libvterm-dev:$(ARCH) || \
	  echo "libvterm-dev:$(ARCH) does not install here: the cross build leaves the pty tests out"; \
	fi

package-check-deps:
	$(call install_packages,$(PACKAGE_CHECK_PACKAGES))
fuzz-deps:
	$(call install_packages,$(FUZZ_PACKAGES))

valgrind-deps:
	$(call install_packages,$(VALGRIND_PACKAGES))

shared-deps:
	$(call install_packages,$(SHARED_PACKAGES))

portable-deps:
	$(call install_packages,$(PORTABLE_PACKAGES))

windows-deps:
	$(call install_packages,$(WINDOWS_PACKAGES))

windows-zip-deps:
	$(call install_packages,$(WINDOWS_ZIP_PACKAGES))

windows-test-deps:
	$(call install_packages,$(WINDOWS_TEST_PACKAGES))

test: test-deps check-includes
	cmake --preset test
	cmake --build --preset test
	cp build/release/vornel build/vornel
	tools/run_ctest.sh test build/release

# No include leaves its folder: "../files/channels.hpp" would go around the
# include trees that keep each folder to the folders it may use.
check-includes:
	tools/check_includes.sh

# Every folder outside src/platform/posix/ compiled for Windows (syntax only,
# mingw-w64): none may reach a POSIX header or a header of the POSIX host.
check-portable: portable-deps
	tools/check_portable.sh

# The unit, end-to-end and pty suites built for another machine
# (ARCH=arm64, armhf, i386 or s390x) and run there under qemu's user-mode
# emulation, GoogleTest built for it once into build/cross-$(ARCH)/googletest.
test-cross: cross-deps
	tools/build_cross_googletest.sh cmake/toolchains/$(CROSS_TRIPLET).cmake $(CROSS_DIR)/googletest
	cmake --preset cross-$(ARCH)
	cmake --build --preset cross-$(ARCH)
	ctest --preset cross-$(ARCH)

# The program for Windows, build/windows/vornel.exe, cross-built with
# mingw-w64 (the preset windows), GoogleTest built for it once into
# build/windows/googletest.
windows: windows-deps
	tools/build_cross_googletest.sh cmake/toolchains/x86_64-w64-mingw32.cmake build/windows/googletest
	cmake --preset windows
	cmake --build --preset windows --target vornel

# The archive for Windows: the program as VORNEL.EXE, README.TXT for a
# Windows sysop, the manual as plain text and a sample OXVRNL.CFG.
windows-zip: windows windows-zip-deps
	tools/windows_zip.sh $(VERSION)

# The Windows build tried under wine: its unit suite and number checks, the
# end-to-end tests that apply to Windows against vornel.exe (their
# expectations are the POSIX host's transcripts and files) through a native
# build of their harness (the preset windows-e2e), and the archive's files.
# The wine server started first serves the build's listing of the tests too;
# tools/test_windows.sh stops it.
test-windows: windows-zip windows-test-deps
	tools/wine_server.sh start
	cmake --build --preset windows
	cmake --preset windows-e2e
	cmake --build --preset windows-e2e
	tools/test_windows.sh $(WINDOWS_ZIP)

# The end-to-end tests of two machines sharing one installation: a
# GlusterFS volume with its default options, served and mounted twice on
# this machine, each client in a network namespace of its own
# (tools/shared_fs.sh), the tests given the two mount points. The volume
# goes down again however the tests end.
test-shared: test-deps shared-deps
	cmake --preset debug
	cmake --build --preset debug
	@trap 'tools/shared_fs.sh down' EXIT; trap 'exit 130' INT TERM; \
	mounts=$$(tools/shared_fs.sh up) || exit 1; \
	one=$$(echo "$$mounts" | sed -n 1p); two=$$(echo "$$mounts" | sed -n 2p); \
	[ -n "$$one" ] && [ -n "$$two" ] || { echo "test-shared: no mounts" >&2; exit 1; }; \
	VORNEL_SHARED_MOUNT_1="$$one" VORNEL_SHARED_MOUNT_2="$$two" \
	  build/debug/tests/vornel_e2e --gtest_filter='SharedInstallation*'

# The whole suite under the address and undefined-behaviour sanitizers.
test-asan: test-deps
	cmake --preset asan
	cmake --build --preset asan
	tools/run_ctest.sh asan build/asan

bench: bench-deps
	cmake --preset bench
	cmake --build --preset bench
	build/bench/bench/vornel_bench
	bench/paging_bench.sh build/bench

# Every fuzz target for FUZZ_SECONDS, from its seeds in fuzz/corpus/ copied
# to a work corpus under build/fuzz/corpus/.
fuzz: fuzz-deps
	cmake --preset fuzz
	cmake --build --preset fuzz
	fuzz/run_targets.sh build/fuzz $(FUZZ_SECONDS)

# One whole paging under valgrind's memcheck, input and output redirected:
# any error or leak fails. The program is linked with the shared C library
# here, so that memcheck sees every allocation.
valgrind: valgrind-deps
	cmake --preset shared
	cmake --build --preset shared
	rm -rf $(VALGRIND_DIR)
	mkdir -p $(VALGRIND_DIR)
	cp -R examples/demo/. $(VALGRIND_DIR)/
	rm -f $(VALGRIND_DIR)/NODES/.keep
	cd $(VALGRIND_DIR) && printf '3\rHello\r' | valgrind -q --error-exitcode=99 \
	  --leak-check=full --errors-for-leak-kinds=definite,indirect ../shared/vornel >transcript
	printf 'The Sysop says: Hello\r\n' | cmp - $(VALGRIND_DIR)/NODES/PAGE.003
	@echo "valgrind: one paging, no memory errors, no leaks"

# The program and its manual page (uncompressed), under $(DESTDIR)$(PREFIX),
# from the build that `make build` (or `make test`) left. It builds nothing:
# run as root, a build would leave files in build/ that
# only root may change. For the same reason the list of installed files that
# cmake writes into the build goes again.
install:
	@[ -f $(RELEASE_DIR)/cmake_install.cmake ] && [ -x $(RELEASE_DIR)/vornel ] || \
	  { echo "make install: no build in $(RELEASE_DIR); run make build first" >&2; exit 1; }
	DESTDIR="$(DESTDIR)" cmake --install $(RELEASE_DIR) --prefix "$(PREFIX)"
	rm -f $(RELEASE_DIR)/install_manifest.txt

# The Debian package, built from a copy of the sources alone: build/vornel_*.deb;
# with ARCH=arm64 (or armhf, i386, s390x) the package for that machine.
deb: deb-deps
	tools/build_deb.sh $(ARCH)

# Builds the package, installs it on this machine, tries it and removes it
# again; it needs root and says so otherwise.
package-check:
	tools/package_check.sh

# The paging typed into real X terminals under Xvfb, a screenshot of every
# step under build/terminal-checks/ (not part of `make test`). Installs the
# terminals when run as root. TERMINALS="xterm st" picks some; VORNEL=path
# picks the program.
terminal-checks:
	@[ -n "$(VORNEL)" ] || $(MAKE) --no-print-directory build
	tools/terminal_checks.sh $(TERMINALS)

clean:
	rm -rf build
