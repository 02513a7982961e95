#!/usr/bin/env bash
# Tarvik as a user installs it. Builds the release package tarviksetup.deb from this
# clone (a Release build in build-release/), checks it (lintian, desktop-file-validate,
# appstreamcli), makes a clean Debian 12 with mmdebstrap from the Debian mirror, installs
# the package there with apt's default options, uses the installed programs as a user
# would (scripts/lib/install-checks.sh), then upgrades it to a newer version.
#
# Everything it makes stays in build-release/install-test/ and the root it made is
# removed at the end (TARVIK_KEEP_INSTALL_ROOT=1 keeps it). When it cannot run here it
# says so on one line starting "install test SKIPPED:" and ends with status 0: not root,
# no network, a tree with uncommitted changes (the package is made from a clean tree
# only), or TARVIK_SKIP_INSTALL_TEST=1.
set -euo pipefail
cd "$(dirname "$0")/.."
src=$PWD
build=$src/${TARVIK_RELEASE_BUILD:-build-release}
work=$build/install-test
root=$work/root
suite=bookworm

skip() { echo "install test SKIPPED: $*"; exit 0; }
fail() { echo "install test FAILED: $*" >&2; exit 1; }
step_start=$SECONDS
step() {
  echo "install test: $1 ($((SECONDS - step_start)) s)"
  step_start=$SECONDS
}
total_start=$SECONDS

[ -z "${TARVIK_SKIP_INSTALL_TEST:-}" ] || skip "TARVIK_SKIP_INSTALL_TEST is set"
[ "$(id -u)" -eq 0 ] || skip "making and entering a Debian root needs root (run as root)"
for tool in mmdebstrap lintian desktop-file-validate appstreamcli help2man dpkg-deb unshare; do
  command -v "$tool" >/dev/null 2>&1 || skip "$tool is missing (bash scripts/install-deps.sh installs it)"
done
if ! git diff --quiet HEAD 2>/dev/null || [ -n "$(git status --porcelain 2>/dev/null)" ]; then
  skip "the tree has uncommitted changes, and tarviksetup.deb is made from a clean tree only (commit, then run again)"
fi

# The Debian mirror this machine uses (its deb822 sources), else deb.debian.org.
mirrors=()
if [ -f /etc/apt/sources.list.d/debian.sources ] &&
   grep -q "^Suites:.*\b$suite\b" /etc/apt/sources.list.d/debian.sources; then
  mirrors=(/etc/apt/sources.list.d/debian.sources)
  host=$(sed -n 's|^URIs: *[a-z]*://\([^/ ]*\).*|\1|p' "${mirrors[0]}" | head -n 1)
else
  mirrors=("deb http://deb.debian.org/debian $suite main"
           "deb http://deb.debian.org/debian $suite-updates main"
           "deb http://deb.debian.org/debian-security $suite-security main")
  host=deb.debian.org
fi
timeout 15 bash -c "exec 3<>/dev/tcp/${host%%:*}/80" 2>/dev/null ||
  skip "the Debian mirror $host cannot be reached (no network)"

# Processes and mounts of this script end with it, however it ends.
mm_pid=""
db_dir=""
cleanup() {
  local rc=$?
  [ -z "$mm_pid" ] || kill "$mm_pid" 2>/dev/null || true
  [ -z "$db_dir" ] || bash "$src/scripts/mariadb-local.sh" stop "$db_dir" >/dev/null 2>&1 || true
  if [ "$rc" -eq 0 ] && [ -z "${TARVIK_KEEP_INSTALL_ROOT:-}" ]; then
    rm -rf "$root"
  elif [ -d "$root" ]; then
    echo "install test: the Debian root is kept in $root"
  fi
}
trap cleanup EXIT

rm -rf "$work"
mkdir -p "$work"

# 1. The clean system, made while the package is built (one waits for the network,
#    the other for the processors).
# (dpkg skips its fsync calls in this throwaway system: it unpacks several times faster.)
mmdebstrap --variant=apt --mode=root --dpkgopt=force-unsafe-io "$suite" "$root" "${mirrors[@]}" \
  >"$work/mmdebstrap.log" 2>&1 &
mm_pid=$!

# 2. The release package, from this clone.
launcher=()
if command -v ccache >/dev/null 2>&1; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARVIK_SANITIZE=OFF \
  -DTARVIK_TESTS=OFF -DTARVIK_BENCH=OFF "${launcher[@]}" >"$work/configure.log"
ninja -C "$build" >"$work/build.log" || { tail -n 40 "$work/build.log"; fail "the Release build failed"; }
(cd "$build" && cpack >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; fail "cpack failed"; }
deb=$build/tarviksetup.deb
[ -f "$deb" ] || fail "cpack made no $deb"
version=$(dpkg-deb -f "$deb" Version)
step "built tarviksetup.deb $version, $(du -k "$deb" | cut -f1) KiB"

# 3. The package as a file: lintian (errors fail, the rest is shown), the menu entry, the
#    metainfo, stripped programs without paths of this machine.
dbgsym=$build/tarviksetup-dbgsym.ddeb
lintian --fail-on error --display-info "$deb" "$dbgsym" | tee "$work/lintian.log" ||
  fail "lintian reports errors (above)"
x=$work/extracted
dpkg-deb -x "$deb" "$x"
dpkg-deb -x "$dbgsym" "$x"
desktop-file-validate "$x/usr/share/applications/org.example.morvanta.tarvik.desktop"
appstreamcli validate --no-net "$x/usr/share/metainfo/org.example.morvanta.tarvik.metainfo.xml" >/dev/null ||
  { appstreamcli validate --no-net "$x/usr/share/metainfo/org.example.morvanta.tarvik.metainfo.xml"; fail "metainfo"; }
