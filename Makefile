# MORVA — quick start: `make run` or `make test` on Debian 12.
BUILD    ?= build
JOBS     ?= $(shell nproc)
PACKAGES := cmake g++ make pkg-config libgtest-dev qt6-base-dev qt6-base-dev-tools \
            libgl1-mesa-dev fonts-ipafont-gothic fonts-ipafont-mincho python3 \
            qt6-multimedia-dev clang libclang-rt-14-dev qt6-translations-l10n xdg-utils \
            poppler-utils xvfb xauth openbox x11-utils xdotool imagemagick \
            libqt6sql6-sqlite libqt6sql6-psql libqt6sql6-odbc unixodbc mdbtools postgresql \
            qt6-serialport-dev socat libfreexl-dev pxlib-dev libspreadsheet-writeexcel-perl \
            libxcb1-dev libxcb-res0-dev x11-apps

# What only the benchmarks compare with; make test does not install it.
BENCH_PACKAGES := lua5.4

SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

.PHONY: deps build run test bench bench-deps clean

deps:
	@missing=$$(for p in $(PACKAGES); do \
	    dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q 'install ok installed' || echo $$p; \
	  done); \
	if [ -n "$$missing" ]; then \
	  echo "Installing:" $$missing; \
	  $(SUDO) apt-get update -qq && \
	  DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -qq $$missing; \
	fi

# The engine's fuzz target (clang, libFuzzer) is built too; make test runs it
# for a short fixed time.
build:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DKEP_FUZZ=ON > /dev/null
	cmake --build $(BUILD) -j $(JOBS)

run: deps
	@$(MAKE) --no-print-directory build
	$(BUILD)/bin/morva

test: deps
	@$(MAKE) --no-print-directory build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

bench-deps:
	@$(MAKE) --no-print-directory deps PACKAGES="$(BENCH_PACKAGES)"

# SECTIONS picks parts of the benchmark: programs sum quota engine other.
bench: bench-deps
	@$(MAKE) --no-print-directory build
	python3 bench/run_bench.py $(BUILD)/bin $(SECTIONS)

clean:
	rm -rf $(BUILD)
