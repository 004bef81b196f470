# Thin front over CMake and CTest. `make demo` shows both tools on the
# bundled sample; `make check` builds and runs every test; `make bench`
# times them.

BUILD ?= build
CMAKE_FLAGS ?=
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all build demo check bench clean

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

check: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS) --timeout 300

# Timings of both tools against their floors; BENCH_FLAGS="--size 1" for a
# quick look.
bench: build
	bench/run --build $(BUILD) $(BENCH_FLAGS)

clean:
	rm -rf $(BUILD)
