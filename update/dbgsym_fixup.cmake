# Run by cpack after it made the packages (CPACK_POST_BUILD_SCRIPTS): the debug symbol
# package as Debian's own are. cpack writes its md5sums with the paths of its staging
# folder on this machine; they are written again relative to the package's root, and the
# package's documentation folder is the program's (it depends on that exact version).
foreach(file IN LISTS CPACK_PACKAGE_FILES)
  if(NOT file MATCHES "-dbgsym\\.ddeb$")
    continue()
  endif()
  set(dir "${CPACK_TOPLEVEL_DIRECTORY}/dbgsym-fixup")
  file(REMOVE_RECURSE "${dir}")
  execute_process(COMMAND dpkg-deb -R "${file}" "${dir}" COMMAND_ERROR_IS_FATAL ANY)
  file(GLOB_RECURSE debug_files LIST_DIRECTORIES false RELATIVE "${dir}" "${dir}/usr/*")
  list(SORT debug_files)
  set(sums "")
  foreach(f IN LISTS debug_files)
    file(MD5 "${dir}/${f}" sum)
    string(APPEND sums "${sum}  ${f}\n")
  endforeach()
  file(WRITE "${dir}/DEBIAN/md5sums" "${sums}")
  file(MAKE_DIRECTORY "${dir}/usr/share/doc")
  file(CREATE_LINK ${CPACK_PACKAGE_NAME} "${dir}/usr/share/doc/${CPACK_PACKAGE_NAME}-dbgsym" SYMBOLIC)
  execute_process(COMMAND dpkg-deb --root-owner-group -b "${dir}" "${file}"
    OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
  file(REMOVE_RECURSE "${dir}")
endforeach()
