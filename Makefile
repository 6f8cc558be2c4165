# The project's commands. `make test` is what CI runs; `make run` starts the development
# server. Missing Debian packages are installed first (as root, or through sudo).

BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

# What the Linux build needs, by Debian package name.
PACKAGES := cmake ninja-build g++ pkg-config binutils \
            nlohmann-json3-dev libspdlog-dev libfmt-dev \
            libgtest-dev libgmock-dev libbenchmark-dev \
            libasio-dev libcli11-dev libreadline-dev \
            tzdata libxml2-dev libpng-dev librsvg2-bin fonts-dejavu-core tmux python3

# What the Windows build needs: MinGW-w64 and Wine, GoogleTest's source, the header-only
# libraries (nlohmann json, spdlog and fmt, asio and CLI11, read from /usr/include by
# cmake/mingw_build.cmake). Wine's preloader (only suggested by wine64) reserves the fixed Windows addresses
# before the kernel lays out the process: without it the randomised brk heap, which starts
# anywhere in the gigabyte above wine64's image at 0x7d000000, covers the shared user data page
# at 0x7ffe0000 in about one start in 5000, and that program ends at once with status 1 and
# no output under WINEDEBUG=-all.
WINDOWS_PACKAGES := cmake ninja-build g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 \
                    wine64 wine64-preloader googletest nlohmann-json3-dev libspdlog-dev libfmt-dev \
                    libasio-dev libcli11-dev llvm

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

.PHONY: all deps build test run clean format deps-windows test-windows \
        deps-fuzz test-sanitize fuzz bench bench-windows host-package check-host-package \
        host-package-windows check-host-package-windows \
        deps-interop test-interop deps-msvc-configure check-msvc-configure \
        deps-release release check-release pictures

all: build

deps:
	$(call install_missing,$(PACKAGES))

$(BUILD)/build.ninja: | deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHOROLANE_WERROR=ON $(CMAKE_FLAGS)

build: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

# The tests labelled wine run the Windows program (make test-windows).
test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 300 -LE wine

# The development server on the example server directory, with the plugin just built. ARGS
# adds options (later ones win), e.g. make run ARGS="--clock 2026-12-20T23:59:30 --speed 60".
# Builds only what it runs, the server and the plugin it loads; make test builds the rest.
ARGS ?=
RUN_TARGETS := horolane-devserver Horolane
run: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS) --target $(RUN_TARGETS)
	$(BUILD)/devserver/horolane-devserver --server-dir $(CURDIR)/examples/server \
	  --plugin $(abspath $(BUILD))/plugin/libHorolane.so $(ARGS)

# The stand-in host installed at PREFIX as a host package: the interface headers, its libraries
# and the CMake package file with which a build of the plugin alone
# (-DHOROLANE_HOST_DIR=PREFIX) finds it. Built in BUILD.
PREFIX ?=
define require_prefix
	@[ -n "$(PREFIX)" ] || { echo "usage: make $@ PREFIX=DIR"; exit 2; }
endef
# The host's library brings the engine types and the C runtime's stand-ins with it.
HOST_PACKAGE_TARGETS := standin_host

host-package: deps $(BUILD)/build.ninja
	$(require_prefix)
	cmake --build $(BUILD) -j $(JOBS) --target $(HOST_PACKAGE_TARGETS)
	cmake --install $(BUILD) --prefix $(abspath $(PREFIX)) --component host_package

# The plugin's tree alone (HEAD, without standin/, second_host/, devserver/, testing/, tests/,
# bench/ and fuzz/) built against that package and loaded into the development server of BUILD;
# then built against the second host of second_host/, a host of another shape written from
# docs/porting.md, and loaded by that host's own program. CI runs it after make test.
check-host-package: build
	MAKE="$(MAKE)" tests/package/standalone_host_package.sh $(BUILD)
	tests/package/standalone_host_package.sh --second-host

# The Windows build, cross-compiled with MinGW-w64: Horolane.dll, the stand-in host's DLL and
# the tests as .exe, run under Wine in a prefix inside the build folder.
deps-windows:
	$(call install_missing,$(WINDOWS_PACKAGES))

# Wine's server and services, kept for the whole test run and started apart from it: started
# by a test, they would hold that test's output pipe, and CTest would wait for them.
# The host's DLL is named version.dll, as on a real server: Wine must load the one in the
# program's folder before its own, which the same script as the tests' runner sees to.
WINE_ENV = WINEPREFIX=$(abspath $(WINDOWS_BUILD))/wineprefix WINEDEBUG=-all \
           $(CURDIR)/cmake/wine_dll_overrides.sh
WINESERVER ?= /usr/lib/wine/wineserver
WINE ?= /usr/lib/wine/wine64

