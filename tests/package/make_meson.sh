#!/usr/bin/env bash
# Projects that find the installed package with pkg-config: a plain Makefile,
# and Meson's dependency('morvelc'). Both attach with the installed tool.
. "$(dirname "$0")/common.sh"
install_project
export PKG_CONFIG_PATH=$prefix/lib/pkgconfig
# Every installed program is named by the package's pkg-config file.
for program in morvelc morvelc_check morvelc_po; do
  [ -x "$(pkg-config --variable=$program morvelc)" ] || fail "pkg-config names no $program"
done

make_project=$scratch/make
mkdir -p "$make_project"
cp "$here/main.c" "$here/CONSUMER.DE" "$make_project/"
cat > "$make_project/Makefile" <<'MAKE'
CFLAGS += $(shell pkg-config --cflags morvelc)
LDLIBS += $(shell pkg-config --libs morvelc)
MORVELC := $(shell pkg-config --variable=morvelc morvelc)

app: main.c CONSUMER.DE
	$(CC) $(CFLAGS) -o $@ main.c $(LDLIBS)
	$(MORVELC) $@ ATTACH CONSUMER.DE
MAKE
make -s -C "$make_project" >/dev/null
speaks "$make_project/app" de "1 Paket gefunden"

meson_project=$scratch/meson
mkdir -p "$meson_project"
cp "$here/main.c" "$here/CONSUMER.DE" "$meson_project/"
cat > "$meson_project/meson.build" <<'MESON'
project('app', 'c')
morvelc = dependency('morvelc')
plain = executable('app-plain', 'main.c', dependencies: morvelc)
# The program with its catalogue: a copy of the linked file, attached.
custom_target('app', input: [plain, 'CONSUMER.DE'], output: 'app', build_by_default: true,
  command: [find_program('sh'), '-c', 'cp "$1" "$2" && "$3" "$2" ATTACH "$4" >/dev/null',
            'attach', '@INPUT0@', '@OUTPUT@', morvelc.get_variable(pkgconfig: 'morvelc'), '@INPUT1@'])
MESON
meson setup "$meson_project/build" "$meson_project" >/dev/null
ninja -C "$meson_project/build" >/dev/null
speaks "$meson_project/build/app" de "1 Paket gefunden"
echo "make and meson passed"
