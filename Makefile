# Tessaphon: the two commands a fresh Debian 12 machine needs are `make test` and `make run`.
# Everything else here is a step they use, or a developer convenience.

JOBS    ?= $(shell nproc)
BUILD   ?= build
ASAN    ?= build-asan
TSAN    ?= build-tsan
BASELINE ?= build-baseline
GEN     ?= Ninja
# Continuous integration (CI set, as .ci/run does) fails its builds on any warning.
WERROR  ?= $(if $(CI),ON,OFF)
CONFIG  := -G $(GEN) -DTESSAPHON_WARNINGS_AS_ERRORS=$(WERROR)

.PHONY: all deps configure build test check-format test-release test-baseline test-asan test-tsan \
        install run bench clean

all: build

deps:
	@scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD) $(CONFIG) -DCMAKE_BUILD_TYPE=Release >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# Every C++ file as .clang-format lays it out; the release build with assertions on; the engine's
# and the instrument's tests once more with the kernels built for the x86-64 baseline alone; the
# tests under ASan and UBSan; the tests of threads meeting in the instrument under
# ThreadSanitizer.
test: check-format test-release test-baseline test-asan test-tsan

check-format: deps
	@scripts/check-format

test-release: build
	@ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

BASELINE_TESTS := engine_tests plugin_tests plugin_sound_tests preset_loading_tests \
                  plugin_concurrency_tests plugin_file_tests preset_store_tests editor_seams_check
test-baseline: deps
	@cmake -S . -B $(BASELINE) $(CONFIG) -DCMAKE_BUILD_TYPE=Release -DTESSAPHON_INSTRUCTION_SET=baseline >/dev/null
	@cmake --build $(BASELINE) -j $(JOBS) --target $(BASELINE_TESTS)
	@ctest --test-dir $(BASELINE)/tests/engine --output-on-failure -j $(JOBS)
	@ctest --test-dir $(BASELINE)/tests/plugin --output-on-failure -j $(JOBS)

test-asan: deps
	@cmake -S . -B $(ASAN) $(CONFIG) -DCMAKE_BUILD_TYPE=Debug -DTESSAPHON_SANITIZE=ON >/dev/null
	@cmake --build $(ASAN) -j $(JOBS)
	@ctest --test-dir $(ASAN) --output-on-failure -j $(JOBS)

test-tsan: deps
	@cmake -S . -B $(TSAN) $(CONFIG) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSAPHON_SANITIZE_THREAD=ON >/dev/null
	@cmake --build $(TSAN) -j $(JOBS) --target plugin_concurrency_tests brisvanepresets_concurrency_tests brisvanepresets_process_tests standalone_concurrency_tests toolkit_concurrency_tests alsa_audio_tests editor_concurrency_tests editor_panel_concurrency_tests editor_bar_concurrency_tests
	@ctest --test-dir $(TSAN) --output-on-failure -L concurrency

# Builds, installs the instrument, its presets and the standalone program into the user's install
# folder, registers the folder and links the instrument into ~/.vst.
install: build
	@scripts/install-local $(BUILD)

# The same, then starts the program.
run: build
	@scripts/run-local $(BUILD)

# Benchmarks of the engine on one core (figures, never a pass/fail step).
bench: build
	@scripts/run-benchmarks $(BUILD)

clean:
	@rm -rf $(BUILD) $(ASAN) $(TSAN) $(BASELINE)
