# Run by cpack after it has made the packages. CPack writes the members of a .deb's outer ar
# archive (debian-binary, control.tar.gz, data.tar.gz) with the permissions that the umask gives
# them; this sets each to 0644, as dpkg-deb writes them, so that the package has the same bytes
# whatever the umask. An ar member's header is 60 bytes, its mode the eight characters at 40, its
# size the ten at 48; members start on even offsets.
file(WRITE "${CPACK_TOPLEVEL_DIRECTORY}/deb-member-mode" "100644  ")
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(NOT package MATCHES "\\.deb$")
    continue()
  endif()
  file(SIZE "${package}" package_size)
  set(header 8)  # after "!<arch>\n"
  while(header LESS package_size)
    math(EXPR mode_at "${header} + 40")
    math(EXPR size_at "${header} + 48")
    file(READ "${package}" member_size OFFSET ${size_at} LIMIT 10)
    string(STRIP "${member_size}" member_size)
    execute_process(COMMAND dd "of=${package}" bs=1 seek=${mode_at} conv=notrunc status=none
                    INPUT_FILE "${CPACK_TOPLEVEL_DIRECTORY}/deb-member-mode"
                    COMMAND_ERROR_IS_FATAL ANY)
    math(EXPR header "${header} + 60 + ${member_size} + ${member_size} % 2")
  endwhile()
endforeach()
