#!/usr/bin/env bash
# Builds the Debian package rxm5620_<version>_<arch>.deb (Release, CMake's CPack) into
# build-package/, and with --check verifies its file list and control data and runs
# Debian's own checks on it: lintian, desktop-file-validate and appstreamcli validate.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
build=${RXM_PACKAGE_BUILD_DIR:-build-package}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DRXM_TESTS=OFF \
  -DRXM_SCREENSHOT=ON >/dev/null
cmake --build "$build" -j"$(nproc)"
(cd "$build" && rm -f rxm5620_*.deb && cpack -G DEB >/dev/null)
deb=$(ls "$build"/rxm5620_*.deb)
echo "Package: $deb"
[ "${1:-}" = --check ] || exit 0

files=$(dpkg-deb -c "$deb" | awk '{print $NF}')
control=$(dpkg-deb -I "$deb")
status=0
for f in ./usr/bin/rxm5620 ./usr/bin/rxm5620-sim ./usr/bin/rxm5620-cli \
    ./usr/share/rxm5620/Handbook.pdf ./usr/share/rxm5620/PenData/green.dat \
    ./usr/share/rxm5620/PenData/12.dat ./usr/share/rxm5620/SkinsFile/02.ats \
    "./usr/share/rxm5620/PenData/Pic/3P3W(3V3A).jpg" \
    ./usr/share/applications/rxm5620.desktop ./usr/share/mime/packages/rxm5620.xml \
    ./usr/share/icons/hicolor/scalable/apps/rxm5620.svg \
    ./usr/share/icons/hicolor/256x256/apps/rxm5620.png \
    ./usr/lib/udev/rules.d/60-rxm5620.rules \
    ./usr/share/man/man1/rxm5620.1.gz ./usr/share/man/man1/rxm5620-cli.1.gz \
    ./usr/share/man/man1/rxm5620-sim.1.gz ./usr/share/bash-completion/completions/rxm5620-cli \
    ./usr/share/metainfo/com.example.rxm5620.metainfo.xml \
    ./usr/share/rxm5620/screenshots/main-window.png \
    ./usr/share/doc/rxm5620/copyright ./usr/share/doc/rxm5620/changelog.gz; do
  grep -qxF "$f" <<<"$files" || { echo "package check: $f is missing" >&2; status=1; }
done
if grep -qE '(test_|bench_|fuzz_|rxm5620-make-data|\.a$|SysSet\.ini)' <<<"$files"; then
  echo "package check: it holds files of the build only" >&2
  status=1
fi
for field in "Package: rxm5620" "Architecture: $(dpkg --print-architecture)" "Section: science" \
    "Depends:.*libqt6widgets6" "Depends:.*libxlsxwriter"; do
  grep -qE "^ *$field" <<<"$control" || { echo "package check: no \"$field\" in the control data" >&2; status=1; }
done
[ $status = 0 ] && echo "package check: the file list and the control data are as expected"

# Debian's checks, on the package and on the files as installed.
lintian --fail-on error,warning --display-info "$deb" || {
  echo "package check: lintian reports errors or warnings" >&2
  status=1
}
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"
desktop-file-validate "$root/usr/share/applications/rxm5620.desktop" || {
  echo "package check: desktop-file-validate rejects the desktop entry" >&2
  status=1
}
appstreamcli validate --no-net "$root/usr/share/metainfo/com.example.rxm5620.metainfo.xml" || {
  echo "package check: appstreamcli rejects the metainfo" >&2
  status=1
}
for page in rxm5620 rxm5620-cli rxm5620-sim; do
  warnings=$(MANWIDTH=80 man --warnings -l "$root/usr/share/man/man1/$page.1.gz" 2>&1 >/dev/null)
  [ -z "$warnings" ] || { echo "package check: $page(1): $warnings" >&2; status=1; }
done
[ $status = 0 ] && echo "package check: lintian, desktop-file-validate and appstreamcli accept it"

# The programs are hardened: relocations bound at start (BIND_NOW), PIE, fortified calls.
# (readelf's output is read whole first: grep -q stopping early would fail the pipe.)
for program in rxm5620 rxm5620-cli rxm5620-sim; do
  binary="$root/usr/bin/$program"
  dynamic=$(readelf -d "$binary")
  header=$(readelf -h "$binary")
  symbols=$(readelf --dyn-syms -W "$binary")
  grep -qE 'BIND_NOW|FLAGS_1.*NOW' <<<"$dynamic" ||
    { echo "package check: $program is not linked with -z now" >&2; status=1; }
  grep -q 'DYN' <<<"$header" ||
    { echo "package check: $program is not position-independent" >&2; status=1; }
  grep -q '__[a-z_]*_chk' <<<"$symbols" ||
    { echo "package check: $program calls no fortified function" >&2; status=1; }
done
[ $status = 0 ] && echo "package check: the programs are hardened"
exit $status
