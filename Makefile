# Every entry point does the whole set-up itself, so a fresh machine needs nothing but this.
JOBS ?= $(shell nproc)
BUILD := build
ASAN_BUILD := build-asan
PREFIX ?= /usr/local
# Warnings are errors in every build the project makes: the code has none and keeps it so.
CMAKE_FLAGS := -G Ninja -DTRELVADO_WERROR=ON

.PHONY: setup build play test test-fast check layers format format-check lint bench clean

setup:
	@./scripts/setup.sh

build: setup
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

play: build
	./$(BUILD)/bin/trelvado --match 1p

# Every test in the normal build and again
# under AddressSanitizer and UBSan.
test: build
	@cd $(BUILD) && ctest -j $(JOBS) --output-on-failure
	@cmake -S . -B $(ASAN_BUILD) $(CMAKE_FLAGS) -DCMAKE_BUILD_TYPE=Debug -DTRELVADO_SANITIZE=ON >/dev/null
	@cmake --build $(ASAN_BUILD) -j $(JOBS)
	@cd $(ASAN_BUILD) && ctest -j $(JOBS) --output-on-failure

test-fast: build
	@cd $(BUILD) && ctest -j $(JOBS) --output-on-failure

check: layers format-check lint

layers:
	@./scripts/check_layers.sh

SOURCES = $(shell find src tests bench -name '*.cpp' -o -name '*.h')

format: setup
	@clang-format -i $(SOURCES)

format-check: setup
	@clang-format --dry-run --Werror $(SOURCES) && echo "format: every file as .clang-format has it"

# clang-tidy over every source with the build's compile commands; any finding fails.
lint: build
	@run-clang-tidy -p $(BUILD) -j $(JOBS) -quiet '^$(CURDIR)/(src|tests|bench)/' > $(BUILD)/lint.txt 2>&1 || true
	@if grep -qE '(warning|error): ' $(BUILD)/lint.txt; then \
	  grep -E -A3 '(warning|error): ' $(BUILD)/lint.txt; echo "lint: findings above"; exit 1; \
	else echo "lint: 0 findings"; fi

bench: build
	./$(BUILD)/bin/trelvado_bench

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)
