# make        build into build/ (the command-line front end is build/quorsel-cli)
# make run    build and start the program
# make test   build and run every test through CTest
# make bench  build and run the growth-loop benchmark
# make check-windows    cross-build the core and quorsel-cli for 64-bit Windows, test them under
#                       Wine, and compare 200 calculations with build/quorsel-cli when it exists
# make package-windows  the Windows ZIP of quorsel-cli
# Each installs the Debian packages it needs first (apt-get; sudo when not root).

BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
PACKAGES := cmake make g++ pkg-config libgtest-dev libgmock-dev qt6-base-dev qt6-base-dev-tools \
            libgl-dev fonts-dejavu-core fonts-wine

WINDOWS_BUILD ?= build-windows
WINDOWS_PACKAGES := cmake make googletest g++-mingw-w64-x86-64-posix wine wine64
WINE_PREFIX := $(CURDIR)/$(WINDOWS_BUILD)/wine-prefix
WINE_ENV := WINEPREFIX=$(WINE_PREFIX) WINEDEBUG=-all \
            WINEDLLOVERRIDES=mscoree,mshtml=

.PHONY: all build deps test run bench clean build-windows check-windows package-windows

all: build

deps:
	@command -v dpkg-query >/dev/null || exit 0; \
	missing=""; \
	for p in $(PACKAGES); do \
	  dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q 'ok installed' || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  sudo=""; [ "$$(id -u)" -eq 0 ] || sudo=sudo; \
	  echo "Installing:$$missing"; \
	  $$sudo apt-get update -q && \
	  DEBIAN_FRONTEND=noninteractive $$sudo apt-get install -y -q --no-install-recommends $$missing; \
	fi

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD) -j $(JOBS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

run: build
	@if [ -z "$$DISPLAY$$WAYLAND_DISPLAY" ]; then \
	  echo "No display: try 'xvfb-run -a $(BUILD)/Quorsel' (Debian package xvfb)."; fi
	$(BUILD)/Quorsel

bench: build
	$(BUILD)/quorsel-bench

build-windows:
	$(MAKE) deps PACKAGES="$(WINDOWS_PACKAGES)"
	cmake -S . -B $(WINDOWS_BUILD) -DCMAKE_TOOLCHAIN_FILE=cmake/MinGW-w64.cmake \
	  -DCMAKE_BUILD_TYPE=Release -DQUORSEL_WITH_WINDOWS=OFF -DBUILD_TESTING=ON
	cmake --build $(WINDOWS_BUILD) -j $(JOBS)

# Wine's helper processes hold on to the output of the program that started them: a persistent
# server and a boot with output to a file start them before CTest's pipes exist. The server of
# the build's own prefix is stopped however the tests end.
check-windows: build-windows
	mkdir -p $(WINE_PREFIX) && $(WINE_ENV) wineserver -p && $(WINE_ENV) wine wineboot </dev/null \
	  >$(WINDOWS_BUILD)/wineboot.log 2>&1; \
	(cd $(WINDOWS_BUILD) && ctest --output-on-failure -j $(JOBS)) && \
	if [ -x $(BUILD)/quorsel-cli ]; then LC_ALL=C tests/compare-front-ends.sh 200 \
	  $(BUILD)/quorsel-cli -- env $(WINE_ENV) wine $(WINDOWS_BUILD)/quorsel-cli.exe; \
	else echo "No $(BUILD)/quorsel-cli to compare with (make build)."; fi; status=$$?; \
	$(WINE_ENV) wineserver -k; exit $$status

package-windows: build-windows
	cd $(WINDOWS_BUILD) && cpack -G ZIP

clean:
	rm -rf $(BUILD) $(WINDOWS_BUILD)
