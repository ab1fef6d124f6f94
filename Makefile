# The two commands a new user needs: `make run` and `make test`.
PREFIX ?= /usr/local
DEMO := build/demo

# Debian packages that building the program needs, and those the tests and
# benchmarks add.
BUILD_PACKAGES := cmake ninja-build g++
TEST_PACKAGES := $(BUILD_PACKAGES) googletest libgtest-dev libvterm-dev pkg-config
BENCH_PACKAGES := $(BUILD_PACKAGES) libbenchmark-dev time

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

.PHONY: build run test test-asan bench install build-deps test-deps bench-deps clean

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

install: build
	install -d $(DESTDIR)$(PREFIX)/bin
	install -m 755 build/vornel $(DESTDIR)$(PREFIX)/bin/vornel

clean:
	rm -rf build
