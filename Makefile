# A thin layer over CMake: `make demo` and `make test` work in a fresh clone.
# `make install PREFIX=/opt/checkers` builds the programs, the contest script,
# the manual pages and the packages in a folder of their own and installs them
# under PREFIX (DESTDIR honoured); `make uninstall` removes what it installed.
# `make deb` builds the Debian package in $(DEB_BUILD)/deb/.
BUILD ?= build
INSTALL_BUILD ?= build-install
DEB_BUILD ?= build-deb
PREFIX ?= /usr/local
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all build demo test packages install uninstall deb clean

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
	cmake --build $(INSTALL_BUILD) -j $(JOBS) --target all packages
	cmake --install $(INSTALL_BUILD) --prefix $(PREFIX)

# Removes each file of the last make install, from its build folder's list.
uninstall:
	cmake -DMANIFEST=$(INSTALL_BUILD)/install_manifest.txt -P cmake/uninstall.cmake

deb:
	cmake -S . -B $(DEB_BUILD) -DCMAKE_BUILD_TYPE=Release -DCHECKERS_TESTS=OFF -DCHECKERS_DEB=ON
	cmake --build $(DEB_BUILD) -j $(JOBS) --target all packages
	cd $(DEB_BUILD) && cpack -G DEB

clean:
	rm -rf $(BUILD) $(INSTALL_BUILD) $(DEB_BUILD)