# The server the build's test discovery started lingers a second or so after its last program,
# and while it does a second server for the prefix exits at once with status 2: it is ended
# first, as is one left by a run cut short (-k waits until it is gone, and fails when there is
# none).
define start_wine
	$(WINE_ENV) $(WINESERVER) -k 2>/dev/null || true
	$(WINE_ENV) $(WINESERVER) -p
	$(WINE_ENV) $(WINE) wineboot </dev/null >/dev/null 2>&1
endef

CONFIGURE_WINDOWS = cmake -S . -B $(WINDOWS_BUILD) -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake \
	  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHOROLANE_WERROR=ON

# The Windows suite; then the Windows program beside the Linux one: their answers compared on
# the same cases (tests/windows/compare_with_linux.sh), and the Linux end-to-end tests run
# against it under Wine (built in BUILD, labelled wine; tests/windows/linux_only.txt names
# those that do not run there, and why).
LINUX_FOR_WINDOWS_TARGETS := horolane-devserver Horolane devserver_e2e_tests_on_wine
test-windows: deps-windows deps
	$(CONFIGURE_WINDOWS)
	cmake --build $(WINDOWS_BUILD) -j $(JOBS)
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHOROLANE_WERROR=ON \
	  $(CMAKE_FLAGS) -DHOROLANE_WINDOWS_BUILD=$(abspath $(WINDOWS_BUILD))
	cmake --build $(BUILD) -j $(JOBS) --target $(LINUX_FOR_WINDOWS_TARGETS)
	$(start_wine)
	(cd $(WINDOWS_BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 120); status=$$?; \
	  $(WINE_ENV) tests/windows/compare_with_linux.sh $(BUILD) $(WINDOWS_BUILD) || status=1; \
	  (cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 120 -L wine) || status=1; \
	  $(WINE_ENV) $(WINESERVER) -k; exit $$status

# The same host package and check for Windows: version.dll and its import library, loaded by
# the Windows development server under Wine.
host-package-windows: deps-windows
	$(require_prefix)
	$(CONFIGURE_WINDOWS)
	cmake --build $(WINDOWS_BUILD) -j $(JOBS) --target $(HOST_PACKAGE_TARGETS)
	cmake --install $(WINDOWS_BUILD) --prefix $(abspath $(PREFIX)) --component host_package

check-host-package-windows: deps-windows
	$(CONFIGURE_WINDOWS)
	cmake --build $(WINDOWS_BUILD) -j $(JOBS) --target horolane-devserver wine_prefix
	$(start_wine)
	MAKE="$(MAKE)" tests/package/standalone_host_package.sh --windows $(WINDOWS_BUILD); \
	  status=$$?; $(WINE_ENV) $(WINESERVER) -k; exit $$status

# The plugin alone configured as Microsoft's compiler sees it, with Debian's clang-cl and
# lld-link (clang-cl-14 comes with clang-tools-14; lld-link with lld; llvm-lib, llvm-rc,
# llvm-mt and llvm-objdump with llvm), against the Windows host package. Configure only:
# Microsoft's headers and libraries are not to be had here. Its compile commands must carry
# /MD, /EHsc and /W4 /WX and no flag of GCC's form.
MSVC_CONFIGURE_PACKAGES := cmake ninja-build clang-tools-14 lld llvm nlohmann-json3-dev \
                           libspdlog-dev libfmt-dev
MSVC_CONFIGURE_BUILD := build-clang-cl

deps-msvc-configure:
	$(call install_missing,$(MSVC_CONFIGURE_PACKAGES))

check-msvc-configure: deps-msvc-configure
	$(MAKE) host-package-windows PREFIX=$(MSVC_CONFIGURE_BUILD)/host-package
	cmake --fresh --preset clang-cl-configure \
	  -DHOROLANE_HOST_DIR=$(abspath $(MSVC_CONFIGURE_BUILD))/host-package
	cmake -DCOMPILE_COMMANDS=$(MSVC_CONFIGURE_BUILD)/compile_commands.json -DWERROR=ON \
	  -P cmake/check_msvc_compile_commands.cmake

# The release, into RELEASE_DIR: from the Windows build the plugin as
# Horolane-VERSION-windows-x64.zip, to be extracted into a server's folder, and the tools to
# check and preview a configuration as Horolane-VERSION-windows-x64-preview.zip (both by
# packaging/make_zip.py, the same bytes from the same tree); from the Linux build, with CPack,
# the development server as the Debian package horolane-devserver. Only what the packages hold
# is built. check-release uses each as its reader would (tests/release/check_release.sh); CI
# runs it after the Windows stages.
RELEASE_DIR ?= $(BUILD)/release
RELEASE_PACKAGES := dpkg-dev python3 help2man
RELEASE_TARGETS := horolane-devserver Horolane standin_host standin_crt horolane_man_page
RELEASE_WINDOWS_TARGETS := horolane-devserver Horolane standin_host

deps-release:
	$(call install_missing,$(RELEASE_PACKAGES))

release: deps deps-windows deps-release
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHOROLANE_WERROR=ON $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS) --target $(RELEASE_TARGETS)
	$(CONFIGURE_WINDOWS)
	cmake --build $(WINDOWS_BUILD) -j $(JOBS) --target $(RELEASE_WINDOWS_TARGETS)
	rm -rf $(RELEASE_DIR)
	cpack --config $(BUILD)/CPackConfig.cmake -B $(abspath $(RELEASE_DIR))
	rm -rf $(RELEASE_DIR)/_CPack_Packages
	python3 packaging/make_zip.py $(WINDOWS_BUILD) $(RELEASE_DIR)
	@ls -l $(RELEASE_DIR)

