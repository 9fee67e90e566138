# The two commands: `make demo` and `make test`. Both install what is missing
# first: the demo only what the libraries, kewo-cc and TEST need, the tests
# their tools as well.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
# The build's own progress is enough: no "Entering directory" from the makes
# that cmake --build starts under this one.
MAKEFLAGS += --no-print-directory

.PHONY: deps demo-deps deb-deps build user-config kewo-cc demo test test-clang web deb bench sanitize tsan fuzz clean

deps:
	@scripts/install-deps test
demo-deps:
	@scripts/install-deps demo
deb-deps:
	@scripts/install-deps deb

# A developer's build: the tests too, and warnings are errors.
build: deps
	@cmake -S . -B $(BUILD) -DKEWO_TESTS=ON -DKEWO_WERROR=ON $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

# A user's: no tests; warnings stay warnings unless a developer's build set them.
user-config: demo-deps
	@cmake -S . -B $(BUILD) -DKEWO_TESTS=OFF $(CMAKE_FLAGS) >/dev/null
kewo-cc: user-config
	@cmake --build $(BUILD) -j $(JOBS) --target kewo-cc
demo: user-config
	@cmake --build $(BUILD) -j $(JOBS) --target TEST kewo-cc
	@cd $(BUILD) && ./TEST

# A test that could not run (Debian's mirror out of reach) says why, here.
test: build
	@cd $(BUILD) && { ctest --output-on-failure --no-tests=error -j $(JOBS); status=$$?; \
	  grep -h '^SKIPPED:' Testing/Temporary/LastTest.log >&2 || true; exit $$status; }

# The suite built by clang, whose warnings and C++ differ from gcc's; what
# builds the project again (every build type, the consumers, Debian, the
# page) runs once, under make test.
test-clang: deps
	@cmake -S . -B build-clang -DKEWO_TESTS=ON -DKEWO_WERROR=ON \
	  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
	@cmake --build build-clang -j $(JOBS)
	@cd build-clang && ctest --output-on-failure --no-tests=error -j $(JOBS) \
	  -E '^(consumer_build|build_types_.*|debian_.*|web_.*)$$'

# The web build beside the developer's build: $(BUILD)/web, and kewo-cc --web.
web: build
	@tests/web/build.sh $(CURDIR) $(BUILD)

# The whole test suite under AddressSanitizer and UndefinedBehaviorSanitizer.
sanitize: deps
	@cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DKEWO_SANITIZE=ON -DKEWO_TESTS=ON -DKEWO_WERROR=ON >/dev/null
	@cmake --build build-sanitize -j $(JOBS)
	@cd build-sanitize && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
	  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
	  ctest --output-on-failure --no-tests=error -j $(JOBS) -E '^(consumer_build|build_types_.*|debian_.*)$$'

# The window's thread and the program's under ThreadSanitizer: the window
# tests, the input queue and the published frame; a race ends the child and
# fails its test. The PC's timer interrupt runs its service (the text blink,
# a publish) in the signal handler when the program is outside the PC, which
# TSan's signal-safety check would report in every window test: off.
tsan: deps
	@cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=Debug -DKEWO_TSAN=ON -DKEWO_TESTS=ON -DKEWO_WERROR=ON >/dev/null
	@cmake --build build-tsan -j $(JOBS)
	@cd build-tsan && TSAN_OPTIONS=halt_on_error=1:report_signal_unsafe=0:second_deadlock_stack=1:suppressions=$(CURDIR)/tests/tsan.supp \
	  ctest --output-on-failure --no-tests=error -j $(JOBS) -R '^(InWindow|Live|Fit|NoDisplay|Host|Input|Video)'

# libFuzzer targets, each run for a bounded time from the committed seeds.
FUZZ_SECONDS ?= 25
fuzz: deps
	@cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=Debug -DKEWO_FUZZ=ON -DKEWO_TESTS=OFF -DKEWO_WERROR=ON \
	  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
	@cmake --build build-fuzz -j $(JOBS)
	@scripts/run-fuzzers build-fuzz $(FUZZ_SECONDS)

# Benchmarks: optimised build, figures with a baseline measured in the same run.
bench: deps
	@cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DKEWO_BENCH=ON -DKEWO_TESTS=OFF >/dev/null
	@cmake --build build-bench -j $(JOBS)
	@scripts/run-bench build-bench
	@# putpixel in the page beside native headless, where the web build can be made.
	@if command -v emcmake >/dev/null && command -v chromium >/dev/null; then \
	  tests/web/build.sh $(CURDIR) build-bench && /usr/bin/python3 bench/web/web_bench.py build-bench $(CURDIR); \
	else echo "bench: no emscripten or chromium: the page's putpixel figure is skipped"; fi

# The Debian package, build-deb/kewo_VERSION_amd64.deb: a release build
# installed under /usr, its dependencies found by dpkg-shlibdeps.
DEB_BUILD ?= build-deb
deb: deb-deps
	@cmake -S . -B $(DEB_BUILD) -DCMAKE_BUILD_TYPE=Release -DKEWO_TESTS=OFF -DKEWO_MAN=ON \
	  -DCMAKE_INSTALL_PREFIX=/usr >/dev/null
	@cmake --build $(DEB_BUILD) -j $(JOBS)
	@cd $(DEB_BUILD) && rm -f kewo_*.deb && cpack -G DEB >/dev/null && ls "$$PWD"/kewo_*.deb

clean:
	rm -rf $(BUILD) build-clang build-sanitize build-tsan build-fuzz build-bench build-deb
