# Entry points: make build, make test, make demo. Each first runs tools/setup.
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: all build test demo setup clean

all: build

setup:
	@tools/setup

$(BUILD)/build.ninja: | setup
	cmake -S . -B $(BUILD) -G Ninja

build: setup $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

demo: build
	@tools/demo $(BUILD)

clean:
	rm -rf $(BUILD)
