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

# What the Windows build needs: MinGW-w64 and Wine, GoogleTest's source, the header-only
# libraries.
WINDOWS_PACKAGES := cmake ninja-build g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 \
                    wine64 googletest nlohmann-json3-dev libspdlog-dev libfmt-dev

WINDOWS_BUILD ?= build-windows

SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

# Installs only the packages of $(1) that are missing, so a prepared machine does not touch
# the network.
define install_missing
	@missing=$$(for p in $(1); do dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q '^install ok installed' || echo $$p; done); \
	if [ -n "$$missing" ]; then \
	  echo "installing:" $$missing; \
	  $(SUDO) apt-get update && DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y --no-install-recommends $$missing; \
	fi
endef

.PHONY: all deps build test run clean format deps-windows test-windows

all: build

deps:
	$(call install_missing,$(PACKAGES))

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

# The Windows build, cross-compiled with MinGW-w64: Horolane.dll, the stand-in host's DLL and
# the tests as .exe, run under Wine in a prefix inside the build folder.
deps-windows:
	$(call install_missing,$(WINDOWS_PACKAGES))

# Wine's server and services, kept for the whole test run and started apart from it: started
# by a test, they would hold that test's output pipe, and CTest would wait for them.
WINE_ENV = WINEPREFIX=$(abspath $(WINDOWS_BUILD))/wineprefix WINEDEBUG=-all
WINESERVER ?= /usr/lib/wine/wineserver
WINE ?= /usr/lib/wine/wine64

test-windows: deps-windows
	cmake -S . -B $(WINDOWS_BUILD) -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake \
	  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHOROLANE_WERROR=ON
	cmake --build $(WINDOWS_BUILD) -j $(JOBS)
	$(WINE_ENV) $(WINESERVER) -p
	$(WINE_ENV) $(WINE) wineboot </dev/null >/dev/null 2>&1
	cd $(WINDOWS_BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 120; \
	  status=$$?; $(WINE_ENV) $(WINESERVER) -k; exit $$status

clean:
	rm -rf $(BUILD) $(WINDOWS_BUILD)

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')
