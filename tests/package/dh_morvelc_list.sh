#!/usr/bin/env bash
# The list dh_morvelc reads: comments, blank lines and an entry continued
# over lines (its errors name the line it begins on).
# dh_morvelc attaches only the package's own files, where they stand: a
# program whose name in the package is a link that leads out of the
# package's tree (to the build machine's own file) fails the build, and so
# does a line whose options would send the attached copy elsewhere (-o,
# --output); each names its file and line, and nothing is attached. A link
# within the tree is followed to the package's file.
#   dh_morvelc_list.sh BUILD-DIR HERE
. "$(dirname "$0")/common.sh"
command -v dh >/dev/null 2>&1 || { echo "skipped: debhelper is not installed"; exit 77; }
install_project
export PATH=$prefix/bin:$PATH PERL5LIB=$prefix/share/perl5

project=$scratch/app-1.0
consumer "$project"
mkdir -p "$project/debian/app/usr/bin" "$project/debian/app/usr/lib/app" "$scratch/machine/usr/lib/x"
debian_control "$project"
host=$(printf 'host bytes')
printf '%s' "$host" > "$scratch/machine/usr/lib/x/prog"      # the build machine's own program
printf '%s' "$host" > "$project/debian/app/usr/lib/app/prog"  # the package's
ln -s "$scratch/machine/usr/lib/x/prog" "$project/debian/app/usr/bin/outside"
ln -s ../lib/app/prog "$project/debian/app/usr/bin/inside"

# refused LINE WORDS: dh_morvelc fails, naming the file's line 1 and WORDS;
# neither program is touched.
refused() {
  echo "$1" > "$project/debian/app.morvelc"
  if (cd "$project" && dh_morvelc) >"$scratch/out" 2>&1; then
    cat "$scratch/out"; fail "dh_morvelc took: $1"
  fi
  grep -q "debian/app.morvelc:1: .*$2" "$scratch/out" || { cat "$scratch/out"; fail "not said as expected: $1"; }
  [ "$(cat "$scratch/machine/usr/lib/x/prog")" = "$host" ] || fail "the build machine's program was changed: $1"
  [ "$(cat "$project/debian/app/usr/lib/app/prog")" = "$host" ] || fail "the package's program was changed: $1"
  [ ! -e "$scratch/elsewhere" ] || fail "a copy was made elsewhere: $1"
}
refused "usr/bin/outside NLS/APP.DE" "usr/bin/outside leads out of the package"
# A sibling package's tree (debian/app-extra beside debian/app) is not the package's own.
mkdir -p "$project/debian/app-extra/usr/lib/app"
printf '%s' "$host" > "$project/debian/app-extra/usr/lib/app/prog"
ln -s ../../../app-extra/usr/lib/app/prog "$project/debian/app/usr/bin/sibling"
refused "usr/bin/sibling NLS/APP.DE" "usr/bin/sibling leads out of the package"
[ "$(cat "$project/debian/app-extra/usr/lib/app/prog")" = "$host" ] || fail "the sibling package's program was changed"
for option in "--output=$scratch/elsewhere" "--output $scratch/elsewhere" "-o $scratch/elsewhere" "-o$scratch/elsewhere" \
              "--out=$scratch/elsewhere"; do
  refused "usr/bin/inside $option NLS/APP.DE" "would send the attached copy out of the package"
done

# Within the tree, a link leads to the package's own program, which takes the catalogue.
echo "usr/bin/inside NLS/APP.DE" > "$project/debian/app.morvelc"
(cd "$project" && dh_morvelc) >"$scratch/out" 2>&1 || { cat "$scratch/out"; fail "dh_morvelc refused a link within the package"; }
[ -L "$project/debian/app/usr/bin/inside" ] || fail "the link is no longer a link"
env -i "$prefix/bin/morvelc" "$project/debian/app/usr/lib/app/prog" info | grep -q '^DE ' ||
  fail "the package's program carries no DE block"

# Comments, blank lines, and one program's sources over three lines.
cat > "$project/debian/app.morvelc" <<'LIST'
# the package's one program
  # an indented comment \
usr/bin/missing NLS/APP.DE

usr/bin/inside --reference NLS/APP.EN \
    NLS/APP.DE \
    NLS/APP.FR
LIST
if (cd "$project" && dh_morvelc) >"$scratch/out" 2>&1; then
  cat "$scratch/out"; fail "a comment line ending in a backslash took the next line into it"
fi
grep -q "debian/app.morvelc:3: usr/bin/missing is not in the package" "$scratch/out" || { cat "$scratch/out"; fail "the line was not named"; }
sed -i '3d' "$project/debian/app.morvelc"
printf '%s' "$host" > "$project/debian/app/usr/lib/app/prog"
(cd "$project" && dh_morvelc) >"$scratch/out" 2>&1 || { cat "$scratch/out"; fail "dh_morvelc refused a continued entry"; }
[ "$(env -i "$prefix/bin/morvelc" "$project/debian/app/usr/lib/app/prog" info | grep -oE '^[A-Z]{2} ' | tr -d '\n')" = "DE FR " ] ||
  fail "the continued entry did not attach both its sources"
# An entry's error names the line it begins on.
printf '# one\nusr/bin/inside \\\n  --reference\n' > "$project/debian/app.morvelc"
if (cd "$project" && dh_morvelc) >"$scratch/out" 2>&1; then fail "an option without its value was taken"; fi
grep -q "debian/app.morvelc:2: --reference needs a value" "$scratch/out" || { cat "$scratch/out"; fail "not the entry's first line"; }

# An option that takes a value, as morvelc-attach --help lists it, takes
# the word behind it (--charset CP850); a comment within a continued entry
# is none of its words; a quoted name keeps its blank.
cp "$project/NLS/APP.DE" "$project/NLS/My App.DE"
cat > "$project/debian/app.morvelc" <<'LIST'
usr/bin/inside --charset CP850 --reference NLS/APP.EN \
  # the German one, its name with a blank
    "NLS/My App.DE" \
    NLS/APP.FR
LIST
printf '%s' "$host" > "$project/debian/app/usr/lib/app/prog"
(cd "$project" && dh_morvelc) >"$scratch/out" 2>&1 || { cat "$scratch/out"; fail "dh_morvelc refused --charset, a comment or a quoted name"; }
[ "$(env -i "$prefix/bin/morvelc" "$project/debian/app/usr/lib/app/prog" info | grep -oE '^[A-Z]{2} ' | tr -d '\n')" = "DE FR " ] ||
  fail "the entry did not attach its two sources"
echo "dh_morvelc list passed"
