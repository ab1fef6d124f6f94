# The two commands a new user needs: `make run` and `make test`.
PREFIX ?= /usr/local
DEMO := build/demo

# Debian packages that building the program needs, and those the tests and
# benchmarks add.
BUILD_PACKAGES := cmake ninja-build g++
TEST_PACKAGES := $(BUILD_PACKAGES) googletest libgtest-dev libvterm-dev pkg-config
BENCH_PACKAGES := $(BUILD_PACKAGES) libbenchmark-dev time
DEB_PACKAGES := $(BUILD_PACKAGES) build-essential debhelper dpkg-dev lintian
PACKAGE_CHECK_PACKAGES := $(DEB_PACKAGES) man-db mandoc

# Installs the missing packages of a list when run as root; otherwise names
# the one apt-get command that does it.
define install_packages
	@missing=""; for p in $(1); do \
	  dpkg -s $$p >/dev/null 2>&1 || missing="$$missing $$p"; done; \
	if [ -n "$$missing" ]; then \
	  if [ "$$(id -u)" = 0 ]; then \
	    apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $$missing; \
	  else \
	    echo "Missing packages. Run: sudo apt-get install -y$$missing"; exit 1; \
	  fi; fi
endef

.PHONY: build run test test-asan bench install deb package-check build-deps test-deps \
	bench-deps deb-deps package-check-deps clean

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

build-deps:
	$(call install_packages,$(BUILD_PACKAGES))

test-deps:
	$(call install_packages,$(TEST_PACKAGES))

bench-deps:
	$(call install_packages,$(BENCH_PACKAGES))

deb-deps:
	$(call install_packages,$(DEB_PACKAGES))

package-check-deps:
	$(call install_packages,$(PACKAGE_CHECK_PACKAGES))

test: test-deps
	cmake --preset test
	cmake --build --preset test
	cp build/release/vornel build/vornel
	ctest --preset test

# The whole suite under the address and undefined-behaviour sanitizers.
test-asan: test-deps
	cmake --preset asan
	cmake --build --preset asan
	ctest --preset asan

bench: bench-deps
	cmake --preset bench
	cmake --build --preset bench
	build/bench/bench/vornel_bench
	bench/paging_bench.sh build/bench

# The program and its manual page (uncompressed), under $(DESTDIR)$(PREFIX).
install: build
	install -d $(DESTDIR)$(PREFIX)/bin $(DESTDIR)$(PREFIX)/share/man/man1
	install -m 755 build/vornel $(DESTDIR)$(PREFIX)/bin/vornel
	install -m 644 doc/vornel.1 $(DESTDIR)$(PREFIX)/share/man/man1/vornel.1

# The Debian package, built from a copy of the sources alone: build/vornel_*.deb.
deb: deb-deps
	tools/build_deb.sh

# Builds the package, installs it on this machine, tries it and removes it
# again; it needs root and says so otherwise.
package-check:
	tools/package_check.sh

clean:
	rm -rf build
