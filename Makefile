# Mallowbrine: build, run and test.
#   make                       configure and build (build/, binaries in build/bin)
#   make run SCRIPT=file       build, then run the script with MallowbrineEx in console mode
#   make test                  install what is missing, build, run every test
#   make sanitize              the same tests in an ASan+UBSan build (build-asan/)
#   make bench                 build and run the benchmarks

BUILD_DIR ?= build
JOBS ?= 8
SCRIPT ?= examples/hello.qlavpas
CMAKE_FLAGS ?=

.PHONY: all deps configure build run test sanitize bench clean

all: build

deps:
	@bash scripts/install-deps.sh

$(BUILD_DIR)/Makefile:
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)

configure: deps $(BUILD_DIR)/Makefile

build: configure
	cmake --build $(BUILD_DIR) -j$(JOBS)

run: build
	@MALLOWBRINE_HEADLESS=1 $(BUILD_DIR)/bin/MallowbrineEx "$(SCRIPT)"

test: build
	cd $(BUILD_DIR) && ctest --output-on-failure -j$(JOBS)

sanitize:
	$(MAKE) test BUILD_DIR=build-asan CMAKE_FLAGS=-DMB_SANITIZE=ON

bench: build
	bash bench/run.sh

clean:
	rm -rf $(BUILD_DIR) build-asan