check-release: release
	cmake --build $(WINDOWS_BUILD) -j $(JOBS) --target wine_prefix
	$(start_wine)
	JOBS=$(JOBS) tests/release/check_release.sh $(RELEASE_DIR) $(BUILD) $(WINDOWS_BUILD); \
	  status=$$?; $(WINE_ENV) $(WINESERVER) -k; exit $$status

# Hardening: the sanitizer builds, the libFuzzer targets and the benchmarks, each in a folder
# of its own.
ASAN_BUILD ?= build-asan
TSAN_BUILD ?= build-tsan
FUZZ_BUILD ?= build-fuzz
BENCH_BUILD ?= build-bench

# clang with its libFuzzer and sanitizer runtimes, and llvm-symbolizer for readable reports.
FUZZ_PACKAGES := clang libclang-rt-14-dev llvm

# The pictures of docs/, drawn by the program just built (docs/draw_pictures.sh).
pictures: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS) --target horolane-devserver Horolane
	docs/draw_pictures.sh $(BUILD)/devserver/horolane-devserver

deps-fuzz:
	$(call install_missing,$(FUZZ_PACKAGES))

# No recovery: the first report of a sanitizer ends its process, a test or a server that a
# test started. The reports also go to files, so that one from a child process fails the run
# even when its parent does not look at how it ended.
SANITIZER_REPORTS = $(abspath $(1))/sanitizer-reports
ASAN_ENV = ASAN_OPTIONS=detect_leaks=1:halt_on_error=1:detect_stack_use_after_return=1:log_path=$(call SANITIZER_REPORTS,$(ASAN_BUILD))/asan \
           UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1:log_path=$(call SANITIZER_REPORTS,$(ASAN_BUILD))/ubsan
TSAN_ENV = TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:log_path=$(call SANITIZER_REPORTS,$(TSAN_BUILD))/tsan

