# Shared by the package tests: a scratch folder removed at the end, the
# project installed into it, and a check of a program's German output.
# Each test is called with the build folder and this folder.
set -euo pipefail
build=$1 here=$2
root=$(cd "$here/../.." && pwd)
scratch=$(mktemp -d)
trap '[ -n "${KEEP:-}" ] || rm -rf "$scratch"' EXIT
prefix=$scratch/prefix

install_project() { cmake --install "$build" --prefix "$prefix" "$@" >/dev/null; }

# speaks <program> <LANG> <expected output>
speaks() {
  local out
  out=$(env LANG="$2" "$1" || true)
  [ "$out" = "$3" ] || { echo "$1 under LANG=$2 said: $out (expected: $3)"; exit 1; }
}

fail() { echo "$*"; exit 1; }

# consumer <dir>: another project's program, its reference and its German
# and French sources in NLS/ (main.c, app.c, NLS/APP.EN, APP.DE, APP.FR).
consumer() {
  mkdir -p "$1/NLS"
  cp "$here/main.c" "$here/app.c" "$1/"
  cp "$here/CONSUMER.EN" "$1/NLS/APP.EN"
  cp "$here/CONSUMER.DE" "$1/NLS/APP.DE"
  cp "$here/CONSUMER.FR" "$1/NLS/APP.FR"
}

# make_consumer <dir>: the consumer with the README's Makefile: a stop when
# pkg-config finds no morvelc, the header from the reference and every
# source, a bare link target, then the program from it and its sources.
make_consumer() {
  consumer "$1"
  cat > "$1/Makefile" <<'MAKE'
ifeq ($(shell pkg-config --exists morvelc && echo found),)
$(error pkg-config finds no morvelc: install it, or name its folder in PKG_CONFIG_PATH)
endif
CFLAGS += $(shell pkg-config --cflags morvelc)
LDLIBS += $(shell pkg-config --libs morvelc)
MORVELC_CHECK ?= $(shell pkg-config --variable=morvelc_check morvelc)
MORVELC_ATTACH ?= $(shell pkg-config --variable=morvelc_attach morvelc)
SOURCES = NLS/APP.DE NLS/APP.FR

app_messages.h: NLS/APP.EN $(SOURCES)
	$(MORVELC_CHECK) --header $@ --prefix APP NLS/APP.EN $(SOURCES)
app.bare: app.c app_messages.h
	$(CC) $(CFLAGS) -o $@ app.c $(LDLIBS)
app: app.bare NLS/APP.EN $(SOURCES)
	$(MORVELC_ATTACH) --reference NLS/APP.EN --buffer-from app_messages.h -o $@ app.bare $(SOURCES)
MAKE
}

# debian_control <dir>: the control file of the package "app" the packaging
# tests build, in <dir>/debian.
debian_control() {
  mkdir -p "$1/debian"
  cat > "$1/debian/control" <<'CONTROL'
Source: app
Section: misc
Priority: optional
Maintainer: Nobody <nobody@example.org>
Build-Depends: debhelper-compat (= 13)
Rules-Requires-Root: no
Standards-Version: 4.6.2

Package: app
Architecture: any
Depends: ${shlibs:Depends}, ${misc:Depends}
Description: a program that carries its translations
 Its catalogue is attached after the strip.
CONTROL
}
