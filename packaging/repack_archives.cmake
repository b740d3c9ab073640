# Run by cpack after it has made the packages. CPack's tarballs and .zip record, for every entry,
# the owner and group of whoever built them, and list the entries in the order the file system
# gives them. This packs each again, so that it has the same bytes whoever builds it: entries in
# the order of their names, owned by 0/0 (numbers, no names), readable and writable by the owner
# and for the others as for the owner less writing (0644, 0755) whatever the umask, and dated
# SOURCE_DATE_EPOCH. Tarballs are packed with GNU tar and gzip -9n (no name or time stamp in the
# gzip header), the .zip with zip -X (no owner or extra times).
set(epoch "$ENV{SOURCE_DATE_EPOCH}")
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(package MATCHES "\\.tar\\.gz$")
    set(tools tar gzip)
  elseif(package MATCHES "\\.zip$")
    set(tools zip)
  else()
    continue()
  endif()
  foreach(tool IN LISTS tools ITEMS find sort touch chmod)
    find_program(DICE_${tool} ${tool})
    if(NOT DICE_${tool})
      message(FATAL_ERROR "Packing ${package} reproducibly needs ${tool}: install it (Debian "
                          "packages tar, gzip, zip, findutils, coreutils)")
    endif()
  endforeach()

  set(unpacked "${CPACK_TOPLEVEL_DIRECTORY}/repack")
  file(REMOVE_RECURSE "${unpacked}")
  file(ARCHIVE_EXTRACT INPUT "${package}" DESTINATION "${unpacked}")
  execute_process(COMMAND "${DICE_chmod}" -R u+rw,go=u,go-w "${unpacked}" COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND "${DICE_find}" . -exec "${DICE_touch}" -h -d "@${epoch}" {} +
                  WORKING_DIRECTORY "${unpacked}" COMMAND_ERROR_IS_FATAL ANY)
  file(GLOB top RELATIVE "${unpacked}" "${unpacked}/*")
  list(SORT top)
  file(REMOVE "${package}.repacked")

  if(package MATCHES "\\.tar\\.gz$")
    execute_process(COMMAND "${DICE_tar}" --create --file=- --format=gnu --sort=name --owner=0
                            --group=0 --numeric-owner --mtime=@${epoch} -- ${top}
                    COMMAND "${DICE_gzip}" -9n
                    WORKING_DIRECTORY "${unpacked}" OUTPUT_FILE "${package}.repacked"
                    COMMAND_ERROR_IS_FATAL ANY)
  else()
    # zip takes the entries in the order given, here that of their bytes in every locale; the DOS
    # times it writes are in local time, which cpack_settings.cmake makes UTC.
    execute_process(COMMAND "${DICE_find}" ${top}
                    COMMAND "${CMAKE_COMMAND}" -E env LC_ALL=C "${DICE_sort}"
                    COMMAND "${DICE_zip}" -X -9 -q -@ "${package}.repacked"
                    WORKING_DIRECTORY "${unpacked}" COMMAND_ERROR_IS_FATAL ANY)
  endif()
  file(RENAME "${package}.repacked" "${package}")
  file(REMOVE_RECURSE "${unpacked}")
endforeach()
