# The two commands a new user needs: `make run` and `make test`.
PREFIX ?= /usr/local
DEMO := build/demo

# Debian packages that building and testing need.
TEST_PACKAGES := cmake ninja-build g++ googletest libgtest-dev libvterm-dev pkg-config
BENCH_PACKAGES := libbenchmark-dev

.PHONY: build run test test-asan bench install deps clean

build:
	cmake --preset release
	cmake --build --preset release --target vornel
	cp build/release/vornel build/vornel

# A fresh demo installation under build/demo, and the program run there.
run: build
	rm -rf $(DEMO)
	mkdir -p $(DEMO)
	cp -R examples/demo/. $(DEMO)/
	rm -f $(DEMO)/NODES/.keep
	cd $(DEMO) && ../vornel

deps:
	@missing=""; for p in $(TEST_PACKAGES); do \
	  dpkg -s $$p >/dev/null 2>&1 || missing="$$missing $$p"; done; \
	if [ -n "$$missing" ]; then \
	  if [ "$$(id -u)" = 0 ]; then \
	    apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $$missing; \
	  else \
	    echo "Missing packages. Run: sudo apt-get install -y$$missing"; exit 1; \
	  fi; fi

test: deps
	cmake --preset release
	cmake --build --preset release
	cp build/release/vornel build/vornel
	ctest --preset release

# The whole suite under the address and undefined-behaviour sanitizers.
test-asan: deps
	cmake --preset asan
	cmake --build --preset asan
	ctest --preset asan

bench:
	@dpkg -s $(BENCH_PACKAGES) >/dev/null 2>&1 || { [ "$$(id -u)" = 0 ] && \
	  apt-get update -qq && apt-get install -y -qq $(BENCH_PACKAGES); } || \
	  { echo "Run: sudo apt-get install -y $(BENCH_PACKAGES)"; exit 1; }
	cmake --preset bench
	cmake --build --preset bench
	build/bench/bench/vornel_bench

install: build
	install -d $(DESTDIR)$(PREFIX)/bin
	install -m 755 build/vornel $(DESTDIR)$(PREFIX)/bin/vornel

clean:
	rm -rf build
