# Wraps CMake. `make play` builds and starts the game; `make test` builds and runs every test headless.
SANITIZE ?=
BUILD_TYPE ?= RelWithDebInfo
BUILD ?= build$(if $(SANITIZE),-$(subst $(comma),-,$(SANITIZE)))
JOBS ?= $(shell nproc)
comma := ,

.PHONY: deps configure build play test bench clean

deps:
	@bash tools/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DSANITIZE=$(SANITIZE) > /dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

play: build
	./$(BUILD)/papercraft $(ARGS)

# Sanitizer runs name the GL driver's own allocations and leave them out (tools/lsan.supp).
SANITIZER_ENV := LSAN_OPTIONS=suppressions=$(CURDIR)/tools/lsan.supp:print_suppressions=0 \
	UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

test: build
	cd $(BUILD) && SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy $(if $(SANITIZE),$(SANITIZER_ENV)) \
		ctest --output-on-failure -j $(JOBS)

bench: build
	SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ./$(BUILD)/bench_render

clean:
	rm -rf build build-*
