#!/usr/bin/env bash
# Checks a built Debian package: the files a desktop needs are in it, its dependencies came
# from dpkg-shlibdeps, and its desktop entry validates.
# Argument: the .deb file.
set -euo pipefail
deb=$1
fail() { echo "check-package: $*" >&2; exit 1; }

contents=$(dpkg-deb -c "$deb")
for f in ./usr/bin/Morvex2 ./usr/bin/morvex2-cli ./usr/libexec/morvex2/morvex2-cli-images \
         ./usr/share/applications/morvex2.desktop \
         ./usr/share/mime/packages/morvex2.xml \
         ./usr/share/icons/hicolor/scalable/apps/morvex2.svg \
         ./usr/share/icons/hicolor/48x48/apps/morvex2.png \
         ./usr/share/man/man1/Morvex2.1.gz ./usr/share/man/man1/morvex2-cli.1.gz \
         ./usr/share/doc/morvex2/html/first-steps.html \
         ./usr/share/morvex2/examples/specimens.lmk; do
  grep -q " $f\$" <<<"$contents" || fail "$deb lacks $f"
done

depends=$(dpkg-deb -f "$deb" Depends)
for d in libqt6widgets6 libqt6gui6 libc6 libqt6svg6; do
  grep -q "\b$d\b" <<<"$depends" || fail "Depends lacks $d: $depends"
done
[ "$(dpkg-deb -f "$deb" Package)" = morvex2 ] || fail "package name"
[ "$(dpkg-deb -f "$deb" Version)" = 2.32 ] || fail "version"

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
dpkg-deb -x "$deb" "$tmp"
desktop-file-validate "$tmp/usr/share/applications/morvex2.desktop"
"$tmp/usr/bin/morvex2-cli" --version | grep -qx "morvex2-cli 2.32" || fail "morvex2-cli --version"
# The image commands are handed to the program in the library folder.
traced=$("$tmp/usr/bin/morvex2-cli" trace "$tmp/usr/share/morvex2/examples/specimen1.png" \
  --at 390,150) || fail "morvex2-cli trace"
grep -q "^area=" <<<"$traced" || fail "morvex2-cli trace printed no area: $traced"
"$tmp/usr/bin/Morvex2" --version | grep -qx "Morvex2 2.32" || fail "Morvex2 --version"
echo "check-package: $(basename "$deb") is complete"
