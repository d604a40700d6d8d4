#!/usr/bin/env bash
# Projects that find the installed package with pkg-config and attach with
# morvelc-attach, as the README shows: a plain Makefile (a stop when
# morvelc is missing, the header, a bare link target, then the program from
# it and its sources), and Meson (the header, a custom_target that
# installs). Each takes the buffer from the header, attaches DE and FR and
# speaks German.
. "$(dirname "$0")/common.sh"
install_project
export PKG_CONFIG_PATH=$prefix/lib/pkgconfig
# Every installed program is named by the package's pkg-config file.
for program in morvelc morvelc_check morvelc_attach morvelc_po; do
  [ -x "$(pkg-config --variable=$program morvelc)" ] || fail "pkg-config names no $program"
done

make_project=$scratch/make
make_consumer "$make_project"
# Without morvelc where pkg-config looks, make stops at once and says why:
# no command left empty, nothing built.
if env PKG_CONFIG_PATH="$scratch/nowhere" PKG_CONFIG_LIBDIR="$scratch/nowhere" make -s -C "$make_project" app \
    >"$scratch/missing.log" 2>&1; then
  fail "the Makefile built without morvelc"
fi
grep -q "Makefile:2: \*\*\* pkg-config finds no morvelc: install it, or name its folder in PKG_CONFIG_PATH.  Stop." \
  "$scratch/missing.log" || { cat "$scratch/missing.log"; fail "make did not say that morvelc is missing"; }
[ ! -e "$make_project/app" ] && [ ! -e "$make_project/app.bare" ] || fail "make built something without morvelc"
# A misspelt source fails the build, and again the next time: no app is left
# for make to take as up to date.
for run in 1 2; do
  if make -s -C "$make_project" app SOURCES="NLS/APP.DE NLS/APP.FRR" >"$scratch/misspelt.log" 2>&1; then
    fail "a misspelt source did not fail the build (run $run)"
  fi
  [ ! -e "$make_project/app" ] || fail "a failed build left app behind (run $run)"
done
make -s -C "$make_project" app
speaks "$make_project/app" de "1 Paket gefunden"
speaks "$make_project/app" fr "1 paquet trouvé"
cp "$make_project/app" "$scratch/app.built"
# A source that make finds but that is no message source fails the build and
# leaves the program as it was.
mkdir "$make_project/NLS/APP.XX"
if make -s -C "$make_project" app SOURCES="NLS/APP.DE NLS/APP.XX" >"$scratch/directory.log" 2>&1; then
  fail "a directory named as a source did not fail the build"
fi
grep -q "NLS/APP.XX: error: can't open: Is a directory" "$scratch/directory.log" ||
  { cat "$scratch/directory.log"; exit 1; }
cmp -s "$make_project/app" "$scratch/app.built" || fail "a failed build changed app"
make -s -C "$make_project" app
# An edited translation attaches again.
sleep 1
printf '1,1:%%d Paket gefunden, neu\\n\n' > "$make_project/NLS/APP.DE"
make -s -C "$make_project" app
speaks "$make_project/app" de "1 Paket gefunden, neu"
# Swapped conversions fail the build, and again the next time (the source
# stays newer than the program it left as it was).
cp "$make_project/app" "$scratch/app.built"
printf '1,1:%%s Paket gefunden\\n\n' > "$make_project/NLS/APP.DE"
for run in 1 2; do
  if make -s -C "$make_project" app >"$scratch/swapped.log" 2>&1; then
    fail "a translation with another conversion did not fail the build (run $run)"
  fi
  grep -q "NLS/APP.DE:1: error: message 1,1: takes (char \*), the reference (NLS/APP.EN:2) (int)" "$scratch/swapped.log" ||
    { cat "$scratch/swapped.log"; exit 1; }
  cmp -s "$make_project/app" "$scratch/app.built" || fail "a failed check changed app (run $run)"
done

meson_project=$scratch/meson
consumer "$meson_project"
cat > "$meson_project/meson.build" <<'MESON'
project('app', 'c')
morvelc = dependency('morvelc')
check = find_program(morvelc.get_variable(pkgconfig: 'morvelc_check'))
attach = find_program(morvelc.get_variable(pkgconfig: 'morvelc_attach'))
sources = files('NLS/APP.DE', 'NLS/APP.FR')
# The header, from the reference and every source: its buffer is the program's.
header = custom_target('app_messages.h', input: ['NLS/APP.EN', sources], output: 'app_messages.h',
  command: [check, '--header', '@OUTPUT@', '--prefix', 'APP', '@INPUT@'])
# Linked stripped (meson install --strip strips no custom_target), then attached.
bare = executable('app-bare', 'app.c', header, dependencies: morvelc, link_args: ['-s'])
custom_target('app', input: [bare, 'NLS/APP.EN', sources], output: 'app', depends: header,
  command: [attach, '--reference', '@INPUT1@', '--buffer-from', header.full_path(), '-o', '@OUTPUT@', '@INPUT0@',
            '@INPUT2@', '@INPUT3@'],
  build_by_default: true, install: true, install_dir: get_option('bindir'))
MESON
meson setup --prefix "$scratch/meson-root" "$meson_project/build" "$meson_project" >/dev/null
ninja -C "$meson_project/build" >/dev/null
meson install --strip -C "$meson_project/build" >/dev/null
speaks "$scratch/meson-root/bin/app" de "1 Paket gefunden"
speaks "$scratch/meson-root/bin/app" fr "1 paquet trouvé"
readelf -S "$scratch/meson-root/bin/app" | grep -q "\.symtab" && fail "the installed app was not stripped"
echo "make and meson passed"
