# Thin front end over CMake. `make run` and `make test` install what a fresh Debian machine lacks.
BUILD      ?= build
SAN_BUILD  ?= build-san
FUZZ_BUILD ?= build-fuzz
JOBS       ?= $(shell nproc)
CMAKE_FLAGS ?=
FUZZ_SECONDS ?= 60
DEB_OUT    ?= build-deb
# The programs and the modules they load, without the tests and benchmarks (make run).
PROGRAMS   := kovane kovane-render kovane-conv kovane-passwd
# CMake's make below ours would announce every directory it enters and leaves.
MAKEFLAGS  += --no-print-directory

.PHONY: all deps build run test test-san bench fuzz soak install clean golden lint deb deb-test

all: build

deps:
	@scripts/deps.sh

build: deps
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

lint: deps
	@scripts/lint.sh

run: deps
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS) --target $(PROGRAMS)
	@scripts/run-demo.sh $(BUILD)

test: build
	@ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

test-san: deps
	@cmake -S . -B $(SAN_BUILD) -DKOVANE_SANITIZE=ON -DKOVANE_BENCH=OFF $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(SAN_BUILD) -j $(JOBS)
	@ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/tests/sanitizer/lsan.supp \
	  ctest --test-dir $(SAN_BUILD) --output-on-failure -j $(JOBS)

bench: build
	@scripts/bench.sh $(BUILD)

fuzz: deps
	@CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -DKOVANE_FUZZ=ON -DKOVANE_TESTS=OFF -DKOVANE_BENCH=OFF >/dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS)
	@scripts/fuzz.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

soak: build
	@scripts/soak.sh $(BUILD) 100000

install: build
	@cmake --install $(BUILD)

# The Debian packages, built from a clean copy of the tree into $(DEB_OUT).
deb:
	@JOBS=$(JOBS) scripts/deb.sh $(DEB_OUT)

# Builds the packages, then installs, upgrades and purges them on this machine (root only: it
# says so and stops otherwise).
deb-test:
	@JOBS=$(JOBS) scripts/deb-test.sh --build $(DEB_OUT)

# Regenerates the golden screenshots after a deliberate change of the picture.
golden: build
	@KOVANE_UPDATE_GOLDEN=1 ctest --test-dir $(BUILD) -L golden --output-on-failure

clean:
	rm -rf $(BUILD) $(SAN_BUILD) $(FUZZ_BUILD) $(DEB_OUT) build-lint
