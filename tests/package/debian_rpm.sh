#!/usr/bin/env bash
# A small package of another project built as the README's recipes build
# it, against morvelc's own package (cpack's, unpacked into a scratch root
# and recorded as installed in a scratch package database, where the
# build's `Build-Depends: morvelc` or `BuildRequires: morvelc` finds it):
# `dh $@ --with morvelc` (dh_morvelc after dh_strip, attaching what
# debian/app.morvelc lists), RPM's %morvelc_attach (after
# %__os_install_post), each naming its sources (a draft left in NLS/ is not
# attached) and taking the buffer from the header the program was compiled
# with, and each recipe ending with morvelc-check --program on what it
# installs. The package unpacked into a scratch root speaks German, carries
# exactly DE and FR, was stripped (of its debugging information, which the
# build gave it) before it was attached. These fail the build: the
# dependency unmet; a header made from the reference alone; the add-on
# left out (the last check finds the program never attached); and, with
# the add-on, debian/app.morvelc forgotten (naming the package), or in RPM
# the %morvelc_attach line. Build-Depends: dh-sequence-morvelc loads the
# add-on without --with.
#   debian_rpm.sh BUILD-DIR HERE deb|rpm
. "$(dirname "$0")/common.sh"
kind=$3
if [ "$kind" = deb ]; then needed="dpkg-buildpackage dpkg-deb dh"; else needed="rpmbuild rpm rpm2cpio cpio"; fi
for tool in $needed; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done

# morvelc's own package, made as the README makes it, unpacked into $tools.
tools=$scratch/tools
mkdir -p "$tools"
if [ "$kind" = deb ]; then
  cpack -G DEB -B "$scratch/own" --config "$build/CPackConfig.cmake" >"$scratch/cpack.log" 2>&1 ||
    { cat "$scratch/cpack.log"; fail "cpack -G DEB failed"; }
  own=$(echo "$scratch"/own/morvelc_*.deb)
  dpkg-deb -x "$own" "$tools"
  # The machine's package database, and morvelc in it as dpkg records an
  # installed package (the files are in $tools, the machine's /usr untouched).
  mkdir -p "$scratch/dpkg"
  cp /var/lib/dpkg/status "$scratch/dpkg/status"
  ln -s /var/lib/dpkg/info "$scratch/dpkg/info"
  { echo; dpkg-deb -f "$own" | sed '/^$/d'; echo "Status: install ok installed"; } >> "$scratch/dpkg/status"
  export PERL5LIB=$tools/usr/share/perl5
else
  cpack -G RPM -B "$scratch/own" --config "$build/CPackConfig.cmake" >"$scratch/cpack.log" 2>&1 ||
    { cat "$scratch/cpack.log"; fail "cpack -G RPM failed"; }
  own=$(echo "$scratch"/own/morvelc-*.rpm)
  (cd "$tools" && rpm2cpio "$own" | cpio -idm --quiet)
  mkdir -p "$scratch/rpmdb"
  rpm --dbpath "$scratch/rpmdb" --initdb 2>/dev/null
  rpm --dbpath "$scratch/rpmdb" -i --justdb --nodeps --noscripts "$own" 2>/dev/null ||
    fail "morvelc's RPM could not be recorded in the scratch database"
fi
export PKG_CONFIG_PATH=$tools/usr/lib/pkgconfig PATH=$tools/usr/bin:$PATH

project=$scratch/app-1.0
consumer "$project"
printf '1,1:%%d paquete encontrado\\n\n' > "$project/NLS/APP.ES"  # a draft, not to be shipped
# The program (app.c) as the README builds one, with debugging information,
# which the packager's strip takes out.
cat > "$project/Makefile" <<'MAKE'
CFLAGS += -g $(shell pkg-config --cflags morvelc)
LDLIBS += $(shell pkg-config --libs morvelc)
MORVELC_CHECK ?= morvelc-check
SOURCES = NLS/APP.DE NLS/APP.FR
HEADER_SOURCES ?= $(SOURCES)
app_messages.h: NLS/APP.EN $(HEADER_SOURCES)
	$(MORVELC_CHECK) --header $@ --prefix APP NLS/APP.EN $(HEADER_SOURCES)
