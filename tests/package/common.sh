# Shared by the package tests: a scratch folder removed at the end, the
# project installed into it, and a check of a program's German output.
# Each test is called with the build folder and this folder.
set -euo pipefail
build=$1 here=$2
root=$(cd "$here/../.." && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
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
# and French sources in NLS/ (main.c, NLS/APP.EN, APP.DE, APP.FR).
consumer() {
  mkdir -p "$1/NLS"
  cp "$here/main.c" "$1/"
  cp "$here/CONSUMER.EN" "$1/NLS/APP.EN"
  cp "$here/CONSUMER.DE" "$1/NLS/APP.DE"
  cp "$here/CONSUMER.FR" "$1/NLS/APP.FR"
}

# make_consumer <dir>: the consumer with the README's Makefile: a bare link
# target, then the program from it and its sources.
make_consumer() {
  consumer "$1"
  cat > "$1/Makefile" <<'MAKE'
CFLAGS += $(shell pkg-config --cflags morvelc)
LDLIBS += $(shell pkg-config --libs morvelc)
MORVELC_ATTACH := $(shell pkg-config --variable=morvelc_attach morvelc)
SOURCES = NLS/APP.DE NLS/APP.FR

app.bare: main.c
	$(CC) $(CFLAGS) -o $@ main.c $(LDLIBS)
app: app.bare NLS/APP.EN $(SOURCES)
	$(MORVELC_ATTACH) --reference NLS/APP.EN -o $@ app.bare $(SOURCES)
MAKE
}
