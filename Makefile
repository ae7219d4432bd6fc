# The two set-up commands of the README: `make run` and `make test`. Both install the
# Debian packages the build needs when they are missing, then configure and build.
PACKAGES := cmake g++ make pkg-config libsdl2-dev libpng-dev libcli11-dev libgtest-dev \
            libgmock-dev libbenchmark-dev hershey-fonts-data unifont libcairo2-dev parallel \
            python3-dev pybind11-dev python3-numpy python3-pytest
SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)
PRESET ?= release
ARGS ?=
PREFIX ?= /usr/local
# Through the environment, so that the shell sees the prefix as one word, blanks and all.
export PREFIX
PROGRAMS := zirpenchor zirpenchor-batch zirpenchor-sweep-plot zirpenchor-stats man_pages

# The web page: Debian's emscripten builds it; its tests drive Debian's chromium through
# puppeteer-core from npm. Emscripten's tools need Debian's Node modules, also when the
# node on PATH is another one.
WEB_PACKAGES := emscripten chromium nodejs
export NODE_PATH := $(if $(NODE_PATH),$(NODE_PATH):)/usr/share/nodejs
WEB_PORT ?= 8000

.PHONY: deps configure programs build run test bench asan tsan install format clean fuzz storm \
        web-deps web web-serve bench-web

deps:
	@missing=$$(for p in $(PACKAGES); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q "install ok installed" || echo $$p; \
	done); \
	if [ -n "$$missing" ]; then \
	  echo "Installing:" $$missing; \
	  $(SUDO) apt-get update -qq && \
	  DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -qq $$missing; \
	fi

# npm comes with Debian's nodejs only as a package of its own; another Node brings its own.
web-deps:
	@missing=$$(for p in $(WEB_PACKAGES); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q "install ok installed" || echo $$p; \
	done); \
	command -v npm >/dev/null 2>&1 || missing="$$missing npm"; \
	if [ -n "$$missing" ]; then \
	  echo "Installing:" $$missing; \
	  $(SUDO) apt-get update -qq && \
	  DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -qq $$missing; \
	fi

# The page into build/web: index.html, its script and style, zirpenchor.js and .wasm.
web: deps web-deps
	cmake --preset web
	cmake --build --preset web

# Any static server will do; this one is Python's, on this machine only.
web-serve: web
	@echo "Serving build/web at http://127.0.0.1:$(WEB_PORT)/ (Ctrl+C stops)"
	python3 -m http.server $(WEB_PORT) --bind 127.0.0.1 --directory build/web

# The page's figures in chromium against the native program, as ratios.
bench-web: programs web
	cd tests/web && npm ci --no-audit --no-fund --loglevel=error && \
	  node web_bench.mjs ../../build/web ../../build/$(PRESET)/zirpenchor $(or $(SECONDS),20)

configure: deps
	cmake --preset $(PRESET)

# The programs and their manual pages alone, so that the first start does not wait
# for tests and benchmarks, and `make install` finds everything it installs.
programs: configure
	cmake --build --preset $(PRESET) --target $(PROGRAMS)

build: configure
	cmake --build --preset $(PRESET)

run: programs
	./build/$(PRESET)/zirpenchor $(ARGS)

# The release tests include the browser's, which run the page from build/web.
test: build $(if $(filter release,$(PRESET)),web)
	ctest --preset $(PRESET)

bench: build
	./build/$(PRESET)/zirp_bench

asan:
	$(MAKE) test PRESET=asan

# The two programs with the thread sanitizer, run over their second threads (needs Xvfb).
tsan: deps
	cmake --preset tsan
	cmake --build --preset tsan
	bash .ci/tsan.sh build/tsan

# Installs the programs into $(PREFIX)/bin and their manual pages (sudo when the
# prefix is not writable).
install: programs
	cmake --build --preset $(PRESET) --target zirp_python
	bash tools/install_prefix.sh build/$(PRESET) "$$PREFIX"

# Long fuzzing and key storms (CI runs short ones): FUZZ_SECONDS per fuzz target, and
# SCRIPTS random key scripts of KEYS keys through the sanitizer build.
FUZZ_SECONDS ?= 600
SCRIPTS ?= 5000
KEYS ?= 1000
fuzz:
	bash .ci/fuzz.sh $(FUZZ_SECONDS)

storm:
	$(MAKE) programs PRESET=asan
	LSAN_OPTIONS=suppressions=$(CURDIR)/.ci/lsan.supp python3 tools/key_storm.py build/asan/zirpenchor --scripts $(SCRIPTS) --keys $(KEYS)

format:
	clang-format -i $$(git ls-files '*.cpp' '*.hpp')

clean:
	rm -rf build
