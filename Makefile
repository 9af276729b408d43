# The two commands of the README, and a few more for developers.
#   make run [APP=roomspan|beamspot|delaymate]   install, build that program, start it
#   make test [SAN=1]                             install, build everything, run every test headless
#   make bench | make fuzz | make screenshots | make package
# JOBS=n sets the parallel compile jobs (default: the processors, nproc).

APP ?= roomspan
SAN ?= 0
JOBS ?= $(shell nproc)
# A warning fails the build here and in CI; a plain cmake configure only warns.
CMAKE_FLAGS += -DWERROR=ON
ifeq ($(SAN),1)
BUILD ?= build-san
CMAKE_FLAGS += -DSAN=ON -DCMAKE_BUILD_TYPE=Debug
else
BUILD ?= build
CMAKE_FLAGS += -DSAN=OFF
endif

.PHONY: all deps configure build run test bench fuzz screenshots package clean

all: build

deps:
	@bash scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# Asks for the program and the display before anything is installed or
# built, then builds that program alone; make test builds the rest.
run:
	@case "$(APP)" in roomspan|beamspot|delaymate) ;; *) \
	  echo "Unknown program '$(APP)': choose roomspan, beamspot or delaymate." >&2; exit 1;; esac
	@if [ -z "$$DISPLAY" ] && [ -z "$$WAYLAND_DISPLAY" ]; then \
	  echo "No display found: run 'make run' from a desktop session (or set DISPLAY), or use 'make test' to test headless." >&2; exit 1; fi
	@$(MAKE) --no-print-directory configure
	@cmake --build $(BUILD) -j $(JOBS) --target $(APP)
	@"$(BUILD)/bin/$(APP)"

test: build
	@cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

bench: build
	@for b in $(BUILD)/bin/bench_*; do [ -x "$$b" ] && "$$b"; done

screenshots: build
	@bash scripts/screenshots.sh $(BUILD)

FUZZ_SECONDS ?= 60
fuzz:
	@bash scripts/install-deps.sh fuzz
	@cmake -S . -B build-fuzz -G Ninja -DFUZZ=ON -DWERROR=ON -DBUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_CXX_COMPILER=clang++ >/dev/null
	@cmake --build build-fuzz -j $(JOBS) --target fuzzers
	@for f in build-fuzz/bin/fuzz_*; do \
	  name=$$(basename $$f); mkdir -p build-fuzz/corpus/$$name; \
	  seeds=fuzz/seeds/$${name#fuzz_}; [ -d $$seeds ] || seeds=; \
	  len=65536; for s in $${seeds:+$$seeds/*}; do n=$$(stat -L -c %s "$$s"); [ $$n -le $$len ] || len=$$n; done; \
	  if "$$f" -max_total_time=$(FUZZ_SECONDS) -max_len=$$len -rss_limit_mb=2048 build-fuzz/corpus/$$name $$seeds \
	       > build-fuzz/$$name.log 2>&1; then \
	    echo "$$name: $$(grep -o 'Done .*' build-fuzz/$$name.log)"; \
	  else \
	    tail -40 build-fuzz/$$name.log; echo "$$name FAILED (whole log: build-fuzz/$$name.log)" >&2; exit 1; \
	  fi; \
	done

# A Debian package of the suite in build/ (ir-planning-suite_<version>_<arch>.deb),
# refused unless lintian finds neither an error nor a warning in it.
package: build
	@bash scripts/install-deps.sh package
	@rm -f $(BUILD)/ir-planning-suite_*.deb
	@cd $(BUILD) && cpack -G DEB
	@lintian --fail-on error,warning $(BUILD)/ir-planning-suite_*.deb
	@echo "lintian: no errors or warnings in $$(ls $(BUILD)/ir-planning-suite_*.deb)"

clean:
	rm -rf build build-san build-fuzz
