#!/usr/bin/env bash
# morvelc's own packages: cpack -G DEB and -G RPM from the build, each
# unpacked into a scratch root (never installed into the machine's /usr),
# with PATH and PKG_CONFIG_PATH pointed there, give a Make consumer
# everything the README's recipe uses; the packaged tool keeps its catalogue,
# and each program has its manual page.
. "$(dirname "$0")/common.sh"
for tool in dpkg-deb rpmbuild rpm2cpio cpio; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
for kind in DEB RPM; do
  out=$scratch/$kind root=$scratch/$kind/root
  mkdir -p "$root"
  cpack -G "$kind" -B "$out" --config "$build/CPackConfig.cmake" >"$out.log" 2>&1 || { cat "$out.log"; fail "cpack -G $kind failed"; }
  if [ "$kind" = DEB ]; then
    dpkg-deb -x "$out"/morvelc_*.deb "$root"
  else
    (cd "$root" && rpm2cpio "$out"/morvelc-*.rpm | cpio -idm --quiet)
  fi
  # Every program the package installs has its page (dh_morvelc's too).
  for program in "$root"/usr/bin/*; do
    [ -f "$root/usr/share/man/man1/${program##*/}.1" ] || fail "the $kind package has no page for ${program##*/}"
  done
  tool_says=$(env -i "$root/usr/bin/morvelc" "$root/usr/bin/morvelc" info | tail -3 | tr '\n' ' ')
  [ "$tool_says" = "DE 487 byte EN 492 byte ES 492 byte " ] || fail "the packaged tool ($kind) says: $tool_says"
  project=$scratch/$kind/consumer
  make_consumer "$project"
  PATH=$root/usr/bin:/usr/bin:/bin PKG_CONFIG_PATH=$root/usr/lib/pkgconfig make -s -C "$project" app >"$out.make.log" 2>&1 ||
    { cat "$out.make.log"; fail "the Make consumer did not build against the $kind package"; }
  [ "$(readlink -f "$(PKG_CONFIG_PATH=$root/usr/lib/pkgconfig pkg-config --variable=morvelc_attach morvelc)")" = \
    "$(readlink -f "$root/usr/bin/morvelc-attach")" ] ||
    fail "the $kind package's morvelc.pc names another morvelc-attach"
  speaks "$project/app" de "1 Paket gefunden"
done
echo "cpack packages passed"
