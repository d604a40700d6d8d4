#!/usr/bin/env bash
# examples/shelf built with its PO files the master, by one of its recipes
# (examples/shelf/recipes/RECIPE, the build files of the project's folder:
# make, meson, cmake, automake, autoconf), against the installed package:
# - the program prints what its gettext build prints, byte for byte, in
#   every language and run (same_as_shelf_gettext), and the build writes
#   none of the project's files (its PO files, template and ids file);
# - one PO file edited, the next build runs that file's import and the
#   attach, and nothing else;
# - a msgid added to the code fails the build, naming the command that
#   gives it an id; after the project's update of its PO files (make
#   update-po, meson's shelf-pot, shelf-update-po and shelf-update-ids, the
#   CMake target update-po) and a translation of it in a PO file, the
#   program shows that translation;
# - automake: make distcheck passes; meson and CMake: their test of the
#   attached program passes.
. "$(dirname "$0")/common.sh"
recipe=$3
needs=(msgfmt xgettext msgmerge cc make localedef pkg-config)
case $recipe in
  meson) needs+=(meson ninja) ;;
  cmake) needs+=(cmake ninja) ;;
  automake) needs+=(autoreconf automake aclocal) ;;
  autoconf) needs+=(autoconf) ;;
esac
for tool in "${needs[@]}"; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
if [ "$recipe" = automake ] && [ ! -f "$(aclocal --print-ac-dir 2>/dev/null)/pkg.m4" ]; then
  echo "skipped: pkg-config's pkg.m4 is not installed"; exit 77
fi
install_project
export PKG_CONFIG_PATH=$prefix/lib/pkgconfig
shelf_locales
mkdir "$scratch/twin"
shelf_gettext "$scratch/twin" "$scratch/shelf-gettext"

project=$scratch/shelf
mkdir "$project"
(cd "$root/examples/shelf" && cp -r shelf.c gettext.h po "$project/")
cp -r "$root/examples/shelf/recipes/$recipe/." "$project/"
build=$project/build program=$project/build/shelf
warnings="-Wall -Wextra -Werror"
case $recipe in
  make) build=$project program=$project/shelf ;;
  meson) (cd "$project" && CFLAGS=$warnings meson setup build >/dev/null) ;;
  cmake) cmake -G Ninja -S "$project" -B "$build" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_C_FLAGS="$warnings" >/dev/null ;;
  automake) (cd "$project" && autoreconf -i >/dev/null 2>&1 && mkdir build && cd build &&
               ../configure CFLAGS="$warnings" >/dev/null) || fail "autoreconf and configure failed" ;;
  autoconf) (cd "$project" && autoconf && mkdir build && cd build && ../configure CFLAGS="$warnings" >/dev/null) ||
               fail "autoconf and configure failed" ;;
