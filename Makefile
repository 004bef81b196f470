# Thin front over CMake and CTest. `make demo` builds the programs it shows
# and shows them on the bundled sample (a compiler and CMake are all it
# needs); `make check` builds and runs every test (CTEST_FLAGS="-LE slow"
# leaves out the ones that push gigabytes); `make bench` times the tools
# and osklet-files on trees against their floors; `make fuzz` builds the
# fuzz targets with clang and runs each for FUZZ_SECONDS.

BUILD ?= build
CMAKE_FLAGS ?=
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CTEST_FLAGS ?=
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 30

# The programs `make demo` shows; a new one joins the list and the recipe.
# osklet-lsp is shown where the build has it (it needs the JSON headers).
DEMO_TARGETS = vantrel osklet osklet-files
LSP_LEFT_OUT = $(BUILD)/osklet-lsp-left-out.txt

.PHONY: all configure build demo check bench fuzz clean

all: build

configure:
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

demo: configure
	cmake --build $(BUILD) -j $(JOBS) --target $(DEMO_TARGETS) \
	  $$(test -f $(LSP_LEFT_OUT) || echo osklet-lsp)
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
	@echo
	@if [ -f $(LSP_LEFT_OUT) ]; then cat $(LSP_LEFT_OUT); else \
	  echo '$$ osklet-lsp --stdio < samples/session.lsp   # an editor: initialize, open a text, ask for its diagnostics, shut down'; \
	  $(BUILD)/osklet-lsp/osklet-lsp --stdio < samples/session.lsp | \
	    tr -d '\r' | sed -e '/^$$/d' -e 's/}Content-Length/}\nContent-Length/g'; \
	  echo; fi

# Before it builds, `make check` names the packages it lacks (the list is
# tests/packages.txt); after the tests, it lists those skipped and why.
# The tests run with HOME an empty folder of the build, which they must
# leave empty (tests/home-guard).
check:
	@sh tests/packages check
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)
	@if [ -f $(BUILD)/tests-not-configured.txt ]; then \
	  echo "make check: the tests are not configured." >&2; \
	  cat $(BUILD)/tests-not-configured.txt >&2; \
	  exit 1; \
	fi
	cmake --build $(BUILD) -j $(JOBS)
	@rm -f $(BUILD)/ctest-report.xml
	@status=0; \
	echo ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS) \
	  --timeout 300 $(CTEST_FLAGS); \
	bash tests/home-guard "$(abspath $(BUILD))/guarded-home" \
	  ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS) --timeout 300 \
	  --output-junit "$(abspath $(BUILD))/ctest-report.xml" \
	  $(CTEST_FLAGS) || status=$$?; \
	bash tests/skipped-tests $(BUILD)/ctest-report.xml; \
	exit $$status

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
