# Thin front over CMake and CTest. `make demo` shows the tools on the
# bundled samples; `make check` builds and runs every test (CTEST_FLAGS="-LE
# slow" leaves out the ones that push gigabytes); `make bench` times the
# tools against their floors and osklet-files on trees; `make fuzz` builds
# the fuzz targets with clang and runs each for FUZZ_SECONDS.

BUILD ?= build
CMAKE_FLAGS ?=
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CTEST_FLAGS ?=
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 30

.PHONY: all build demo check bench fuzz clean

all: build

build:
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)

demo: build
	@echo '$$ vantrel close_Command main_window Close_Window'
	@$(BUILD)/generator/vantrel close_Command main_window Close_Window
	@echo
	@echo '$$ cat -A samples/button_command.e   # ^I is a tab'
	@cat -A samples/button_command.e
	@echo
	@echo '$$ osklet < samples/button_command.e'
	@$(BUILD)/checker/osklet < samples/button_command.e
	@echo
	@echo '$$ osklet-files samples; echo $$?'
	@$(BUILD)/osklet-files/osklet-files samples; echo $$?

check: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS) --timeout 300 \
	  $(CTEST_FLAGS)

fuzz:
	cmake -S . -B $(FUZZ_BUILD) -DCMAKE_CXX_COMPILER=clang++ \
	  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOOLS_TESTS=OFF -DTOOLS_FUZZ=ON \
	  -DTOOLS_WERROR=ON -DTOOLS_SANITIZE=address,undefined
	cmake --build $(FUZZ_BUILD) -j $(JOBS)
	fuzz/run $(FUZZ_BUILD) $(FUZZ_SECONDS)

# Timings of the tools against their floors, and of osklet-files on trees;
# BENCH_FLAGS="--size 1" for a quick look.
bench: build
	bench/run --build $(BUILD) $(BENCH_FLAGS)

clean:
	rm -rf $(BUILD) $(FUZZ_BUILD)
