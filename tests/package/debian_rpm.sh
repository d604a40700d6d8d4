#!/usr/bin/env bash
# A small package of another project built as the README's recipes build
# it, with the installed packagers' steps and no hand-written override:
# `dh $@ --with morvelc` (dh_morvelc after dh_strip, attaching what
# debian/app.morvelc lists), RPM's %morvelc_attach (after
# %__os_install_post), each naming its sources (a draft left in NLS/ is not
# attached) and taking the buffer from the header the program was compiled
# with. The package unpacked into a scratch root speaks German, carries
# exactly DE and FR, was stripped (of its debugging information, which the
# build gave it) before it was attached; a header made from the reference
# alone fails the package build; without the add-on the package speaks
# English, which the check here finds; and with the add-on but without
# debian/app.morvelc the build fails, naming the package.
#   debian_rpm.sh BUILD-DIR HERE deb|rpm
. "$(dirname "$0")/common.sh"
kind=$3
install_project
export PKG_CONFIG_PATH=$prefix/lib/pkgconfig PATH=$prefix/bin:$PATH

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

if [ "$kind" = deb ]; then
  debian_control "$project"
  cat > "$project/debian/changelog" <<'CHANGELOG'
app (1.0-1) unstable; urgency=medium

  * A package of the README's recipe.

 -- Nobody <nobody@example.org>  Thu, 24 Dec 2026 00:00:00 +0000
CHANGELOG
  # The add-on, and the list of what to attach: no override to write.
  cat > "$project/debian/rules" <<'RULES'
#!/usr/bin/make -f
%:
	dh $@ --with morvelc
RULES
  chmod +x "$project/debian/rules"
  echo "usr/bin/app --reference NLS/APP.EN --buffer-from app_messages.h NLS/APP.DE NLS/APP.FR" > "$project/debian/app.morvelc"
  # dh finds the add-on where the scratch install put it.
  export PERL5LIB=$prefix/share/perl5
  build_package() { (cd "$project" && dpkg-buildpackage -us -uc -b) >"$scratch/build.log" 2>&1; }
  unpack() { rm -rf "$1" && dpkg-deb -x "$scratch"/app_1.0-1_*.deb "$1"; }
  clean_package() { rm -rf "$scratch"/app_1.0-1_*; }
else
  cat > "$scratch/app.recipe" <<'RECIPE'
%global debug_package %{nil}
Name: app
Version: 1.0
Release: 1
Summary: A program that carries its translations
License: MIT

%description
Its catalogue is attached after the strip.

%build
make -C %{src} app

%install
make -C %{src} install DESTDIR=%{buildroot}
%morvelc_attach -p /usr/bin/app -r %{src}/NLS/APP.EN -b %{src}/app_messages.h %{src}/NLS/APP.DE %{src}/NLS/APP.FR

%files
/usr/bin/app
RECIPE
  build_package() {
    rpmbuild -bb --load "$prefix/lib/rpm/macros.d/macros.morvelc" --define "_topdir $scratch/rpm" \
      --define "src $project" "$scratch/app.recipe" >"$scratch/build.log" 2>&1
  }
  unpack() { rm -rf "$1" && (mkdir -p "$1" && cd "$1" && rpm2cpio "$scratch"/rpm/RPMS/*/app-1.0-1.*.rpm | cpio -idm --quiet); }
  clean_package() { rm -rf "$scratch/rpm"; }
fi

build_package || { cat "$scratch/build.log"; fail "the $kind package did not build"; }
root=$scratch/root
unpack "$root"
speaks "$root/usr/bin/app" de "1 Paket gefunden"
speaks "$root/usr/bin/app" fr "1 paquet trouvé"
speaks "$root/usr/bin/app" es "1 packages found"  # the draft stayed out
languages=$(env -i "$prefix/bin/morvelc" "$root/usr/bin/app" info | grep -E '^[A-Z]{2} [0-9]+ byte$' | cut -c1-2 | tr '\n' ' ')
[ "$languages" = "DE FR " ] || fail "the packaged program carries: $languages"
readelf -S "$root/usr/bin/app" | grep -q '\.debug_info' && fail "the packaged program was not stripped"
morvelc-check --program "$root/usr/bin/app" "$project/NLS/APP.DE" "$project/NLS/APP.FR" >/dev/null ||
  fail "the packaged program does not carry its sources' blocks"

# A header made from the reference alone (its buffer too small for the
# German block) fails the build, loudly.
python3 -c "print(''.join('1,%d:%s\\n' % (i, 'x' * 200) for i in range(2, 16)), end='')" >> "$project/NLS/APP.DE"
clean_package
rm -f "$project/app" "$project/app_messages.h"
if HEADER_SOURCES= build_package; then
  fail "a block larger than the program's buffer did not fail the $kind build"
fi
grep -q "NLS/APP.DE: error: the DE block is [0-9]* bytes, more than the program's buffer of [0-9]* bytes" "$scratch/build.log" ||
  { cat "$scratch/build.log"; exit 1; }

if [ "$kind" = deb ]; then
  # Without the add-on (dh $@ alone) the package builds, and the check above
  # is what finds that it speaks English.
  printf '1,1:%%d Paket gefunden\\n\n' > "$project/NLS/APP.DE"
  printf '#!/usr/bin/make -f\n%%:\n\tdh $@\n' > "$project/debian/rules"
  clean_package
  rm -f "$project/app" "$project/app_messages.h"
  build_package || { cat "$scratch/build.log"; fail "the package without the add-on did not build"; }
  unpack "$root"
  if (speaks "$root/usr/bin/app" de "1 Paket gefunden") >/dev/null; then
    fail "without the add-on the package still spoke German: the test would not see it"
  fi
  # With the add-on and the list forgotten, the build fails naming the
  # package; an empty list says "no catalogue here" and builds.
  printf '#!/usr/bin/make -f\n%%:\n\tdh $@ --with morvelc\n' > "$project/debian/rules"
  mv "$project/debian/app.morvelc" "$scratch/app.morvelc"
  clean_package
  rm -f "$project/app" "$project/app_messages.h"
  if build_package; then
    fail "a package whose debian/app.morvelc was forgotten built"
  fi
  grep -q "app installs programs (usr/bin/app) and has no debian/app.morvelc" "$scratch/build.log" ||
    { cat "$scratch/build.log"; fail "the forgotten list was not named"; }
  : > "$project/debian/app.morvelc"
  clean_package
  rm -f "$project/app" "$project/app_messages.h"
  build_package || { cat "$scratch/build.log"; fail "a package with an empty debian/app.morvelc did not build"; }
fi
echo "$kind package passed"
