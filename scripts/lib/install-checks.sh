#!/usr/bin/env bash
# Run inside the Debian root of scripts/install-test.sh, as root; the programs run as an
# ordinary user, "radio", as they would on a desktop.
#   install-checks.sh installed   the freshly installed package (TARVIK_VERSION, DB_PORT,
#                                 and the database password in /root/db-password)
#   install-checks.sh upgraded    after an upgrade to TARVIK_VERSION
#   install-checks.sh udev        the controller's udev rule on a simulated sysfs
set -uo pipefail
failures=0
ok() { echo "  ok: $*"; }
bad() { echo "  FAILED: $*"; failures=$((failures + 1)); }
check() {  # check DESCRIPTION COMMAND...: the command succeeds
  local what=$1; shift
  if "$@"; then ok "$what"; else bad "$what"; return 1; fi
}
as_user() { runuser -u radio -- env HOME=/home/radio XDG_RUNTIME_DIR=/tmp/radio-run "$@"; }
settings=/home/radio/.config/morvanta/Tarvik.conf
# A web engine helper process of the user's (this /proc shows the host's processes too).
helper_running() {
  local f uid
  uid=$(id -u radio)
  for f in $(grep -l -s -a QtWebEngineProcess /proc/[0-9]*/cmdline); do
    [ "$(stat -c %u "${f%/cmdline}" 2>/dev/null)" = "$uid" ] && return 0
  done
  return 1
}

