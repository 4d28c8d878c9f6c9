# Mallowbrine: build, run and test.
#   make                       configure and build (build/, binaries in build/bin)
#   make run SCRIPT=file       build MallowbrineEx (nothing else), then run the script with it in
#                              console mode
#   make test                  install what is missing, build everything, run every test
#   make sanitize              the same tests in an ASan+UBSan build (build-asan/)
#   make bench                 build and run the benchmarks
#   make fuzz                  build the fuzz targets with clang + libFuzzer (build-fuzz/) and run
#                              each for FUZZ_SECONDS (60) over tests/fuzz/corpus/<target>/;
#                              FUZZ_TARGETS picks some, FUZZ_JOBS (2) how many run at once

BUILD_DIR ?= build
JOBS ?= 8
SCRIPT ?= examples/hello.qlavpas
CMAKE_FLAGS ?=
FUZZ_DIR ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_JOBS ?= 2
FUZZ_TARGETS ?=

.PHONY: all deps configure build run test sanitize bench fuzz clean

all: build

deps:
	@bash scripts/install-deps.sh

$(BUILD_DIR)/Makefile:
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)

configure: deps $(BUILD_DIR)/Makefile

build: configure
	cmake --build $(BUILD_DIR) -j$(JOBS)

# Only what the run needs: the program and the libraries it links.
run: configure
	cmake --build $(BUILD_DIR) -j$(JOBS) --target MallowbrineEx
	@MALLOWBRINE_HEADLESS=1 $(BUILD_DIR)/bin/MallowbrineEx "$(SCRIPT)"

test: build
	cd $(BUILD_DIR) && ctest --output-on-failure -j$(JOBS)

sanitize:
	$(MAKE) test BUILD_DIR=build-asan CMAKE_FLAGS=-DMB_SANITIZE=ON

bench: build
	bash bench/run.sh

# The compiler is chosen once, when the folder is first configured.
fuzz:
	@bash scripts/install-deps.sh fuzz
	@test -f $(FUZZ_DIR)/CMakeCache.txt || cmake -S . -B $(FUZZ_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DCMAKE_CXX_COMPILER=clang++ -DMB_FUZZ=ON
	cmake --build $(FUZZ_DIR) -j$(JOBS)
	bash scripts/fuzz.sh $(FUZZ_DIR) $(FUZZ_SECONDS) $(FUZZ_JOBS) $(FUZZ_TARGETS)

clean:
	rm -rf $(BUILD_DIR) build-asan $(FUZZ_DIR)
