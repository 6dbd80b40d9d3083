# The two commands of the README: `make demo` and `make test`. Both set up everything first.
PRESET ?= dev
PYTHON := /usr/bin/python3
BUILD_DIR := build/$(PRESET)
# The dev preset lays the package out in build/python; the others in their own build folder.
PYTHON_PKG := $(if $(filter dev,$(PRESET)),build/python,$(BUILD_DIR)/python)
# A sanitized extension needs its runtimes loaded before the interpreter starts.
PYTHON_ENV := $(if $(filter asan,$(PRESET)),LD_PRELOAD="$$(gcc -print-file-name=libasan.so) $$(gcc -print-file-name=libubsan.so)" ASAN_OPTIONS=detect_leaks=0 QEL_THREAD_LOCAL_ALLOCATOR_SIZE_MIB=1024,)

.PHONY: deps configure build test test-cpp test-python demo bench fuzz clean

deps:
	@scripts/install-deps.sh

configure: deps
	@cmake --preset $(PRESET) >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j$$(nproc)

test-cpp: build
	@cd $(BUILD_DIR) && ctest --output-on-failure -E qel_python_tests -j$$(nproc)

test-python: build
	@$(PYTHON_ENV) PYTHONPATH=$(PYTHON_PKG) $(PYTHON) -m pytest -q -p no:cacheprovider tests/python

test: test-cpp test-python

demo: build
	@$(PYTHON_ENV) PYTHONPATH=$(PYTHON_PKG) $(PYTHON) examples/demo.py

bench: build
	@$(BUILD_DIR)/bench/qel_bench
	@$(PYTHON_ENV) PYTHONPATH=$(PYTHON_PKG) $(PYTHON) bench/bench_boundary.py

# Longer fuzzing on demand; findings and new inputs stay in the build tree. FUZZ_TARGET is
# from_bytes (every entry that takes bytes from outside, and what is done with what they accept)
# or checked_decoder (the decoder for peers).
FUZZ_TARGET ?= from_bytes
FUZZ_SECONDS ?= 600
FUZZ_FLAGS ?=
fuzz: build
	@cmake --build $(BUILD_DIR) --target qel_fuzz_$(FUZZ_TARGET) -j$$(nproc)
	@mkdir -p $(BUILD_DIR)/fuzz/$(FUZZ_TARGET)_corpus
	@$(BUILD_DIR)/fuzz/fuzz_$(FUZZ_TARGET) -max_total_time=$(FUZZ_SECONDS) -timeout=10 -rss_limit_mb=2048 \
		-max_len=65536 -artifact_prefix=$(BUILD_DIR)/fuzz/ $(FUZZ_FLAGS) $(BUILD_DIR)/fuzz/$(FUZZ_TARGET)_corpus \
		fuzz/$(FUZZ_TARGET)/seeds

clean:
	rm -rf build
