# make run: install what building and running need, build, start the window.
# make test: the same and what the tests need, then every test, once as built
# and once more under AddressSanitizer and UndefinedBehaviorSanitizer.
# make test-hw PORTS="/dev/ttyUSB0 /dev/ttyUSB1": the exchange suite on two
# real ports joined by a null-modem cable (PORTS=/dev/ttyUSB0: one port with
# a loopback plug, which testrs232-loop then proves too), ending with its
# table.
# make deb: the Debian package, in $(DEB_OUT).
# make format: the C++ sources formatted as .clang-format says.
BUILD ?= build
# Fully optimised: an optimiser exposes faults (a pointer into a destroyed
# temporary) that -O2 let pass, and the plain run of make test is where the
# fast tiers see them.
BUILD_TYPE ?= Release
SANITIZE_BUILD ?= $(BUILD)-sanitize
DEB_OUT ?= $(BUILD)-deb
HW_BUILD ?= $(BUILD)-hw
JOBS ?= $(shell nproc)
MAKEFLAGS += --no-print-directory
# Most tests wait on a line or a window, not on the processor.
TEST_JOBS ?= $(shell echo $$(( $(JOBS) * 2 > 8 ? $(JOBS) * 2 : 8 )))
PREFIX ?= /usr/local

.PHONY: all deps deps-test deps-deb configure build run test test-plain test-sanitize test-hw bench demo install deb format clean

all: build

deps:
	@scripts/deps run

deps-test:
	@scripts/deps test

deps-deb:
	@scripts/deps deb

# A first configuration leaves the tests out: running needs neither them nor
# their packages. make test turns them on, and they stay on.
configure: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) --log-level=WARNING \
	  $(if $(wildcard $(BUILD)/CMakeCache.txt),,-DBUILD_TESTING=OFF)

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# The window and testrs232-ports, which the README runs from build/: not
# the benchmarks, nor the tests.
run: configure
	@cmake --build $(BUILD) -j $(JOBS) --target testrs232 testrs232-ports
	$(BUILD)/testrs232

# Both runs, even when the first fails; the result fails if either did.
test: deps-test
	@status=0; \
	$(MAKE) test-plain || status=1; \
	$(MAKE) test-sanitize || status=1; \
	exit $$status

test-plain: deps-test
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DBUILD_TESTING=ON --log-level=WARNING
	@cmake --build $(BUILD) -j $(JOBS)
	cd $(BUILD) && ctest --output-on-failure -j $(TEST_JOBS)

test-sanitize: deps-test
	@cmake -S . -B $(SANITIZE_BUILD) -DCMAKE_BUILD_TYPE=Debug -DTESTRS232_SANITIZE=ON --log-level=WARNING
	@cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	cd $(SANITIZE_BUILD) && ctest --output-on-failure -j $(TEST_JOBS)

# The exchange suite alone, in a tree of its own without the tiers that need
# QEMU or the peers.
test-hw:
	@[ -n "$(PORTS)" ] || { echo 'make test-hw PORTS="/dev/ttyUSB0 /dev/ttyUSB1" (a null-modem cable) or PORTS=/dev/ttyUSB0 (a loopback plug)' >&2; exit 2; }
	@scripts/deps hw
	@cmake -S . -B $(HW_BUILD) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DBUILD_TESTING=ON -DTESTRS232_FAST_TESTS_ONLY=ON \
	  --log-level=WARNING
	@cmake --build $(HW_BUILD) -j $(JOBS) --target exchange_api_test exchange_session_test exchange_window_test \
	  loop_hw_test testrs232-ports
	scripts/test-hw $(HW_BUILD) "$(PORTS)"

# Figures against their targets.
bench: deps-test build
	bench/run $(BUILD)

# Two windows on a virtual null-modem cable between COM1 and COM2.
demo: build
	@scripts/deps demo
	scripts/demo $(BUILD)

# Installing needs root (sudo make install). A build of another user's (the
# one who ran make run) stays theirs: root brings it up to date as its owner
# and only copies, so that no file of root's is left in it.
install: deps
	@owner=$$(stat -c %u $(BUILD) 2>/dev/null || id -u); \
	if [ "$$(id -u)" -eq 0 ] && [ "$$owner" -ne 0 ]; then \
	  setpriv --reuid="$$owner" --regid="$$(stat -c %g $(BUILD))" --init-groups $(MAKE) build; \
	else \
	  $(MAKE) build; \
	fi
	cmake --install $(BUILD) --prefix $(PREFIX)
	@[ "$$(id -u)" -ne 0 ] || chown --reference=$(BUILD) $(BUILD)/install_manifest.txt

deb: deps-deb
	scripts/deb $(DEB_OUT)

format:
	scripts/format

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD) $(DEB_OUT) $(HW_BUILD)
