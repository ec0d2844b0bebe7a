# Two commands for a newcomer: `make run` and `make test`.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: all setup configure build run test bench clean install uninstall package

all: build

setup:
	@./scripts/setup

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)

configure: setup $(BUILD)/CMakeCache.txt

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# Starts the program beside an empty catalogue, made only when none is there.
run: build
	@./scripts/run $(BUILD)

test: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

bench: build
	./bench/run $(BUILD)

# Installs under PREFIX (default /usr/local), staged under DESTDIR when set.
# The files put in place are kept in $(BUILD)/installed-files.txt for uninstall
# (cmake's own manifest is rewritten by every install, the tests' too).
PREFIX ?= /usr/local
install: build
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"
	sed 's|^|$(DESTDIR)|' $(BUILD)/install_manifest.txt > $(BUILD)/installed-files.txt

# Removes what the last `make install` from this build directory put in place.
uninstall:
	@test -f $(BUILD)/installed-files.txt || { echo "Nothing installed from $(BUILD)" >&2; exit 1; }
	xargs -d '\n' rm -f -- < $(BUILD)/installed-files.txt
	rm -f $(BUILD)/installed-files.txt

# The Debian package, in $(BUILD)/package.
package: build
	cd $(BUILD) && cpack -G DEB

clean:
	rm -rf $(BUILD)
