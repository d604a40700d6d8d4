# Shared by the package tests: a scratch folder removed at the end, the
# project installed into it, and a check of a program's German output.
# Each test is called with the build folder and this folder.
set -euo pipefail
build=$1 here=$2
root=$(cd "$here/../.." && pwd)
scratch=$(mktemp -d)
trap '[ -n "${MORVELC_KEEP:-}" ] || rm -rf "$scratch"' EXIT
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

# shelf_locales: the locales the shelf comparisons run under, made into
# $scratch/locales (exit 77, skipped, where localedef cannot make them).
shelf_locales() {
  locales=$scratch/locales
  mkdir -p "$locales"
  for name in en_US de_DE fr_FR pl_PL; do
    [ -d "$locales/$name.UTF-8" ] || localedef -i "$name" -f UTF-8 "$locales/$name.UTF-8" 2>/dev/null ||
      { echo "skipped: localedef cannot make $name.UTF-8 here"; exit 77; }
  done
}

# shelf_gettext <dir> <program>: examples/shelf built on gettext in <dir>
# (a copy of the example, its PO files compiled by msgfmt into <dir>/locale).
shelf_gettext() {
  cp -r "$root/examples/shelf/." "$1"
  local language
  for language in de fr pl; do
    mkdir -p "$1/locale/$language/LC_MESSAGES"
    msgfmt -c -o "$1/locale/$language/LC_MESSAGES/shelf.mo" "$1/po/$language.po"
  done
  cc -Wall -Wextra -Werror -DENABLE_NLS=1 "-DLOCALEDIR=\"$1/locale\"" "$1/shelf.c" -o "$2"
}

# same_as_shelf_gettext <program> <gettext's program>: both print the same,
# byte for byte, with the same exit status, for every run in every language
# shelf carries, under LANG and under each LANGUAGE, plurals at 0, 1, 2, 5,
# 11, 21 and 101. Sets compared to the number of runs.
same_as_shelf_gettext() {
  local environments=("LANG=de_DE.UTF-8" "LANG=fr_FR.UTF-8" "LANG=pl_PL.UTF-8" "LANG=en_US.UTF-8" "LANG=C")
  local language environment run ours theirs n
  for language in de fr pl; do environments+=("LANG=en_US.UTF-8 LANGUAGE=$language"); done
  local runs=("" "--help" "poetry travel" "history nowhere")
  for n in 0 1 2 5 11 21 101; do runs+=("--count $n"); done
  compared=0
  for environment in "${environments[@]}"; do
    for run in "${runs[@]}"; do
      # shellcheck disable=SC2086
      ours=$(env -i LOCPATH="$locales" $environment "$1" $run 2>&1; echo "exit $?")
      # shellcheck disable=SC2086
      theirs=$(env -i LOCPATH="$locales" $environment "$2" $run 2>&1; echo "exit $?")
      [ "$ours" = "$theirs" ] || {
        diff <(echo "$theirs") <(echo "$ours")
        fail "under $environment, $1 $run: the reader's output (>) is not gettext's (<)"
      }
      compared=$((compared + 1))
    done
  done
}
