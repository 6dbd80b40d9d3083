# The two commands of the README: `make demo` and `make test`. Both set up everything first.
PRESET ?= dev
PYTHON := /usr/bin/python3
BUILD_DIR := build/$(PRESET)

.PHONY: deps configure build test test-cpp test-python demo bench clean

deps:
	@scripts/install-deps.sh

configure: deps
	@cmake --preset $(PRESET) >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j$$(nproc)

test-cpp: build
	@cd $(BUILD_DIR) && ctest --output-on-failure -E qel_python_tests -j$$(nproc)

test-python: build
	@PYTHONPATH=build/python $(PYTHON) -m pytest -q tests/python

test: test-cpp test-python

demo: build
	@PYTHONPATH=build/python $(PYTHON) examples/demo.py

bench: build
	@$(BUILD_DIR)/bench/qel_bench

clean:
	rm -rf build
