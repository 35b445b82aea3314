BUILD ?= build
PYTHON ?= python3
VENV ?= .venv

.PHONY: deps pydeps build demo test clean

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

$(VENV)/.ostrel-deps: Makefile
	$(PYTHON) -m venv $(VENV)
	$(VENV)/bin/python -m pip install -q --disable-pip-version-check $(PYDEPS)
	touch $@

pydeps: $(VENV)/.ostrel-deps

# The Python tests import the package from the build tree; pytest's 5 means no tests.
test: build pydeps
	ctest --test-dir $(BUILD) --output-on-failure -j2
	PYTHONPATH=$(abspath $(BUILD))/python $(VENV)/bin/python -m pytest -p no:cacheprovider tests/python; \
		status=$$?; [ $$status -eq 0 ] || [ $$status -eq 5 ]

clean:
	rm -rf $(BUILD)
