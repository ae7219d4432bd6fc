# The two set-up commands of the README: `make run` and `make test`. Both install the
# Debian packages the build needs when they are missing, then configure and build.
PACKAGES := cmake g++ make pkg-config libsdl2-dev libpng-dev libcli11-dev libgtest-dev \
            libgmock-dev libbenchmark-dev hershey-fonts-data unifont
SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)
PRESET ?= release
ARGS ?=

.PHONY: deps build run test bench asan format clean

deps:
	@missing=$$(for p in $(PACKAGES); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q "install ok installed" || echo $$p; \
	done); \
	if [ -n "$$missing" ]; then \
	  echo "Installing:" $$missing; \
	  $(SUDO) apt-get update -qq && \
	  DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -qq $$missing; \
	fi

build: deps
	cmake --preset $(PRESET)
	cmake --build --preset $(PRESET)

run: build
	./build/$(PRESET)/zirpenchor $(ARGS)

test: build
	ctest --preset $(PRESET)

bench: build
	./build/$(PRESET)/zirp_bench

asan:
	$(MAKE) test PRESET=asan

format:
	clang-format -i $$(git ls-files '*.cpp' '*.hpp')

clean:
	rm -rf build