installed() {
  id radio >/dev/null 2>&1 || useradd -m -s /bin/bash radio
  install -d -o radio -m 700 /tmp/radio-run
  local out

  out=$(as_user tarvik --help 2>&1)
  check "tarvik --help needs no display" grep -q -- "--simulate" <<<"$out"
  check "tarvik --help names the program, not a path" grep -q "^Usage: tarvik \[options\]" <<<"$out"
  out=$(as_user tarvik --version 2>&1)
  check "tarvik --version is $TARVIK_VERSION" test "$out" = "tarvik $TARVIK_VERSION"
  out=$(as_user tarvik-cli --version 2>&1)
  check "tarvik-cli --version is $TARVIK_VERSION" test "$out" = "tarvik-cli $TARVIK_VERSION"

  out=$(as_user tarvik-cli --simulate version 2>&1)
  check "tarvik-cli --simulate version answers ($out)" test -n "$out"
  as_user rm -f /tmp/blocks.bin
  out=$(as_user tarvik-cli --simulate eemem blocks --vale /usr/share/tarvik/vale-demo --out /tmp/blocks.bin 2>&1)
  check "eemem blocks of the installed sample Vale folder: 785 bytes" \
    test "$(stat -c %s /tmp/blocks.bin 2>/dev/null)" = 785

  # The window itself, from the installed files (Qt's platform plugins, fonts, the
  # simulated run's copy of the sample data).
  rm -f /tmp/window.png
  as_user env QT_QPA_PLATFORM=offscreen timeout 60 tarvik --simulate --screenshot /tmp/window.png \
    --screenshot-delay 1500 >/tmp/window.log 2>&1
  check "tarvik --simulate opens its window (picture taken)" test -s /tmp/window.png ||
    tail -n 20 /tmp/window.log
  check "a simulated run copies the sample Vale folder for the user" \
    test -f /home/radio/.local/share/morvanta/tarvik/vale-demo/kvx.ini

  # The web window with the DSP panel's built-in help page: the web engine's helper
  # process, data and locales as installed (a missing helper ends the program at once).
  as_user env QT_QPA_PLATFORM=offscreen timeout 60 tarvik --simulate --click RzBitBtn_DSP \
    --click RzBitBtn_Help --screenshot /tmp/web.png --screenshot-delay 8000 >/tmp/web.log 2>&1 &
  local pid=$! helper=no rc
  for _ in $(seq 1 80); do
    if helper_running; then helper=yes; break; fi
    sleep 0.1
  done
  wait "$pid"; rc=$?
  check "the web window's engine starts its helper process" test "$helper" = yes
  check "the program with its web window ends normally" test "$rc" = 0 || tail -n 20 /tmp/web.log

  # The project browser's MySQL driver (a recommended package): the installed program
  # lists our sample projects from the throwaway server on loopback.
  as_user tarvik-cli projects configure --host 127.0.0.1 --port "$DB_PORT" --database tarvik_demo \
    --user tarvik_reader >/dev/null
  as_user tarvik-cli projects password </root/db-password >/dev/null
  out=$(as_user tarvik-cli projects list 2>&1)
  check "QMYSQL: projects list reads the sample projects" grep -q "Brenvale on the bench" <<<"$out" ||
    head -n 5 <<<"$out"

  # Without the driver the browser says which package is missing.
  apt-get remove -y -q libqt6sql6-mysql >/dev/null 2>&1
  out=$(as_user tarvik-cli projects list 2>&1)
  check "without the driver: the package is named" \
    grep -qF "The MySQL driver is not installed (package libqt6sql6-mysql)" <<<"$out"
  apt-get install -y -q libqt6sql6-mysql >/dev/null 2>&1

  # Menu entry, icon, metainfo, manual pages, completion, udev rule, version record.
  local desktop=/usr/share/applications/org.example.morvanta.tarvik.desktop
  check "menu entry installed" test -f "$desktop"
  check "menu entry starts a program on PATH" \
    test -x "$(command -v "$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")")"
  local icon
  icon=$(sed -n 's/^Icon=//p' "$desktop")
  check "icon $icon in the hicolor theme (SVG and 48x48)" \
    test -f "/usr/share/icons/hicolor/scalable/apps/$icon.svg" -a -f "/usr/share/icons/hicolor/48x48/apps/$icon.png"
  check "metainfo installed" test -f /usr/share/metainfo/org.example.morvanta.tarvik.metainfo.xml
  for page in tarvik tarvik-cli; do
    check "manual page $page.1 made from its --help" \
      bash -c "zcat /usr/share/man/man1/$page.1.gz | grep -q -F -- '\\-\\-simulate'"
  done
  check "tarvik-cli's manual page lists the commands" \
    bash -c "zcat /usr/share/man/man1/tarvik-cli.1.gz | grep -q 'eemem blocks'"
  out=$(as_user bash -c 'source /usr/share/bash-completion/completions/tarvik-cli
    COMP_WORDS=(tarvik-cli --simulate ee); COMP_CWORD=2; _tarvik_cli; echo "${COMPREPLY[*]}"
    COMP_WORDS=(tarvik-cli dsp ""); COMP_CWORD=2; _tarvik_cli; echo "${COMPREPLY[*]}"
    COMP_WORDS=(tarvik-cli i2c dac ""); COMP_CWORD=3; _tarvik_cli; echo "${COMPREPLY[*]}"
    COMP_WORDS=(tarvik-cli eemem blocks -); COMP_CWORD=3; _tarvik_cli; echo "${COMPREPLY[*]}"')
  check "completion: verbs, sub-commands, their words and options" \
    test "$out" = $'eemem\nset status telemetry\nmixer read squarer\n--defaults --out --vale'
  check "udev rule installed" test -f /lib/udev/rules.d/70-tarvik-quelta.rules
  record
  check "the user's settings are the user's" test "$(stat -c %U "$settings")" = radio
  sha256sum "$settings" >/root/settings.sha256
}

record() {
  local conf=/etc/xdg/morvanta/tarvik.conf
  check "version record $conf says ${TARVIK_VERSION//./,}" grep -qx "localversion=${TARVIK_VERSION//./,}" "$conf"
  check "version record describes Tarvik $TARVIK_VERSION" grep -qx "localdescription=Tarvik $TARVIK_VERSION" "$conf"
}

upgraded() {
  check "dpkg has $TARVIK_VERSION" test "$(dpkg-query -W -f '${Version}' tarvik)" = "$TARVIK_VERSION"
  record
  check "the user's settings are kept" sha256sum -c --quiet /root/settings.sha256
  local out
  out=$(as_user tarvik-cli --simulate version 2>&1)
  check "the upgraded program runs" test -n "$out"
}

