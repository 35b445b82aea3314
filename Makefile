BUILD ?= build
PYTHON ?= python3
VENV ?= .venv

.PHONY: deps pydeps build demo test clean fuzz-deps asan-build sanitize fuzz-build fuzz

# GoogleTest comes from Debian's libgtest-dev; install it when missing.
deps:
	@test -f /usr/include/gtest/gtest.h || \
		(apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq libgtest-dev)

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD) -j2

# The main job: the command line builds a Parquet feature frame over the bundled sample data
# (four symbols with reference, derivatives, order books, trades and a market cross-section),
# prints its size and time, and charts one symbol.
FEATURES = PYTHONPATH=$(abspath $(BUILD))/python $(VENV)/bin/python -m ostrel_feature_store
DEMO_INPUTS = data/candles --books data/books.parquet --trades data/trades.parquet --sections data/sections.parquet

demo: build pydeps
	mkdir -p $(BUILD)/demo
	$(FEATURES) build data/spec.json $(DEMO_INPUTS) -o $(BUILD)/demo/features.parquet
	$(FEATURES) plot data/spec.json $(DEMO_INPUTS) --symbol BTC --last 240 -o $(BUILD)/demo/BTC.png

# What the tests and the demo import, in the project's own venv; installed again when this file changes.
PYDEPS = pytest numpy pandas pyarrow polars matplotlib tqdm "dask[dataframe,distributed]"

PYDEPS += hypothesis

$(VENV)/.ostrel-deps: Makefile
	$(PYTHON) -m venv $(VENV)
	$(VENV)/bin/python -m pip install -q --disable-pip-version-check $(PYDEPS)
	touch $@

pydeps: $(VENV)/.ostrel-deps

# The Python tests import the package from the build tree; pytest's 5 means no tests. Then the
# C++ tests under the sanitizers and a short run of every fuzz target.
test: build pydeps
	ctest --test-dir $(BUILD) --output-on-failure -j2
	PYTHONPATH=$(abspath $(BUILD))/python $(VENV)/bin/python -m pytest -p no:cacheprovider tests/python; \
		status=$$?; [ $$status -eq 0 ] || [ $$status -eq 5 ]
	$(MAKE) --no-print-directory sanitize fuzz

# The C++ tests and the fuzz targets' replay of their seeds and past findings under
# AddressSanitizer (leaks included) and UndefinedBehaviorSanitizer; -O1 keeps the build short.
ASAN_BUILD ?= build-asan
SANITIZERS = -fsanitize=address,undefined,float-cast-overflow -fno-sanitize-recover=all
SANITIZE_ENV = ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# A fuzz input is small: one allocation above 64 MiB is a finding (a buffer sized ahead of the data).
FUZZ_REPLAY_ENV = ASAN_OPTIONS=detect_leaks=1:max_allocation_size_mb=64 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
FUZZ_TARGETS = commands documents indicators

asan-build: deps
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Sanitize -DCMAKE_CXX_FLAGS="-O1 -g1 -fno-omit-frame-pointer $(SANITIZERS)" \
		-DCMAKE_EXE_LINKER_FLAGS="$(SANITIZERS)" -DOSTREL_BUILD_PYTHON=OFF -DOSTREL_BUILD_TOOLS=OFF -DOSTREL_BUILD_FUZZ=ON
	cmake --build $(ASAN_BUILD) -j2

sanitize: asan-build
	$(SANITIZE_ENV) $(ASAN_BUILD)/ostrel_indicator_tests --gtest_brief=1
	$(SANITIZE_ENV) $(ASAN_BUILD)/ostrel_store_tests --gtest_brief=1
	$(PYTHON) fuzz/make_seeds.py $(ASAN_BUILD)
	for t in $(FUZZ_TARGETS); do \
		$(FUZZ_REPLAY_ENV) $(ASAN_BUILD)/ostrel_fuzz_$$t $(ASAN_BUILD)/seeds/$$t $$(ls -d fuzz/regressions/$$t 2>/dev/null) || exit 1; \
	done

# Fuzzing with AFL++ from Debian. Its GCC plugin (afl-g++-fast) refuses a compiler of another
# Debian revision than it was built with; the assembler instrumentation of afl-g++ then serves.
# `make fuzz FUZZ_SECONDS=3600` is the longer run; each target's findings land in
# $(FUZZ_BUILD)/out/TARGET/default/crashes, and its queue is replayed under the sanitizers.
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
AFL_CXX = $(shell echo 'int main(){}' | afl-g++-fast -x c++ - -o /dev/null >/dev/null 2>&1 && echo afl-g++-fast || echo afl-g++)
AFL_ENV = AFL_SKIP_CPUFREQ=1 AFL_I_DONT_CARE_ABOUT_MISSING_CRASHES=1 AFL_NO_AFFINITY=1 AFL_NO_UI=1 AFL_QUIET=1

fuzz-deps:
	@command -v afl-fuzz >/dev/null || \
		(apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends afl++)

fuzz-build: deps fuzz-deps
	cmake -S . -B $(FUZZ_BUILD) -DCMAKE_CXX_COMPILER=$(AFL_CXX) -DCMAKE_BUILD_TYPE=Fuzz \
		-DCMAKE_CXX_FLAGS="-O1 $(if $(filter afl-g++-fast,$(AFL_CXX)),-DOSTREL_AFL_PERSISTENT)" \
		-DOSTREL_BUILD_TESTS=OFF -DOSTREL_BUILD_PYTHON=OFF -DOSTREL_BUILD_TOOLS=OFF -DOSTREL_BUILD_FUZZ=ON
	$(AFL_ENV) cmake --build $(FUZZ_BUILD) -j2

fuzz: fuzz-build asan-build
	$(PYTHON) fuzz/make_seeds.py $(FUZZ_BUILD)
	mkdir -p $(FUZZ_BUILD)/out
	for t in $(FUZZ_TARGETS); do \
		rm -rf $(FUZZ_BUILD)/out/$$t; \
		$(AFL_ENV) nice -n 10 afl-fuzz -V $(FUZZ_SECONDS) -t 2000 -m none -i $(FUZZ_BUILD)/seeds/$$t \
			-o $(FUZZ_BUILD)/out/$$t -x $(FUZZ_BUILD)/dict/$$t.dict -- $(FUZZ_BUILD)/ostrel_fuzz_$$t @@ \
			> $(FUZZ_BUILD)/out-$$t.log 2>&1 || { tail -20 $(FUZZ_BUILD)/out-$$t.log; exit 1; }; \
		grep -E '^(execs_done|corpus_count|saved_crashes|saved_hangs|bitmap_cvg) ' $(FUZZ_BUILD)/out/$$t/default/fuzzer_stats \
			| tr -s ' ' | sed "s/^/$$t: /"; \
		crashes=$$(ls $(FUZZ_BUILD)/out/$$t/default/crashes | grep -v README | wc -l); \
		[ $$crashes -eq 0 ] || { echo "$$t: $$crashes crashing inputs in $(FUZZ_BUILD)/out/$$t/default/crashes"; exit 1; }; \
		$(FUZZ_REPLAY_ENV) $(ASAN_BUILD)/ostrel_fuzz_$$t $(FUZZ_BUILD)/out/$$t/default/queue || exit 1; \
	done

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD)