# $(1): the build folder, $(2): the sanitizer options.
define sanitized_ctest
	rm -rf $(call SANITIZER_REPORTS,$(1)) && mkdir -p $(call SANITIZER_REPORTS,$(1))
	cd $(1) && $(2) ctest --output-on-failure -j $(JOBS) --timeout 300; status=$$?; \
	  if [ -n "$$(ls -A $(call SANITIZER_REPORTS,$(1)))" ]; then \
	    cat $(call SANITIZER_REPORTS,$(1))/*; echo "sanitizer reports in $(call SANITIZER_REPORTS,$(1))"; status=1; \
	  fi; exit $$status
endef

# The whole project and its suite under AddressSanitizer with UndefinedBehaviorSanitizer, then
# under ThreadSanitizer, which watches the development server's RCON and game threads.
test-sanitize: deps
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHOROLANE_WERROR=ON \
	  -DHOROLANE_SANITIZE=address,undefined
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	$(call sanitized_ctest,$(ASAN_BUILD),$(ASAN_ENV))
	cmake -S . -B $(TSAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHOROLANE_WERROR=ON \
	  -DHOROLANE_SANITIZE=thread
	cmake --build $(TSAN_BUILD) -j $(JOBS)
	$(call sanitized_ctest,$(TSAN_BUILD),$(TSAN_ENV))

# Every fuzz target for FUZZ_SECONDS, from its seeds in fuzz/corpus/ and what earlier runs
# found (kept in the build folder); the whole log of each is $(FUZZ_BUILD)/TARGET.log, and a
# failing input is left in $(FUZZ_BUILD)/artifacts.
FUZZ_SECONDS ?= 600
FUZZ_TARGETS := config_fuzzer day_set_fuzzer rcon_stream_fuzzer
FUZZ_ENV = ASAN_OPTIONS=halt_on_error=1:detect_stack_use_after_return=1 \
           UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1

fuzz: deps deps-fuzz
	cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_CXX_COMPILER=clang++ \
	  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHOROLANE_WERROR=ON -DHOROLANE_TESTS=OFF \
	  -DHOROLANE_FUZZ=ON -DHOROLANE_SANITIZE=address,undefined,fuzzer-no-link
	cmake --build $(FUZZ_BUILD) -j $(JOBS)
	mkdir -p $(FUZZ_BUILD)/artifacts
	@for target in $(FUZZ_TARGETS); do \
	  mkdir -p $(FUZZ_BUILD)/corpus/$$target; \
	  dict=$$([ -f fuzz/$$target.dict ] && echo -dict=fuzz/$$target.dict); \
	  echo "== $$target for $(FUZZ_SECONDS) s"; \
	  $(FUZZ_ENV) $(FUZZ_BUILD)/fuzz/$$target $$dict -max_total_time=$(FUZZ_SECONDS) -timeout=20 \
	    -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix=$(FUZZ_BUILD)/artifacts/$$target- \
	    $(FUZZ_BUILD)/corpus/$$target fuzz/corpus/$$target >$(FUZZ_BUILD)/$$target.log 2>&1; \
	  status=$$?; grep -v -E '^#[0-9]+[[:space:]]+(NEW|REDUCE|pulse)|# Uses: ' $(FUZZ_BUILD)/$$target.log; \
	  [ $$status -eq 0 ] || exit 1; \
	done

# The benchmarks, with the ratios to their baselines at the end of each report, each from five
# repetitions run in random interleaving (the programs' default). BENCH_ARGS goes to both
# programs, e.g. make bench BENCH_ARGS=--benchmark_filter=Policy.
BENCH_ARGS ?=
bench: deps
	cmake -S . -B $(BENCH_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHOROLANE_WERROR=ON \
	  -DHOROLANE_TESTS=OFF -DHOROLANE_BENCH=ON
	cmake --build $(BENCH_BUILD) -j $(JOBS)
	$(BENCH_BUILD)/bench/horolane_bench $(BENCH_ARGS)
	$(BENCH_BUILD)/bench/rcon_bench $(BENCH_ARGS)

# Ten simulated years of all four policies, the Windows program under Wine beside the Linux
# one, BENCH_ROUNDS times interleaved (bench/windows_against_linux.sh): the Windows build and
# the Linux programs of BUILD.
BENCH_ROUNDS ?= 5
bench-windows: deps-windows deps $(BUILD)/build.ninja
	$(CONFIGURE_WINDOWS)
	cmake --build $(WINDOWS_BUILD) -j $(JOBS) --target horolane-devserver Horolane wine_prefix
	cmake --build $(BUILD) -j $(JOBS) --target horolane-devserver Horolane
	$(start_wine)
	$(WINE_ENV) bench/windows_against_linux.sh $(BUILD) $(WINDOWS_BUILD) $(BENCH_ROUNDS); \
	  status=$$?; $(WINE_ENV) $(WINESERVER) -k; exit $$status

# Real RCON clients that this project did not write, against the development server just
# built: Debian's python3-rcon, as a library and as its interactive rconshell driven on a
# pseudo-terminal, and Source RCON clients for Node.js at the versions that
# tests/interop/package-lock.json pins, installed into the build folder (never globally, and
# with no install scripts run). `make test` needs none of it.
INTEROP_NPM := $(BUILD)/interop-npm
INTEROP_ROUNDS ?= 100

deps-interop:
	$(call install_missing,python3 python3-rcon)
	@if ! command -v node >/dev/null || ! command -v npm >/dev/null; then \
	  echo "installing: nodejs npm"; \
	  $(SUDO) apt-get update && DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y --no-install-recommends nodejs npm; \
	fi

$(INTEROP_NPM)/node_modules/.package-lock.json: tests/interop/package.json tests/interop/package-lock.json | deps-interop
	mkdir -p $(INTEROP_NPM)
	cp tests/interop/package.json tests/interop/package-lock.json $(INTEROP_NPM)/
	cd $(INTEROP_NPM) && npm ci --ignore-scripts --no-audit --no-fund

test-interop: build deps-interop $(INTEROP_NPM)/node_modules/.package-lock.json
	/usr/bin/python3 tests/interop/interop.py --devserver $(BUILD)/devserver/horolane-devserver \
	  --plugin $(abspath $(BUILD))/plugin/libHorolane.so --modules $(INTEROP_NPM)/node_modules \
	  --rounds $(INTEROP_ROUNDS)

clean:
	rm -rf $(BUILD) $(WINDOWS_BUILD) $(ASAN_BUILD) $(TSAN_BUILD) $(FUZZ_BUILD) $(BENCH_BUILD) \
	  $(MSVC_CONFIGURE_BUILD)

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')
