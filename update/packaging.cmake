# The release's setup program on Linux: the Debian package "tarviksetup.deb", made by
# `cpack` in a Release build folder (docs/release.md), with its debug symbols beside it
# in "tarviksetup-dbgsym.ddeb". It installs the two programs (stripped), the menu entry
# and icon, the AppStream metainfo, the manual pages, tarvik-cli's bash completion, the
# udev rule for the controller, our sample data and the installed-version record the
# update window compares with the server's version.
#
# cpack refuses to make it from anything but a Release build of a clean, committed tree
# (update/package_guard.cmake).

set(TARVIK_DEB ${CMAKE_CURRENT_LIST_DIR}/deb)
set(TARVIK_DEB_OUT ${CMAKE_BINARY_DIR}/deb)
set(TARVIK_APP_ID org.example.morvanta.tarvik)
set(TARVIK_MAINTAINER "morvanta <tarvik@morvanta.example.org>" CACHE STRING
  "Maintainer of the Debian package (name <address>)")

# The date of the release: the last commit's, so that the same tree packs the same.
execute_process(COMMAND git -C ${PROJECT_SOURCE_DIR} log -1 --format=%ct
  OUTPUT_VARIABLE TARVIK_SOURCE_DATE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
if(NOT TARVIK_SOURCE_DATE_EPOCH)
  string(TIMESTAMP TARVIK_SOURCE_DATE_EPOCH "%s" UTC)
endif()
set(ENV{SOURCE_DATE_EPOCH} ${TARVIK_SOURCE_DATE_EPOCH})
string(TIMESTAMP TARVIK_RELEASE_DATE "%Y-%m-%d" UTC)
string(TIMESTAMP TARVIK_RELEASE_DATE_RFC2822 "%a, %d %b %Y %H:%M:%S +0000" UTC)

install(TARGETS tarvik tarvik-cli RUNTIME DESTINATION bin)

# The installed-version record lives with the package's files, so that every upgrade
# replaces it; the program reads it at /etc/xdg/morvanta/tarvik.conf, a link to it.
string(REPLACE "." "," TARVIK_LOCALVERSION "${PROJECT_VERSION}")
configure_file(${TARVIK_DEB}/tarvik.conf.in ${TARVIK_DEB_OUT}/tarvik.conf @ONLY)
install(FILES ${TARVIK_DEB_OUT}/tarvik.conf DESTINATION share/tarvik)
file(MAKE_DIRECTORY ${TARVIK_DEB_OUT}/etc)
file(CREATE_LINK /usr/share/tarvik/tarvik.conf ${TARVIK_DEB_OUT}/etc/tarvik.conf SYMBOLIC)
install(FILES ${TARVIK_DEB_OUT}/etc/tarvik.conf DESTINATION /etc/xdg/morvanta)

# Our sample Vale folder and calibrations, which a simulated run copies for the user.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/data/vale-demo ${PROJECT_SOURCE_DIR}/data/Caldata
  DESTINATION share/tarvik)

# Menu entry, icon, metainfo.
install(FILES ${TARVIK_DEB}/${TARVIK_APP_ID}.desktop DESTINATION share/applications)
install(FILES ${TARVIK_DEB}/icons/tarvik.svg DESTINATION share/icons/hicolor/scalable/apps)
foreach(size 16 32 48 64 128 256)
  install(FILES ${TARVIK_DEB}/icons/tarvik-${size}.png
    DESTINATION share/icons/hicolor/${size}x${size}/apps RENAME tarvik.png)
endforeach()
configure_file(${TARVIK_DEB}/${TARVIK_APP_ID}.metainfo.xml ${TARVIK_DEB_OUT}/${TARVIK_APP_ID}.metainfo.xml @ONLY)
install(FILES ${TARVIK_DEB_OUT}/${TARVIK_APP_ID}.metainfo.xml DESTINATION share/metainfo)

# The controller's tty for the user at the seat, and its /dev/quelta-<serial> link.
install(FILES ${TARVIK_DEB}/70-tarvik-quelta.rules DESTINATION /lib/udev/rules.d)

# tarvik-cli's completion reads the commands from the installed program itself.
install(FILES ${TARVIK_DEB}/tarvik-cli.bash-completion
  DESTINATION share/bash-completion/completions RENAME tarvik-cli)

