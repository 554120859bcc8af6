# Wraps CMake. `make play` builds and starts the game; `make test` builds and runs every test headless.
SANITIZE ?=
BUILD_TYPE ?= RelWithDebInfo
BUILD ?= build$(if $(SANITIZE),-$(subst $(comma),-,$(SANITIZE)))
JOBS ?= $(shell nproc)
comma := ,

.PHONY: deps configure build play test bench fuzz monkey release-check format format-check clean

deps:
	@bash tools/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DSANITIZE=$(SANITIZE) -DPAPERCRAFT_WERROR=ON > /dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

play: build
	./$(BUILD)/papercraft $(ARGS)

# Sanitizer runs name the GL driver's own allocations and leave them out (tools/lsan.supp).
SANITIZER_ENV := LSAN_OPTIONS=suppressions=$(CURDIR)/tools/lsan.supp:print_suppressions=0 \
	UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

# Tests run side by side: each software-GL process draws on two threads, not one per core.
test: build
	cd $(BUILD) && SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy LP_NUM_THREADS=2 $(if $(SANITIZE),$(SANITIZER_ENV)) \
		ctest --output-on-failure -j $(JOBS)

# The libFuzzer targets (clang, ASan+UBSan) run FUZZ_SECONDS each on their seed corpora.
FUZZ_SECONDS ?= 20
FUZZ_TARGETS := fuzz_png fuzz_jpeg fuzz_plist fuzz_store fuzz_script fuzz_ads_config
fuzz: build
	@CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPAPERCRAFT_FUZZ=ON \
		-DPAPERCRAFT_WERROR=OFF > /dev/null
	@cmake --build build-fuzz -j $(JOBS) --target $(FUZZ_TARGETS)
	fuzz/run.sh build-fuzz $(FUZZ_SECONDS) $(BUILD)/assets

# The monkey: MONKEY_EVENTS random events at each screen shape, on the sanitizer build.
MONKEY_EVENTS ?= 2000
MONKEY_SEED ?= 1
monkey: build
	@cmake -S . -B build-address-undefined -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSANITIZE=address,undefined > /dev/null
	@cmake --build build-address-undefined -j $(JOBS) --target papercraft
	$(SANITIZER_ENV) tools/monkey.sh build-address-undefined/papercraft $(BUILD)/assets $(MONKEY_EVENTS) $(MONKEY_SEED)

# Every figure of the performance table beside the floor and the peer (bench/bench.sh); the
# scene-change figures come from bench/scene_change.sh, which bench.sh runs when it is there.
bench: build
	SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy LP_NUM_THREADS=2 bench/bench.sh $(BUILD)

# Release builds of the code with warnings as errors, with GCC and with clang, as packagers build.
CODE_TARGETS := papercraft test_android test_app test_assets test_engine test_levels test_perf test_playthrough test_screens \
	test_services
release-check: deps
	@cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DPAPERCRAFT_WERROR=ON > /dev/null
	@cmake --build build-release -j $(JOBS) --target $(CODE_TARGETS)
	@CC=clang CXX=clang++ cmake -S . -B build-release-clang -DCMAKE_BUILD_TYPE=Release -DPAPERCRAFT_WERROR=ON > /dev/null
	@cmake --build build-release-clang -j $(JOBS) --target $(CODE_TARGETS)

# The code style of .clang-format: `make format` applies it, `make format-check` (CI) fails on a
# file that differs.
FORMAT_FILES = $(shell git ls-files '*.cpp' '*.h')
format: deps
	clang-format -i $(FORMAT_FILES)
format-check: deps
	clang-format --dry-run --Werror $(FORMAT_FILES)

clean:
	rm -rf build build-*
