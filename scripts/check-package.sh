#!/usr/bin/env bash
# Checks a Debian package of Corvane as a user's machine would see it: unpacked into a folder of
# its own, with no build tree to lean on. Exits non-zero on the first failure.
# usage: scripts/check-package.sh CORVANE.deb
set -euo pipefail
deb=$(realpath "$1")
version=$(dpkg-deb -f "$deb" Version)
work=$(mktemp -d)
sim=""
gui=""
cleanup() {
    for pid in $gui $sim; do
        kill "$pid" 2> /dev/null || true
        wait "$pid" 2> /dev/null || true
    done
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "check-package: $*" >&2
    exit 1
}

echo "-- contents"
dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|' > "$work/contents"
for path in /usr/bin/corvane /usr/bin/corvane-cli /usr/bin/corvane-logger-sim \
    "/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/libkavlink.so.1" /usr/include/kavlink.h \
    /usr/share/applications/org.corvane.Corvane.desktop \
    /usr/share/metainfo/org.corvane.Corvane.metainfo.xml /usr/share/mime/packages/corvane.xml \
    /usr/share/icons/hicolor/scalable/apps/org.corvane.Corvane.svg \
    /usr/share/icons/hicolor/{16x16,22x22,24x24,32x32,48x48,64x64,128x128,256x256}/apps/org.corvane.Corvane.png \
    /usr/share/man/man1/{corvane,corvane-cli,corvane-logger-sim}.1.gz \
    /usr/share/doc/corvane/copyright /usr/share/doc/corvane/changelog.gz; do
    grep -qxF "$path" "$work/contents" || fail "the package lacks $path"
done
grep -q '/pkgconfig/kavlink.pc$' "$work/contents" || fail "the package lacks kavlink.pc"

echo "-- dependencies resolve"
apt-get install --simulate --no-install-recommends "$deb" > "$work/apt.log" 2>&1 ||
    { cat "$work/apt.log" >&2; fail "the package's dependencies do not resolve"; }

echo "-- lintian"
lintian --fail-on error "$deb"

tree=$work/tree
dpkg-deb -x "$deb" "$tree"
bin=$tree/usr/bin
libdir=$(dirname "$(find "$tree" -name 'libkavlink.so.1')")
unset LD_LIBRARY_PATH