# Copyright and the package's changelog.
string(TIMESTAMP TARVIK_RELEASE_YEAR "%Y" UTC)
configure_file(${TARVIK_DEB}/changelog.in ${TARVIK_DEB_OUT}/changelog @ONLY)
configure_file(${TARVIK_DEB}/copyright.in ${TARVIK_DEB_OUT}/copyright @ONLY)
install(FILES ${TARVIK_DEB_OUT}/copyright DESTINATION share/doc/tarvik)

# Made after the programs: their manual pages from their own --help (help2man), and the
# compressed changelog.
if(CMAKE_BUILD_TYPE STREQUAL "Release")
  find_program(TARVIK_HELP2MAN help2man)
  find_program(TARVIK_GZIP gzip REQUIRED)
  if(NOT TARVIK_HELP2MAN)
    message(FATAL_ERROR "A Release build makes the package's manual pages with help2man: "
      "install it (apt-get install help2man, or bash scripts/install-deps.sh).")
  endif()
  set(manpages)
  foreach(prog tarvik tarvik-cli)
    set(page ${TARVIK_DEB_OUT}/man/${prog}.1)
    add_custom_command(OUTPUT ${page}.gz
      COMMAND ${CMAKE_COMMAND} -E make_directory ${TARVIK_DEB_OUT}/man
      # Run by name, so that the page shows the name and no path of this machine.
      COMMAND ${CMAKE_COMMAND} -E env "PATH=$<TARGET_FILE_DIR:${prog}>:$ENV{PATH}"
        SOURCE_DATE_EPOCH=${TARVIK_SOURCE_DATE_EPOCH} QT_QPA_PLATFORM=offscreen
        ${TARVIK_HELP2MAN} --no-info --no-discard-stderr --section=1
          "--source=morvanta" "--manual=Tarvik"
          "--include=${TARVIK_DEB}/man/${prog}.h2m" --output=${page} ${prog}
      COMMAND ${TARVIK_GZIP} -9nf ${page}
      DEPENDS ${prog} ${TARVIK_DEB}/man/${prog}.h2m
      COMMENT "Manual page ${prog}.1 from ${prog} --help"
      VERBATIM)
    list(APPEND manpages ${page}.gz)
  endforeach()
  add_custom_command(OUTPUT ${TARVIK_DEB_OUT}/changelog.gz
    COMMAND ${TARVIK_GZIP} -9nc ${TARVIK_DEB_OUT}/changelog > ${TARVIK_DEB_OUT}/changelog.gz
    DEPENDS ${TARVIK_DEB_OUT}/changelog)
  add_custom_target(tarvik_package_files ALL DEPENDS ${manpages} ${TARVIK_DEB_OUT}/changelog.gz)
  install(FILES ${manpages} DESTINATION share/man/man1)
  install(FILES ${TARVIK_DEB_OUT}/changelog.gz DESTINATION share/doc/tarvik)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tarvik)
set(CPACK_PACKAGE_VENDOR morvanta)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Companion program for the Quelta transceiver controller")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Tarvik runs beside a home-built HF transceiver whose front panel is run by
the Quelta controller board. It finds the controller on USB, loads the DSP
program and its presets into the controller's EEPROM, shows and changes the
DSP's parameters and the transceiver's VFOs live, calibrates the SWR and
power meter, edits the controller's settings and shares the radio with other
programs over the network (rigctld protocol).
.
The package holds the program, tarvik-cli for the command line, and a udev
rule that gives the user at the seat the controller's serial port.")
set(CPACK_PACKAGE_FILE_NAME tarviksetup)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TARVIK_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION hamradio)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries' packages, found from the binaries by dpkg-shlibdeps (the web engine's
# brings its helper process, libqt6webenginecore6-bin, and its data and locales); then
# what the program loads at run time, which the binaries do not name:
# - Qt's MySQL driver for the project browser, which says so when it is missing;
# - xdg-open, which hands a downloaded update and exported reports to the desktop;
# - the Wayland platform plugin (without it Qt runs through XWayland).
# The X11 and offscreen platforms, image formats and print plugins come with Qt's own
# library packages. scripts/install-test.sh shows each of them at work.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libqt6sql6-mysql, xdg-utils")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "qt6-wayland, udev")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${TARVIK_DEB}/postinst)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_DEBUGINFO_PACKAGE ON)
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/dbgsym_fixup.cmake)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
# What the guard checks when cpack starts.
set(CPACK_TARVIK_BUILD_TYPE "${CMAKE_BUILD_TYPE}")
set(CPACK_TARVIK_SANITIZE "${TARVIK_SANITIZE}")
set(CPACK_TARVIK_SOURCE_DIR "${PROJECT_SOURCE_DIR}")
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/package_guard.cmake)
include(CPack)
