#!/usr/bin/env bash
# A small package of another project built as the README's recipes build
# it: debian/rules re-attaches after dh_strip, an RPM recipe after
# %__os_install_post, each naming its sources (a draft left in NLS/ is not
# attached). The package unpacked into a scratch root speaks German, carries
# exactly DE and FR, was stripped (of its debugging information, which the
# build gave it) before it was attached, and a block too
# large for the program's buffer fails the package build.
#   debian_rpm.sh BUILD-DIR HERE deb|rpm
. "$(dirname "$0")/common.sh"
kind=$3
install_project
export PKG_CONFIG_PATH=$prefix/lib/pkgconfig PATH=$prefix/bin:$PATH

project=$scratch/app-1.0
consumer "$project"
printf '1,1:%%d paquete encontrado\\n\n' > "$project/NLS/APP.ES"  # a draft, not to be shipped
# Built with debugging information, which the packager's strip takes out.
cat > "$project/Makefile" <<'MAKE'
CFLAGS += -g $(shell pkg-config --cflags morvelc)
LDLIBS += $(shell pkg-config --libs morvelc)
app: main.c
	$(CC) $(CFLAGS) -o $@ main.c $(LDLIBS)
install:
	install -D -m 755 app $(DESTDIR)/usr/bin/app
MAKE

if [ "$kind" = deb ]; then
  mkdir -p "$project/debian"
  cat > "$project/debian/control" <<'CONTROL'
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
  cat > "$project/debian/changelog" <<'CHANGELOG'
app (1.0-1) unstable; urgency=medium

  * A package of the README's recipe.

 -- Nobody <nobody@example.org>  Thu, 24 Dec 2026 00:00:00 +0000
CHANGELOG
  cat > "$project/debian/rules" <<'RULES'
#!/usr/bin/make -f
SOURCES = NLS/APP.DE NLS/APP.FR
BUFFER = 1000
%:
	dh $@

override_dh_strip:
	dh_strip
	morvelc-attach --reference NLS/APP.EN --buffer $(BUFFER) debian/app/usr/bin/app $(SOURCES)
RULES
  chmod +x "$project/debian/rules"
  build_package() { (cd "$project" && dpkg-buildpackage -us -uc -b) >"$scratch/build.log" 2>&1; }
  unpack() { dpkg-deb -x "$scratch"/app_1.0-1_*.deb "$1"; }
else
  cat > "$scratch/app.recipe" <<'RECIPE'
%global debug_package %{nil}
%global buffer 1000
%global __os_install_post %{__os_install_post} \
  morvelc-attach --reference %{src}/NLS/APP.EN --buffer %{buffer} %{buildroot}/usr/bin/app %{src}/NLS/APP.DE %{src}/NLS/APP.FR \
%{nil}
Name: app
Version: 1.0
Release: 1
Summary: A program that carries its translations
License: MIT

%description
Its catalogue is attached after the strip.

%build
make -C %{src}

%install
make -C %{src} install DESTDIR=%{buildroot}

%files
/usr/bin/app
RECIPE
  build_package() {
    rpmbuild -bb --define "_topdir $scratch/rpm" --define "src $project" "$scratch/app.recipe" >"$scratch/build.log" 2>&1
  }
  unpack() { (mkdir -p "$1" && cd "$1" && rpm2cpio "$scratch"/rpm/RPMS/*/app-1.0-1.*.rpm | cpio -idm --quiet); }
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

# A translation too large for the program's buffer of 1000 bytes fails the build.
python3 -c "print(''.join('1,%d:%s\n' % (i, 'x' * 200) for i in range(2, 8)), end='')" >> "$project/NLS/APP.DE"
rm -rf "$scratch"/app_1.0-1_*.deb "$scratch/rpm"
if build_package; then
  fail "a block larger than the buffer did not fail the $kind build"
fi
grep -q "NLS/APP.DE: error: the DE block is [0-9]* bytes, more than the program's buffer of 1000 bytes" "$scratch/build.log" ||
  { cat "$scratch/build.log"; exit 1; }
echo "$kind package passed"