for b in tarvik tarvik-cli; do
  file "$x/usr/bin/$b" | grep -q ", stripped" || fail "/usr/bin/$b is not stripped"
done
# (Qt keeps string literals as UTF-16 too: both encodings are looked for.)
named=$(python3 - "$x" "$src" <<'PY'
import os, sys
top, src = sys.argv[1], sys.argv[2]
needles = [src.encode(), src.encode("utf-16-le")]
for d, _, files in os.walk(top):
    for f in files:
        p = os.path.join(d, f)
        if not os.path.islink(p) and any(n in open(p, "rb").read() for n in needles):
            print(os.path.relpath(p, top))
PY
)
[ -z "$named" ] || fail "files of the packages name a path of the build machine ($src): $named"
rm -rf "$x"
step "package checked: $(grep -c '^W:' "$work/lintian.log" || true) lintian warnings"

# 4. A throwaway project database on loopback, which the installed program reaches.
db_dir=$work/mariadb
db_port=$(bash scripts/mariadb-local.sh start "$db_dir")
db_password=$(od -An -tx1 -N16 /dev/urandom | tr -d ' \n')
{
  echo "CREATE DATABASE tarvik_demo CHARACTER SET utf8mb4; USE tarvik_demo;"
  cat data/projects-db/schema.sql data/projects-db/projects.sql
  echo "CREATE USER 'tarvik_reader'@'127.0.0.1' IDENTIFIED BY '$db_password';"
  echo "GRANT SELECT ON tarvik_demo.* TO 'tarvik_reader'@'127.0.0.1';"
} | bash scripts/mariadb-local.sh sql "$db_dir"

# A command inside the root: its own mount namespace (the mounts go when it ends), a
# /dev of its own with the few devices programs need, the host's network.
in_root() {
  unshare --mount --propagation private -- bash -c '
    set -e
    r=$1; shift
    mount -t proc proc "$r/proc"
    mount -t tmpfs -o mode=755 tmpfs "$r/dev"
    for d in null zero full random urandom tty; do
      touch "$r/dev/$d"; mount --bind "/dev/$d" "$r/dev/$d"
    done
    ln -s /proc/self/fd "$r/dev/fd"
    ln -s /proc/self/fd/0 "$r/dev/stdin"; ln -s /proc/self/fd/1 "$r/dev/stdout"; ln -s /proc/self/fd/2 "$r/dev/stderr"
    mkdir -p "$r/dev/pts" "$r/dev/shm"
    mount -t devpts -o newinstance,ptmxmode=0666 devpts "$r/dev/pts"
    ln -s pts/ptmx "$r/dev/ptmx"
    mount -t tmpfs -o mode=1777 tmpfs "$r/dev/shm"
    mount -t tmpfs tmpfs "$r/sys"
    mount -t tmpfs -o mode=755 tmpfs "$r/run"
    cp /etc/resolv.conf "$r/etc/resolv.conf"
    exec chroot "$r" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root \
      LANG=C.UTF-8 DEBIAN_FRONTEND=noninteractive "$@"' in_root "$root" "$@"
}

wait "$mm_pid" || { tail -n 20 "$work/mmdebstrap.log"; mm_pid=""; fail "mmdebstrap could not make the Debian root"; }
mm_pid=""
step "clean Debian 12 root made"

# 5. Installed as a user would: apt's default options, recommended packages included.
cp "$deb" "$root/root/tarviksetup.deb"
in_root bash -c 'cd /root && apt-get update -q >/dev/null && apt-get install -y -q ./tarviksetup.deb' \
  >"$work/apt-install.log" 2>&1 || { tail -n 30 "$work/apt-install.log"; fail "apt-get install ./tarviksetup.deb"; }
step "installed with apt-get install ./tarviksetup.deb ($(grep -c '^Setting up' "$work/apt-install.log") packages)"

cp scripts/lib/install-checks.sh "$root/root/install-checks.sh"
(umask 077; printf '%s\n' "$db_password" >"$root/root/db-password")
in_root env TARVIK_VERSION="$version" DB_PORT="$db_port" bash /root/install-checks.sh installed ||
  fail "the installed program (above)"
step "the installed program works"

# 6. An upgrade to a newer version keeps the user's settings and moves the version record.
next_version="${version%.*}.$((${version##*.} + 1))"
repack=$work/next
dpkg-deb -R "$deb" "$repack"
sed -i "s/^Version: .*/Version: $next_version/" "$repack/DEBIAN/control"
sed -i -e "s/^localversion=.*/localversion=${next_version//./,}/" \
  -e "s/^localdescription=.*/localdescription=Tarvik $next_version/" "$repack/usr/share/tarvik/tarvik.conf"
(cd "$repack" && find usr -type f -exec md5sum {} + >DEBIAN/md5sums)
dpkg-deb --root-owner-group -b "$repack" "$root/root/tarviksetup-next.deb" >/dev/null
in_root bash -c 'cd /root && apt-get install -y -q ./tarviksetup-next.deb' >"$work/apt-upgrade.log" 2>&1 ||
  { tail -n 30 "$work/apt-upgrade.log"; fail "apt-get install ./tarviksetup-next.deb"; }
in_root env TARVIK_VERSION="$next_version" bash /root/install-checks.sh upgraded ||
  fail "after the upgrade (above)"
step "upgraded to $next_version"

# 7. The controller's udev rule, on a simulated sysfs (needs udev in the root).
in_root apt-get install -y -q --no-install-recommends udev >"$work/apt-udev.log" 2>&1 ||
  { tail -n 30 "$work/apt-udev.log"; fail "apt-get install udev"; }
in_root bash /root/install-checks.sh udev || fail "the udev rule (above)"
step "udev rule checked"

echo "install test: passed in $((SECONDS - total_start)) s"