app: app.c app_messages.h
	$(CC) $(CFLAGS) -o $@ app.c $(LDLIBS)
install: app
	install -D -m 755 app $(DESTDIR)/usr/bin/app
MAKE

# rules [--with morvelc]: the README's debian/rules, its last check included.
rules() {
  cat > "$project/debian/rules" <<RULES
#!/usr/bin/make -f
%:
	dh \$@ $*

# The last check: the installed program carries exactly its sources' blocks.
execute_before_dh_builddeb:
	morvelc-check --program debian/app/usr/bin/app NLS/APP.DE NLS/APP.FR
RULES
  chmod +x "$project/debian/rules"
}
# recipe [ATTACH-LINE]: the README's RPM recipe, its last check in %check.
recipe() {
  cat > "$scratch/app.recipe" <<RECIPE
%global debug_package %{nil}
Name: app
Version: 1.0
Release: 1
Summary: A program that carries its translations
License: MIT
BuildRequires: morvelc

%description
Its catalogue is attached after the strip.

%build
make -C %{src} app

%install
make -C %{src} install DESTDIR=%{buildroot}
$1

%check
morvelc-check --program %{buildroot}/usr/bin/app %{src}/NLS/APP.DE %{src}/NLS/APP.FR

%files
/usr/bin/app
RECIPE
}
attach_line='%morvelc_attach -p /usr/bin/app -r %{src}/NLS/APP.EN -b %{src}/app_messages.h %{src}/NLS/APP.DE %{src}/NLS/APP.FR'

if [ "$kind" = deb ]; then
  debian_control "$project"
  sed -i 's/^Build-Depends: .*/&, morvelc/' "$project/debian/control"
  cat > "$project/debian/changelog" <<'CHANGELOG'
app (1.0-1) unstable; urgency=medium

  * A package of the README's recipe.

 -- Nobody <nobody@example.org>  Thu, 24 Dec 2026 00:00:00 +0000
CHANGELOG
  # The add-on, and the list of what to attach: no override to write.
  rules --with morvelc
  echo "usr/bin/app --reference NLS/APP.EN --buffer-from app_messages.h NLS/APP.DE NLS/APP.FR" > "$project/debian/app.morvelc"
  # build_package [DATABASE]: the package built, its build dependencies
  # checked against DATABASE (the scratch one by default).
  build_package() {
    (cd "$project" && dpkg-buildpackage -us -uc -b --admindir="${1:-$scratch/dpkg}") >"$scratch/build.log" 2>&1
  }
  unpack() { rm -rf "$1" && dpkg-deb -x "$scratch"/app_1.0-1_*.deb "$1"; }
  clean_package() { rm -rf "$scratch"/app_1.0-1_* "$project/app" "$project/app_messages.h"; }
  unmet="Unmet build dependencies: morvelc"
