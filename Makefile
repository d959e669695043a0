# A thin layer over CMake: `make demo` and `make test` work in a fresh clone.
# `make install PREFIX=/opt/checkers` builds the programs alone, in a folder of
# their own, and puts them in PREFIX/bin.
BUILD ?= build
INSTALL_BUILD ?= build-install
PREFIX ?= /usr/local
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all build demo test packages install clean

all: build

# The tests are built too when GoogleTest is there; the demo does not need it.
build:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DCHECKERS_TESTS=AUTO
	cmake --build $(BUILD) -j $(JOBS)

demo: build
	sh examples/run_demo.sh $(BUILD)/bin

test:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DCHECKERS_TESTS=ON
	cmake --build $(BUILD) -j $(JOBS)
	ctest --test-dir $(BUILD) --output-on-failure --no-tests=error -j $(JOBS)

# One problem package per checker, folder and zip, in $(BUILD)/packages/.
packages:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DCHECKERS_TESTS=AUTO
	cmake --build $(BUILD) -j $(JOBS) --target packages

install:
	cmake -S . -B $(INSTALL_BUILD) -DCMAKE_BUILD_TYPE=Release -DCHECKERS_TESTS=OFF
	cmake --build $(INSTALL_BUILD) -j $(JOBS)
	cmake --install $(INSTALL_BUILD) --prefix $(PREFIX)

clean:
	rm -rf $(BUILD) $(INSTALL_BUILD)
