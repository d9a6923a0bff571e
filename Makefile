# Every entry point does the whole set-up itself, so a fresh machine needs nothing but this.
JOBS ?= $(shell nproc)
BUILD := build
ASAN_BUILD := build-asan

.PHONY: setup build play test test-fast bench clean

setup:
	@./scripts/setup.sh

build: setup
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

play: build
	./$(BUILD)/bin/trelvado --match 1p

# Every test, in the normal build and again under AddressSanitizer and UBSan.
test: build
	@cd $(BUILD) && ctest -j $(JOBS) --output-on-failure
	@cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTRELVADO_SANITIZE=ON >/dev/null
	@cmake --build $(ASAN_BUILD) -j $(JOBS)
	@cd $(ASAN_BUILD) && ctest -j $(JOBS) --output-on-failure

test-fast: build
	@cd $(BUILD) && ctest -j $(JOBS) --output-on-failure

bench: build
	./$(BUILD)/bin/trelvado_bench

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)
