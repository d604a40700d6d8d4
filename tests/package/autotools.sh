#!/usr/bin/env bash
# The README's autotools move (examples/greet: configure.ac, Makefile.am and
# a gnulib-style lib/ whose closeout.c says _("write error")): its commands
# run as they stand there against the installed package, in a copy of the
# example, and say what the README shows. Then: make distcheck (a build out
# of the source tree, from the tarball, with install and uninstall); make
# install-strip, whose program is stripped and speaks German; an edited
# translation attached again by the next make; and gnulib's own message
# shown in German where standard output cannot be written.
. "$(dirname "$0")/common.sh"
for tool in autoreconf autoconf automake cc make; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
[ -f "$(aclocal --print-ac-dir 2>/dev/null)/pkg.m4" ] || { echo "skipped: pkg-config's pkg.m4 is not installed"; exit 77; }
install_project
export PKG_CONFIG_PATH=$prefix/lib/pkgconfig PATH=$prefix/bin:$PATH

# The README paragraph's blocks: the commands, then what they print.
blocks() {
  awk -v want="$1" '/^\*\*Autotools\*\*/ { section = 1; next }
    section && (/^\*\*/ || /^#/) { exit }
    section && /^```/ { if (inside) { inside = 0; n++ } else inside = 1; next }
    inside && n == want { print }' "$root/README.md"
}
blocks 0 > "$scratch/commands.sh"
blocks 1 > "$scratch/said.expected"
[ -s "$scratch/commands.sh" ] && [ -s "$scratch/said.expected" ] || fail "the README has no autotools move"

mkdir -p "$scratch/examples"
cp -r "$root/examples/greet" "$scratch/examples/"
example=$scratch/examples/greet
(cd "$scratch" && bash -e commands.sh) >"$scratch/said" 2>"$scratch/build.log" ||
  { cat "$scratch/build.log" "$scratch/said"; fail "the README's commands failed"; }
# configure and make say what they do first; the program's lines end it.
tail -n "$(wc -l < "$scratch/said.expected")" "$scratch/said" | diff -u "$scratch/said.expected" - ||
  fail "the program printed other things than the README shows"

cd "$example"
make distcheck >"$scratch/distcheck.log" 2>&1 || { tail -40 "$scratch/distcheck.log"; fail "make distcheck failed"; }

make install-strip DESTDIR="$scratch/root" >"$scratch/install.log" 2>&1 || { cat "$scratch/install.log"; fail "make install-strip failed"; }
installed=$scratch/root/usr/local/bin/greet
readelf -S "$installed" | grep -q '\.symtab' && fail "make install-strip did not strip the program"
speaks "$installed" de_DE.UTF-8 "Hallo, Welt!
0 Namen angegeben"
speaks "$installed" fr_FR.UTF-8 "Bonjour, le monde !
0 nom donné"

# An edited translation reaches the program at the next make.
sleep 1
sed -i 's/^1,1:Hallo, %s!/1,1:Guten Tag, %s!/' NLS/GREET.DE
make >"$scratch/make.log" 2>&1 || { cat "$scratch/make.log"; fail "make after an edited translation failed"; }
speaks ./greet de_DE.UTF-8 "Guten Tag, Welt!
0 Namen angegeben"

# gnulib's _("write error"), from its own file, in German.
if env LANG=de_DE.UTF-8 ./greet Ana >/dev/full 2>"$scratch/err"; then fail "a write to a full disk passed for written"; fi
grep -q "^greet: Schreibfehler: " "$scratch/err" || { cat "$scratch/err"; fail "gnulib's message was not shown in German"; }
echo "autotools move passed"
