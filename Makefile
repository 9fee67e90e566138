# The two commands: `make demo` and `make test`. Both install what is missing first.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
# The build's own progress is enough: no "Entering directory" from the makes
# that cmake --build starts under this one.
MAKEFLAGS += --no-print-directory

.PHONY: deps build demo test bench sanitize tsan fuzz clean

deps:
	@scripts/install-deps

build: deps
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

demo: build
	@cd $(BUILD) && ./TEST

test: build
	@cd $(BUILD) && ctest --output-on-failure --no-tests=error -j $(JOBS)

# The whole test suite under AddressSanitizer and UndefinedBehaviorSanitizer.
sanitize: deps
	@cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DKEWO_SANITIZE=ON >/dev/null
	@cmake --build build-sanitize -j $(JOBS)
	@cd build-sanitize && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
	  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
	  ctest --output-on-failure --no-tests=error -j $(JOBS) -E consumer_build

# The window's thread and the program's under ThreadSanitizer: the window
# tests, the input queue and the published frame; a race ends the child and
# fails its test. The PC's timer interrupt runs its service (the text blink,
# a publish) in the signal handler when the program is outside the PC, which
# TSan's signal-safety check would report in every window test: off.
tsan: deps
	@cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=Debug -DKEWO_TSAN=ON >/dev/null
	@cmake --build build-tsan -j $(JOBS)
	@cd build-tsan && TSAN_OPTIONS=halt_on_error=1:report_signal_unsafe=0:second_deadlock_stack=1:suppressions=$(CURDIR)/tests/tsan.supp \
	  ctest --output-on-failure --no-tests=error -j $(JOBS) -R '^(InWindow|Live|Fit|NoDisplay|Host|Input|Video)'

# libFuzzer targets, each run for a bounded time from the committed seeds.
FUZZ_SECONDS ?= 25
fuzz: deps
	@cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=Debug -DKEWO_FUZZ=ON -DKEWO_TESTS=OFF \
	  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
	@cmake --build build-fuzz -j $(JOBS)
	@scripts/run-fuzzers build-fuzz $(FUZZ_SECONDS)

# Benchmarks: optimised build, figures with a baseline measured in the same run.
# gcc 12's optimiser reports bounds and overlaps that cannot happen (inlined
# std::sort of a 3-element array, std::string assignment): warnings, not errors.
BENCH_CXX_FLAGS ?= -Wno-error=array-bounds -Wno-error=restrict -Wno-error=stringop-overflow
bench: deps
	@cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DKEWO_BENCH=ON -DKEWO_TESTS=OFF \
	  -DCMAKE_CXX_FLAGS="$(BENCH_CXX_FLAGS)" >/dev/null
	@cmake --build build-bench -j $(JOBS)
	@scripts/run-bench build-bench

clean:
	rm -rf $(BUILD) build-sanitize build-tsan build-fuzz build-bench
