# Tessaphon: the two commands a fresh Debian 12 machine needs are `make test` and `make run`.
# Everything else here is a step they use, or a developer convenience.

JOBS    ?= $(shell nproc)
BUILD   ?= build
ASAN    ?= build-asan
TSAN    ?= build-tsan
GEN     ?= Ninja

.PHONY: all deps configure build test test-release test-asan test-tsan install run bench clean

all: build

deps:
	@scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD) -G $(GEN) -DCMAKE_BUILD_TYPE=Release >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# Release build with assertions on, then the same tests under ASan and UBSan, then the tests of
# threads meeting in the instrument under ThreadSanitizer.
test: test-release test-asan test-tsan

test-release: build
	@ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

test-asan: deps
	@cmake -S . -B $(ASAN) -G $(GEN) -DCMAKE_BUILD_TYPE=Debug -DTESSAPHON_SANITIZE=ON >/dev/null
	@cmake --build $(ASAN) -j $(JOBS)
	@ctest --test-dir $(ASAN) --output-on-failure -j $(JOBS)

test-tsan: deps
	@cmake -S . -B $(TSAN) -G $(GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSAPHON_SANITIZE_THREAD=ON >/dev/null
	@cmake --build $(TSAN) -j $(JOBS) --target plugin_concurrency_tests brisvanepresets_concurrency_tests brisvanepresets_process_tests alsa_audio_tests standalone_concurrency_tests
	@ctest --test-dir $(TSAN) --output-on-failure -L concurrency

# Builds, installs the instrument and its presets into the user's install folder, registers the
# folder and links the instrument into ~/.vst.
install: build
	@scripts/install-local $(BUILD)

# The same, then starts the program.
run: build
	@scripts/run-local $(BUILD)

# Benchmarks of the engine on one core (figures, never a pass/fail step).
bench: build
	@scripts/run-benchmarks $(BUILD)

clean:
	@rm -rf $(BUILD) $(ASAN) $(TSAN)