esac
# make_it: the build, each command it runs on standard output.
make_it() {
  case $recipe in
    make) make -C "$project" CFLAGS="$warnings" ;;
    automake | autoconf) make -C "$build" ;;
    meson | cmake) ninja -v -C "$build" ;;
  esac
}
# update_po: the project's own update of its template, PO files and ids.
update_po() {
  case $recipe in
    make) make -C "$project" update-po ;;
    automake | autoconf) make -C "$build" update-po ;;
    meson) for target in shelf-pot shelf-update-po shelf-update-ids; do meson compile -C "$build" "$target" || return 1; done ;;
    cmake) cmake --build "$build" --target update-po ;;
  esac
}
kept() { (cd "$project" && sha256sum shelf.c po/*.po po/shelf.pot po/ids.txt po/LINGUAS); }

kept > "$scratch/kept.before"
make_it > "$scratch/build.log" 2>&1 || { cat "$scratch/build.log"; fail "the $recipe build failed"; }
kept | diff "$scratch/kept.before" - || fail "the $recipe build wrote the project's own files"
same_as_shelf_gettext "$program" "$scratch/shelf-gettext"
echo "$recipe: the program printed what gettext's build printed in $compared runs"

# The steps after one PO edit: what the build runs that names a tool.
steps() {
  grep -E 'morvelc-(po|check|attach)|xgettext|msgfmt|msgmerge|(^|[ /])(cc|gcc|clang)( |$)' "$1" || true
}
sleep 1
sed -i 's/^msgstr "Lyrik"$/msgstr "Gedichte"/' "$project/po/de.po"
make_it > "$scratch/edit.log" 2>&1 || { cat "$scratch/edit.log"; fail "the build after a PO edit failed"; }
steps "$scratch/edit.log" > "$scratch/steps"
if [ "$(wc -l < "$scratch/steps")" != 2 ] || ! grep -q 'import.*de\.po' "$scratch/steps" ||
   ! grep -q 'morvelc-attach' "$scratch/steps"; then
  cat "$scratch/steps"
  fail "one PO edit: the build ran more than de.po's import and the attach"
fi
out=$(env -i LOCPATH="$locales" LANG=de_DE.UTF-8 "$program" poetry | head -n 1)
case $out in "Gedichte "*) ;; *) fail "the edited translation did not reach the program: $out" ;; esac
echo "$recipe: one PO edit ran $(wc -l < "$scratch/steps") steps, de.po's import and the attach"

# A msgid added to the code stops the build until the PO files are updated.
sleep 1
sed -i 's|^    puts(_("Read: 100% of the shelves."));$|&\n    puts(_("Dust is wiped off on Fridays."));|' "$project/shelf.c"
grep -q 'Dust is wiped' "$project/shelf.c" || fail "the test could not add a msgid to shelf.c"
if make_it > "$scratch/new.log" 2>&1; then fail "a msgid the ids file lacks passed the build"; fi
grep -qE 'error: 1 msgid has no id in [^ ]*po/ids.txt \(the first: "Dust is wiped off on Fridays."\): run morvelc-po --ids [^ ]*po/ids.txt ids [^ ]*\.pot \(with the update of the PO files\) to give it one' \
  "$scratch/new.log" || { cat "$scratch/new.log"; fail "the failed build did not name the update"; }
update_po > "$scratch/update.log" 2>&1 || { cat "$scratch/update.log"; fail "the update of the PO files failed"; }
grep -q 'Dust is wiped off on Fridays' "$project/po/ids.txt" "$project/po/shelf.pot" "$project/po/de.po" ||
  fail "the update left the new msgid out of the ids file, the template or de.po"
make_it > "$scratch/untranslated.log" 2>&1 || { cat "$scratch/untranslated.log"; fail "the build after the update failed"; }
sed -i '/^msgid "Dust is wiped off on Fridays."$/{n;s/^msgstr ""$/msgstr "Staub wird freitags gewischt."/}' "$project/po/de.po"
make_it > "$scratch/translated.log" 2>&1 || { cat "$scratch/translated.log"; fail "the build after the translation failed"; }
out=$(env -i LOCPATH="$locales" LANG=de_DE.UTF-8 "$program" | tail -n 1)
[ "$out" = "Staub wird freitags gewischt." ] || fail "the new message's translation did not reach the program: $out"
echo "$recipe: a new msgid stopped the build until the update; then its translation reached the program"

case $recipe in
  automake)
    make -C "$build" distcheck > "$scratch/distcheck.log" 2>&1 || { tail -40 "$scratch/distcheck.log"; fail "make distcheck failed"; }
    echo "automake: make distcheck passed" ;;
  meson) meson test -C "$build" > "$scratch/test.log" 2>&1 || { cat "$scratch/test.log" "$build/meson-logs/testlog.txt"; fail "meson test failed"; }
    echo "meson: its test of the attached program passed" ;;
  cmake) ctest --test-dir "$build" > "$scratch/test.log" 2>&1 || { cat "$scratch/test.log"; fail "ctest failed"; }
    echo "cmake: its test of the attached program passed" ;;
esac
