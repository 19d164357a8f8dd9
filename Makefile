# make        build into build/ (the command-line front end is build/quorsel-cli)
# make run    build and start the program
# make test   build and run every test through CTest
# make bench  build and run the benchmarks: the growth loop, the lane engine, counting a corpus
# Each installs the Debian packages it needs first (apt-get; sudo when not root).

BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
PACKAGES := cmake make g++ pkg-config libgtest-dev libgmock-dev qt6-base-dev qt6-base-dev-tools \
            libgl-dev libhwy-dev libicu-dev libabsl-dev libfontconfig-dev fonts-dejavu-core fonts-wine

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
	$(BUILD)/quorsel-lane-bench
	$(BUILD)/quorsel-count-bench

clean:
	rm -rf $(BUILD)

# Release checks
# make package  build the Debian package into $(BUILD)/ (CPack; dependencies from dpkg-shlibdeps)
# make check    Debug build with AddressSanitizer and UndefinedBehaviorSanitizer in build-check/,
#               the suite without the tests labelled slow (and the package checks)
# make fuzz     run each fuzz target (clang, libFuzzer) for FUZZ_SECONDS seconds, in build-fuzz/
# WERROR=ON makes a warning in the project's own code an error (CI).
PACKAGES += dpkg-dev help2man desktop-file-utils appstream lintian clang libclang-rt-14-dev \
            clang-format
CHECK_BUILD ?= build-check
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
WERROR ?= OFF
SANITIZE := -fsanitize=address,undefined -fno-sanitize-recover=all
FUZZ_TARGETS := TextToDouble TextToInt FormatGeneral BoxRule Calculate

.PHONY: package check fuzz

package: build
	cmake --build $(BUILD) --target package

check: deps
	cmake -S . -B $(CHECK_BUILD) -DCMAKE_BUILD_TYPE=Debug -DQUORSEL_WERROR=$(WERROR) \
	  "-DCMAKE_CXX_FLAGS=$(SANITIZE) -fno-omit-frame-pointer" \
	  "-DCMAKE_EXE_LINKER_FLAGS=$(SANITIZE)"
	cmake --build $(CHECK_BUILD) -j $(JOBS)
	cd $(CHECK_BUILD) && ctest --output-on-failure -j $(JOBS) -LE 'slow|package'

fuzz: deps
	cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
	  -DQUORSEL_FUZZ=ON -DQUORSEL_WITH_WINDOWS=OFF -DQUORSEL_WERROR=$(WERROR) \
	  "-DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link,$(subst -fsanitize=,,$(SANITIZE))"
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target $(addprefix fuzz_,$(FUZZ_TARGETS))
	@for t in $(FUZZ_TARGETS); do \
	  mkdir -p $(FUZZ_BUILD)/corpus/$$t && \
	  echo "== fuzz_$$t for $(FUZZ_SECONDS) s" && \
	  $(FUZZ_BUILD)/tests/fuzz/fuzz_$$t -max_total_time=$(FUZZ_SECONDS) -timeout=30 -artifact_prefix=$(FUZZ_BUILD)/ \
	    -print_final_stats=1 $(FUZZ_BUILD)/corpus/$$t tests/fuzz/corpus/$$t || exit 1; \
	done
