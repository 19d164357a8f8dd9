# make        build into build/ (the command-line front end is build/quorsel-cli)
# make run    build and start the program
# make test   build and run every test through CTest
# make bench  build and run the growth-loop benchmark
# Each installs the Debian packages it needs first (apt-get; sudo when not root).

BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
PACKAGES := cmake make g++ pkg-config libgtest-dev libgmock-dev qt6-base-dev qt6-base-dev-tools \
            qt6-charts-dev qt6-svg-dev libqt6opengl6-dev libgl-dev libhwy-dev fonts-dejavu-core fonts-wine

.PHONY: all build deps test run bench clean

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

clean:
	rm -rf $(BUILD)