echo "-- run paths stay inside the installed tree"
for program in "$bin"/*; do
    runpath=$(readelf -d "$program" | sed -n 's/.*R\(UN\)\?PATH.*\[\(.*\)\]/\2/p')
    for entry in ${runpath//:/ }; do
        # shellcheck disable=SC2016 # the loader's own $ORIGIN, not a shell variable
        [[ $entry == '$ORIGIN'* ]] || fail "$(basename "$program") looks for libraries in $entry"
    done
    if ldd "$program" | grep 'libkavlink' > /dev/null; then
        found=$(ldd "$program" | sed -n 's/.*libkavlink.so.1 => \(.*\) (.*/\1/p')
        [[ $(realpath "$found") == "$libdir"/* ]] || fail "$(basename "$program") loads $found"
    fi
done

echo "-- libkavlink exports its header's functions and nothing else"
# Programs built against libkavlink.so.1 rely on this list: a name that goes or changes calls for
# a new SONAME number (src/device/CMakeLists.txt).
declared=$(sed -n 's/^KAVLINK_API .*[ *]\([A-Za-z_][A-Za-z0-9_]*\)(.*/\1/p' "$tree/usr/include/kavlink.h" | sort)
exported=$(nm -D --defined-only "$libdir/libkavlink.so.1" | awk '{print $3}' | sort)
[[ $exported == "$declared" ]] || fail "libkavlink exports: ${exported//$'\n'/ }; kavlink.h declares: ${declared//$'\n'/ }"

echo "-- the batch tool"
[[ $("$bin/corvane-cli" --version) == "corvane-cli $version" ]] || fail "corvane-cli --version"
"$bin/corvane-cli" download --help | grep -- '--offset HOURS' > /dev/null || fail "download --help"
printf '2008/03/15 12:00:10,113.2,E,22.2,N,20,20.5,1,1,,,\r\n2008/03/15 12:00:00,113.1,E,22.1,N,10,5,1,1,,,\r\n' \
    > "$work/tiny.nav"
[[ $("$bin/corvane-cli" dump "$work/tiny.nav" | sed -n 1p) == "2008/03/15 12:00:00,"* ]] ||
    fail "corvane-cli dump"

echo "-- a download from the simulator through the installed library"
mkdir "$work/download"
"$bin/corvane-logger-sim" --fixes 40 --no-pacing > "$work/sim.out" 2> /dev/null &
sim=$!
for _ in $(seq 50); do
    [[ -s $work/sim.out ]] && break
    sleep 0.1
done
"$bin/corvane-cli" download --port "$(head -1 "$work/sim.out")" --dst "$work/download" > /dev/null
[[ $("$bin/corvane-cli" dump "$work/download/gps_log.nav" | wc -l) == 40 ]] ||
    fail "the downloaded log does not hold the simulator's 40 fixes"

echo "-- the application starts"
# Its own runtime and temporary folders: another copy running for this user must not take the
# start over.
mkdir -m 700 "$work/runtime" "$work/home"
cp "$work/tiny.nav" "$work/home/gps_log.nav"
(cd "$work/home" && HOME=$work/home XDG_RUNTIME_DIR=$work/runtime TMPDIR=$work/runtime \
    XDG_CONFIG_HOME=$work/home/.config QT_QPA_PLATFORM=offscreen exec "$bin/corvane" \
    > "$work/gui.log" 2>&1) &
gui=$!
sleep 3
kill -0 "$gui" 2> /dev/null || { cat "$work/gui.log" >&2; fail "corvane ended within 3 seconds"; }

echo "-- desktop entry, software centre data, file type"
share=$tree/usr/share
desktop-file-validate "$share/applications/org.corvane.Corvane.desktop"
appstreamcli validate --no-net "$share/metainfo/org.corvane.Corvane.metainfo.xml"
# Registered as a user's own would be, the file type maps .nav files, and extensionless ones
# that start with a fix, to Corvane's menu entry.
data=$work/data
mkdir -p "$data/mime/packages" "$data/applications"
cp "$share/mime/packages/corvane.xml" "$data/mime/packages/"
cp "$share/applications/org.corvane.Corvane.desktop" "$data/applications/"
export XDG_DATA_HOME=$data XDG_DATA_DIRS=/usr/share XDG_CONFIG_HOME=$work/home/.config
update-mime-database "$data/mime"
update-desktop-database "$data/applications"
cp "$work/tiny.nav" "$work/TRACK.NAV"
cp "$work/tiny.nav" "$work/extensionless"
for file in "$work/TRACK.NAV" "$work/extensionless"; do
    type=$(gio info -a standard::content-type "$file" | sed -n 's/.*content-type: //p')
    [[ $type == application/x-corvane-nav ]] || fail "$(basename "$file") is $type"
done
# gio only offers entries whose program is on the PATH.
handler=$(PATH=$bin:$PATH gio mime application/x-corvane-nav | sed -n 1p)
[[ $handler == *org.corvane.Corvane.desktop ]] || fail "no .nav handler: $handler"

echo "-- a program built against kavlink through pkg-config"
cat > "$work/consumer.c" << 'C'
#include <kavlink.h>
#include <stdio.h>

int main(void) {
    KavSetTimeout(0);
    /* A port that does not exist fails with a reason, through the library's C interface. */
    if (Purge("/nonexistent/port") != 0 || KavLastError()[0] == '\0') {
        return 1;
    }
    printf("%s\n", KavLastError());
    return 0;
}
C
export PKG_CONFIG_SYSROOT_DIR=$tree PKG_CONFIG_LIBDIR=$libdir/pkgconfig
# shellcheck disable=SC2046 # pkg-config prints several flags
gcc -std=c99 -Wall -Werror "$work/consumer.c" -o "$work/consumer" $(pkg-config --cflags --libs kavlink)
LD_LIBRARY_PATH=$libdir "$work/consumer" > /dev/null || fail "the pkg-config consumer"
[[ $(pkg-config --modversion kavlink) == "$version" ]] || fail "kavlink.pc's version"

echo "package checked: $(basename "$deb"), $(du -k "$deb" | cut -f1) KiB"