else
  recipe "$attach_line"
  build_package() {
    rpmbuild -bb --load "$tools/usr/lib/rpm/macros.d/macros.morvelc" --define "_topdir $scratch/rpm" \
      --define "_dbpath ${1:-$scratch/rpmdb}" --define "src $project" "$scratch/app.recipe" >"$scratch/build.log" 2>&1
  }
  unpack() { rm -rf "$1" && (mkdir -p "$1" && cd "$1" && rpm2cpio "$scratch"/rpm/RPMS/*/app-1.0-1.*.rpm | cpio -idm --quiet); }
  clean_package() { rm -rf "$scratch/rpm" "$project/app" "$project/app_messages.h"; }
  unmet="morvelc is needed by app-1.0-1"
fi
# fails WHAT WORDS: the build fails, and its log says WORDS.
fails() {
  clean_package
  if build_package "${database:-}"; then fail "$1 did not fail the $kind build"; fi
  grep -q -- "$2" "$scratch/build.log" || { cat "$scratch/build.log"; fail "$1: the $kind build did not say: $2"; }
}

build_package || { cat "$scratch/build.log"; fail "the $kind package did not build"; }
root=$scratch/root
unpack "$root"
speaks "$root/usr/bin/app" de "1 Paket gefunden"
speaks "$root/usr/bin/app" fr "1 paquet trouvé"
speaks "$root/usr/bin/app" es "1 packages found"  # the draft stayed out
languages=$(env -i "$tools/usr/bin/morvelc" "$root/usr/bin/app" info | grep -E '^[A-Z]{2} [0-9]+ byte$' | cut -c1-2 | tr '\n' ' ')
[ "$languages" = "DE FR " ] || fail "the packaged program carries: $languages"
readelf -S "$root/usr/bin/app" | grep -q '\.debug_info' && fail "the packaged program was not stripped"

# The build dependency is checked: a database without morvelc fails it.
empty=$scratch/empty-db
mkdir -p "$empty"
# (The machine's own packages but any morvelc it has installed: the build
# tools stay known, and the test holds on a machine with morvelc installed.)
if [ "$kind" = deb ]; then
  awk -v RS= -v ORS='\n\n' '!/(^|\n)Package: morvelc/ && !/(^|\n)Provides:[^\n]*(morvelc|dh-sequence-morvelc)/' \
    /var/lib/dpkg/status > "$empty/status"
  ln -s /var/lib/dpkg/info "$empty/info";
else rpm --dbpath "$empty" --initdb 2>/dev/null; fi
database=$empty fails "a machine without morvelc" "$unmet"

# A header made from the reference alone (its buffer too small for the
# German block) fails the build, loudly.
cp "$project/NLS/APP.DE" "$scratch/APP.DE"
python3 -c "print(''.join('1,%d:%s\\n' % (i, 'x' * 200) for i in range(2, 16)), end='')" >> "$project/NLS/APP.DE"
HEADER_SOURCES= fails "a block larger than the program's buffer" \
  "NLS/APP.DE: error: the DE block is [0-9]* bytes, more than the program's buffer of [0-9]* bytes"
cp "$scratch/APP.DE" "$project/NLS/APP.DE"

never="usr/bin/app: error: carries no catalogue: it was never attached"
if [ "$kind" = deb ]; then
  # Without the add-on the last check fails the build: never attached.
  rules
  fails "the add-on left out" "$never"
  # With the add-on and the list forgotten, the build fails naming the
  # package; an empty list (and no check) says "no catalogue here" and builds.
  rules --with morvelc
  mv "$project/debian/app.morvelc" "$scratch/app.morvelc"
  fails "debian/app.morvelc forgotten" "app installs programs (usr/bin/app) and has no debian/app.morvelc"
  : > "$project/debian/app.morvelc"
  printf '#!/usr/bin/make -f\n%%:\n\tdh $@ --with morvelc\n' > "$project/debian/rules"
  clean_package
  build_package || { cat "$scratch/build.log"; fail "a package with an empty debian/app.morvelc did not build"; }
  # Build-Depends: dh-sequence-morvelc loads the add-on with no --with to forget.
  mv "$scratch/app.morvelc" "$project/debian/app.morvelc"
  sed -i 's/, morvelc$/, dh-sequence-morvelc/' "$project/debian/control"
  rules
  clean_package
  build_package || { cat "$scratch/build.log"; fail "the package with dh-sequence-morvelc did not build"; }
  unpack "$root"
  speaks "$root/usr/bin/app" de "1 Paket gefunden"
else
  # A program whose name leads out of the build root fails the build, and
  # the file it leads to stays as it was.
  printf 'host bytes' > "$scratch/outside"
  recipe "${attach_line/-p \/usr\/bin\/app/-p /usr/bin/../../../../../../../../../..$scratch/outside}"
  fails "a program outside the build root" "is not in the build root (it leads to $scratch/outside)"
  [ "$(cat "$scratch/outside")" = "host bytes" ] || fail "the build machine's file was changed"
  # The %morvelc_attach line forgotten: the last check fails the build.
  recipe ""
  fails "the %morvelc_attach line left out" "$never"
fi
echo "$kind package passed"
