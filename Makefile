# Every entry point does the whole set-up itself, so a fresh machine needs nothing but this.
JOBS ?= $(shell nproc)
BUILD := build
ASAN_BUILD := build-asan
FUZZ_BUILD := build-fuzz
FUZZ_SECONDS ?= 600
PREFIX ?= /usr/local
# Warnings are errors in every build the project makes: the code has none and keeps it so.
CMAKE_FLAGS := -G Ninja -DTRELVADO_WERROR=ON

.PHONY: setup configure build game play server test test-fast check layers format format-check lint bench bench-server fuzz install clean

setup:
	@./scripts/setup.sh

configure: setup
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

# Everything: the programs, the tests, the benchmarks.
build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# The game and the one program it starts itself (its own server for online play and the world
# cup), so a first `make play` waits for nothing else.
game: configure
	@cmake --build $(BUILD) -j $(JOBS) --target trelvado trelvado-server

play: game
	./$(BUILD)/bin/trelvado

# The game server and world cup service on 127.0.0.1:8470, its store in the player's data folder
# (server.sqlite beside the game's own data). Settings: ./build/bin/trelvado-server --help.
server: configure
	@cmake --build $(BUILD) -j $(JOBS) --target trelvado-server
	./$(BUILD)/bin/trelvado-server

# The checks first (the layering of the includes, the format, clang-tidy), then every test in the
# normal build and again under AddressSanitizer and UBSan.
test: build check
	@cd $(BUILD) && ctest -j $(JOBS) --output-on-failure
	@cmake -S . -B $(ASAN_BUILD) $(CMAKE_FLAGS) -DCMAKE_BUILD_TYPE=Debug -DTRELVADO_SANITIZE=ON >/dev/null
	@cmake --build $(ASAN_BUILD) -j $(JOBS)
	@cd $(ASAN_BUILD) && ctest -j $(JOBS) --output-on-failure

test-fast: build
	@cd $(BUILD) && ctest -j $(JOBS) --output-on-failure

check: layers format-check lint

layers:
	@./scripts/check_layers.sh

SOURCES = $(shell find src tests bench fuzz -name '*.cpp' -o -name '*.h')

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

# The game server under wrk at 10k, 100k and 1M players beside nginx serving a file (figures in
# the README); about six minutes.
bench-server: build
	./bench/server_load.sh

# The data readers under libFuzzer (clang), for FUZZ_SECONDS, starting from the shipped files.
# Not part of the tests; findings land in $(FUZZ_BUILD)/ as crash-* files. Warnings stay warnings
# here: clang warns where the gated gcc builds are clean (an unused private field in scene.h).
fuzz: setup
	@CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -G Ninja -DTRELVADO_WERROR=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTRELVADO_FUZZ=ON >/dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS) --target trelvado_data_fuzz
	@mkdir -p $(FUZZ_BUILD)/corpus && cp assets/*.json $(FUZZ_BUILD)/corpus/
	cd $(FUZZ_BUILD) && ./bin/trelvado_data_fuzz -max_total_time=$(FUZZ_SECONDS) corpus

# The game, the simulator, the server, their data, the desktop entry and the icon under PREFIX;
# they run from anywhere. The programs are installed stripped; their debug information stays in
# the build tree's copies (the ones make play runs).
install: build
	@cmake --install $(BUILD) --prefix $(PREFIX) --strip

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD)
