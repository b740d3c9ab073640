# Run by CPack after it has installed the files for a package and before it packs them. For the
# Debian package it puts the files where Debian keeps them: the program in /usr/games (the package
# is in section games), the manual page compressed, and the copyright file and the compressed
# changelog in /usr/share/doc/dice. For the tarball it adds the license file.
set(staging "${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
if(CPACK_GENERATOR STREQUAL "DEB")
  set(usr "${staging}/usr")
  file(MAKE_DIRECTORY "${usr}/games" "${usr}/share/doc/dice")
  file(RENAME "${usr}/bin/dice" "${usr}/games/dice")
  file(REMOVE_RECURSE "${usr}/bin")
  # gzip -9n: the best compression, and no name or time stamp, so that the package is reproducible.
  execute_process(COMMAND gzip -9nf "${usr}/share/man/man6/dice.6" COMMAND_ERROR_IS_FATAL ANY)
  file(COPY "${CPACK_DICE_SOURCE_DIR}/packaging/copyright" DESTINATION "${usr}/share/doc/dice")
  file(COPY "${CPACK_DICE_SOURCE_DIR}/packaging/changelog" DESTINATION "${usr}/share/doc/dice")
  execute_process(COMMAND gzip -9nf "${usr}/share/doc/dice/changelog" COMMAND_ERROR_IS_FATAL ANY)
elseif(CPACK_GENERATOR STREQUAL "TGZ")
  file(COPY "${CPACK_DICE_SOURCE_DIR}/LICENSE" DESTINATION "${staging}")
endif()
