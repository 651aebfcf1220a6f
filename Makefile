# Velmora: `make run` builds and starts the program, `make test` builds and runs every test,
# `make test-asan` runs every test again in a Debug build under AddressSanitizer and UBSan,
# `make test-tsan` the tests of the work beside the window under ThreadSanitizer.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo
ASAN_BUILD ?= build-asan
ASAN_CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=Debug -DVELMORA_SANITIZE=ON
TSAN_BUILD ?= build-tsan
TSAN_CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=Debug -DVELMORA_TSAN=ON

.PHONY: deps configure build run test bench wheels clean asan-configure asan-build test-asan tsan-configure \
	tsan-build test-tsan

deps:
	@bash scripts/install-deps

configure: deps
	@if [ ! -f $(BUILD)/build.ninja ]; then cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS); fi

build: configure
	cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/src/ui/velmora

test: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

# The sanitizer build lives in its own folder; its tests carry their sanitizer options (tests/CMakeLists.txt).
asan-configure: deps
	@if [ ! -f $(ASAN_BUILD)/build.ninja ]; then cmake -S . -B $(ASAN_BUILD) -G Ninja $(ASAN_CMAKE_FLAGS); fi

asan-build: asan-configure
	cmake --build $(ASAN_BUILD) -j $(JOBS)

test-asan: asan-build
	cd $(ASAN_BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

# The ThreadSanitizer build holds only the tests of the work beside the window (tests/CMakeLists.txt).
tsan-configure: deps
	@if [ ! -f $(TSAN_BUILD)/build.ninja ]; then cmake -S . -B $(TSAN_BUILD) -G Ninja $(TSAN_CMAKE_FLAGS); fi

tsan-build: tsan-configure
	cmake --build $(TSAN_BUILD) -j $(JOBS)

test-tsan: tsan-build
	cd $(TSAN_BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

bench: build
	$(BUILD)/bench/velmora_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
	$(BUILD)/bench/velmora_window_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true

# Recomputes the shipped wheel files (takes long; not part of `make test`).
wheels: build
	bash tools/wheelopt/regenerate.sh $(BUILD)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(TSAN_BUILD)
