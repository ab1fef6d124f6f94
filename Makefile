# The two commands a new user needs: `make run` and `make test`.
PREFIX ?= /usr/local
DEMO := build/demo

# Debian packages that building the program needs, and those the tests and
# benchmarks add.
BUILD_PACKAGES := cmake ninja-build g++
TEST_PACKAGES := $(BUILD_PACKAGES) googletest libgtest-dev libvterm-dev pkg-config
BENCH_PACKAGES := $(BUILD_PACKAGES) libbenchmark-dev time
FUZZ_PACKAGES := $(BUILD_PACKAGES) clang libclang-rt-dev libvterm-dev pkg-config
VALGRIND_PACKAGES := $(BUILD_PACKAGES) valgrind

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
	    echo "Missing packages. Run: sudo apt-get install -y$$missing"; exit 1; \
	  fi; fi
endef

.PHONY: build run test test-asan bench fuzz valgrind install build-deps test-deps bench-deps \
	fuzz-deps valgrind-deps clean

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

fuzz-deps:
	$(call install_packages,$(FUZZ_PACKAGES))

valgrind-deps:
	$(call install_packages,$(VALGRIND_PACKAGES))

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

# Every fuzz target for FUZZ_SECONDS, from its seeds in fuzz/corpus/ copied
# to a work corpus under build/fuzz/corpus/.
fuzz: fuzz-deps
	cmake --preset fuzz
	cmake --build --preset fuzz
	fuzz/run_targets.sh build/fuzz $(FUZZ_SECONDS)

# One whole paging of the release program under valgrind's memcheck, input
# and output redirected: any error or leak fails.
valgrind: build valgrind-deps
	rm -rf $(VALGRIND_DIR)
	mkdir -p $(VALGRIND_DIR)
	cp -R examples/demo/. $(VALGRIND_DIR)/
	rm -f $(VALGRIND_DIR)/NODES/.keep
	cd $(VALGRIND_DIR) && printf '3\rHello\r' | valgrind -q --error-exitcode=99 \
	  --leak-check=full --errors-for-leak-kinds=definite,indirect ../release/vornel >transcript
	printf 'The Sysop says: Hello\r\n' | cmp - $(VALGRIND_DIR)/NODES/PAGE.003
	@echo "valgrind: one paging, no memory errors, no leaks"

install: build
	install -d $(DESTDIR)$(PREFIX)/bin
	install -m 755 build/vornel $(DESTDIR)$(PREFIX)/bin/vornel

clean:
	rm -rf build
