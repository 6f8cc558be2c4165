# The project's commands. `make test` is what CI runs; `make run` starts the development
# server. Missing Debian packages are installed first (as root, or through sudo).

BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

# What the Linux build needs, by Debian package name.
PACKAGES := cmake ninja-build g++ pkg-config binutils \
            nlohmann-json3-dev libspdlog-dev libfmt-dev \
            libgtest-dev libgmock-dev libbenchmark-dev \
            libasio-dev libcli11-dev libreadline-dev

SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

.PHONY: all deps build test run clean format

all: build

# Installs only what is missing, so a prepared machine does not touch the network.
deps:
	@missing=$$(for p in $(PACKAGES); do dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q '^install ok installed' || echo $$p; done); \
	if [ -n "$$missing" ]; then \
	  echo "installing:" $$missing; \
	  $(SUDO) apt-get update && DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y --no-install-recommends $$missing; \
	fi

$(BUILD)/build.ninja: | deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHOROLANE_WERROR=ON $(CMAKE_FLAGS)

build: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 300

# The development server on the example server directory, with the plugin just built. ARGS
# adds options (later ones win), e.g. make run ARGS="--clock 2026-12-20T23:59:30 --speed 60".
ARGS ?=
run: build
	$(BUILD)/devserver/server/horolane-devserver --server-dir $(CURDIR)/examples/server \
	  --plugin $(abspath $(BUILD))/plugin/libHorolane.so $(ARGS)

clean:
	rm -rf $(BUILD)

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')