# A simulated sysfs with one FTDI chip (vendor 0403) whose USB product string is $2 and
# serial number $3, under $1.
fake_sysfs() {
  local s=$1 product=$2 serial=$3
  local dev=$s/devices/pci0000:00/0000:00:14.0/usb1/1-1
  local intf=$dev/1-1:1.0
  local port=$intf/ttyUSB0
  local tty=$port/tty/ttyUSB0
  rm -rf "${s:?}"/*
  mkdir -p "$s/bus/usb" "$s/bus/usb-serial" "$s/class/tty" "$tty"
  printf 'DEVTYPE=usb_device\n' >"$s/devices/pci0000:00/0000:00:14.0/usb1/uevent"
  ln -s ../../../../bus/usb "$s/devices/pci0000:00/0000:00:14.0/usb1/subsystem"
  printf 'MAJOR=189\nMINOR=1\nDEVNAME=bus/usb/001/002\nDEVTYPE=usb_device\nDRIVER=usb\nPRODUCT=403/6001/600\nTYPE=0/0/0\nBUSNUM=001\nDEVNUM=002\n' >"$dev/uevent"
  ln -s ../../../../../bus/usb "$dev/subsystem"
  echo 0403 >"$dev/idVendor"; echo 6001 >"$dev/idProduct"; echo 0600 >"$dev/bcdDevice"
  echo "$product" >"$dev/product"; echo FTDI >"$dev/manufacturer"; echo "$serial" >"$dev/serial"
  printf 'DEVTYPE=usb_interface\nDRIVER=ftdi_sio\nPRODUCT=403/6001/600\nTYPE=0/0/0\nINTERFACE=255/255/255\n' >"$intf/uevent"
  ln -s ../../../../../../bus/usb "$intf/subsystem"
  echo ff >"$intf/bInterfaceClass"; echo ff >"$intf/bInterfaceSubClass"
  echo ff >"$intf/bInterfaceProtocol"; echo 00 >"$intf/bInterfaceNumber"
  printf 'DRIVER=ftdi_sio\n' >"$port/uevent"
  ln -s ../../../../../../../bus/usb-serial "$port/subsystem"
  printf 'MAJOR=188\nMINOR=0\nDEVNAME=ttyUSB0\n' >"$tty/uevent"
  echo 188:0 >"$tty/dev"
  ln -s ../../../../../../../../../class/tty "$tty/subsystem"
  ln -s ../../devices/pci0000:00/0000:00:14.0/usb1/1-1/1-1:1.0/ttyUSB0/tty/ttyUSB0 "$s/class/tty/ttyUSB0"
}

udev() {
  # udevadm test reads every rule file (a syntax error in ours is reported by name) and
  # shows what the rules do to the device. /sys and /dev are this run's own.
  local out product serial want
  while IFS='|' read -r product serial want; do
    fake_sysfs /sys "$product" "$serial"
    # Each case on its own: udev keeps a device's tags and links from event to event.
    rm -rf /run/udev/data /dev/quelta-* /dev/serial /dev/char
    out=$(SYSTEMD_DEVICE_VERIFY_SYSFS=0 udevadm test --action=add /sys/class/tty/ttyUSB0 2>&1)
    check "no complaint about our rule file" bash -c "! grep -i 'tarvik-quelta.rules.*\\(invalid\\|error\\|unknown\\|fail\\)' <<<\"\$0\"" "$out"
    if [ "$want" = yes ]; then
      check "\"$product\": link /dev/quelta-$serial" grep -q "LINK 'quelta-$serial'" <<<"$out"
      check "\"$product\": the seat's user gets access (uaccess)" grep -q "^CURRENT_TAGS=.*:uaccess:" <<<"$out"
    else
      check "\"$product\": no quelta link" bash -c "! grep -q '^DEVLINKS=.*/dev/quelta-' <<<\"\$0\"" "$out"
      check "\"$product\": no access given" bash -c "! grep -q '^CURRENT_TAGS=.*:uaccess:' <<<\"\$0\"" "$out"
    fi
  done <<'EOF'
QUELTA Controller|QL4711AB|yes
Quelta USB board|A9Z00042|yes
FT232R USB UART|A50285BI|no
EOF
}

case "${1:-}" in
installed | upgraded | udev) "$1" ;;
*) echo "usage: $0 installed|upgraded|udev" >&2; exit 2 ;;
esac
if [ "$failures" -gt 0 ]; then
  echo "  $failures check(s) failed"
  exit 1
fi
