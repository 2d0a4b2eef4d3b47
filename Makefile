# make run: install what is missing, build, start the window.
# make test: the same, then every test, once as built and once more under
# AddressSanitizer and UndefinedBehaviorSanitizer.
BUILD ?= build
SANITIZE_BUILD ?= $(BUILD)-sanitize
JOBS ?= $(shell nproc)
MAKEFLAGS += --no-print-directory
# Most tests wait on a line or a window, not on the processor.
TEST_JOBS ?= $(shell echo $$(( $(JOBS) * 2 > 8 ? $(JOBS) * 2 : 8 )))
PREFIX ?= /usr/local

.PHONY: all deps configure build run test test-plain test-sanitize bench demo install clean

all: build

deps:
	@scripts/deps

configure: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo --log-level=WARNING

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/testrs232

test: test-plain test-sanitize

test-plain: build
	cd $(BUILD) && ctest --output-on-failure -j $(TEST_JOBS)

test-sanitize: deps
	@cmake -S . -B $(SANITIZE_BUILD) -DCMAKE_BUILD_TYPE=Debug -DTESTRS232_SANITIZE=ON --log-level=WARNING
	@cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	cd $(SANITIZE_BUILD) && ctest --output-on-failure -j $(TEST_JOBS)

# Figures against their targets.
bench: build
	bench/run $(BUILD)

# Two windows on a virtual null-modem cable between COM1 and COM2.
demo: build
	scripts/demo $(BUILD)

install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD)
