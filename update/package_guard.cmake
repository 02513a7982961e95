# Read by cpack before it builds or installs anything: the setup program users install
# is made from a Release build (no sanitizers) of a clean, committed tree only, so that
# what it holds is exactly a commit. Anything else is refused with the reason.
#
# Also run on its own by the packaging tests:
#   cmake -DCPACK_TARVIK_BUILD_TYPE=... -DCPACK_TARVIK_SOURCE_DIR=... -P package_guard.cmake

if(NOT CPACK_TARVIK_BUILD_TYPE STREQUAL "Release")
  if(CPACK_TARVIK_BUILD_TYPE STREQUAL "")
    set(type "no build type")
  else()
    set(type "build type ${CPACK_TARVIK_BUILD_TYPE}")
  endif()
  message(FATAL_ERROR "tarviksetup.deb is made from a Release build only, and this build "
    "folder has ${type}. Configure one with -DCMAKE_BUILD_TYPE=Release (docs/release.md).")
endif()
if(CPACK_TARVIK_SANITIZE)
  message(FATAL_ERROR "tarviksetup.deb is not made from a build with sanitizers "
    "(TARVIK_SANITIZE=ON): configure the Release build without them.")
endif()

find_program(TARVIK_GIT git)
if(NOT TARVIK_GIT)
  message(FATAL_ERROR "tarviksetup.deb is made from a clean git tree only, and git is not "
    "installed to check ${CPACK_TARVIK_SOURCE_DIR}.")
endif()
execute_process(COMMAND ${TARVIK_GIT} -C ${CPACK_TARVIK_SOURCE_DIR} status --porcelain
    --untracked-files=normal
  RESULT_VARIABLE rc OUTPUT_VARIABLE changes ERROR_VARIABLE error)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "tarviksetup.deb is made from a clean git tree only, and "
    "${CPACK_TARVIK_SOURCE_DIR} is not one: ${error}")
endif()
if(NOT changes STREQUAL "")
  message(FATAL_ERROR "tarviksetup.deb is made from a clean tree only, and "
    "${CPACK_TARVIK_SOURCE_DIR} has changes that are not committed:\n${changes}"
    "Commit or stash them, then run cpack again.")
endif()
