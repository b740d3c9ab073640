# Run by cpack after it has installed the files of a package into a staging folder and before it
# packs them. Lays out the Debian package as Debian lays out games, compresses the manual page
# where the system expects it compressed, and gives every file and folder the package's time
# stamp (SOURCE_DATE_EPOCH), so that the package is reproducible. The layout follows the
# install settings (CMAKE_INSTALL_BINDIR, _MANDIR, _DOCDIR) that the build was configured with.
set(staging "${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
if(CPACK_GENERATOR STREQUAL "DEB" OR CPACK_GENERATOR STREQUAL "RPM")
  set(root "${staging}${CPACK_PACKAGING_INSTALL_PREFIX}")
  if(NOT EXISTS "${root}/${CPACK_DICE_BINDIR}/dice")
    set(root "${staging}")  # the folder as CPack laid it out, without the prefix
  endif()
  # gzip -9n: the best compression, and no name or time stamp inside.
  execute_process(COMMAND gzip -9nf "${root}/${CPACK_DICE_MANDIR}/man6/dice.6"
                  COMMAND_ERROR_IS_FATAL ANY)
endif()
if(CPACK_GENERATOR STREQUAL "DEB")
  # The program in /usr/games (the package is in section games); in the documentation folder the
  # machine-readable copyright file in place of the license, and the changelog, compressed.
  file(MAKE_DIRECTORY "${root}/games")
  file(RENAME "${root}/${CPACK_DICE_BINDIR}/dice" "${root}/games/dice")
  file(REMOVE "${root}/${CPACK_DICE_DOCDIR}/LICENSE")
  # A link to the license leads to the copyright file that holds it here.
  file(GLOB_RECURSE pages "${root}/${CPACK_DICE_DOCDIR}/*.md")
  foreach(page IN LISTS pages)
    file(READ "${page}" text)
    string(REGEX REPLACE "\\[LICENSE\\]\\(((\\.\\./)*)LICENSE\\)" "[copyright](\\1copyright)" text
                         "${text}")
    file(WRITE "${page}" "${text}")
  endforeach()
  file(COPY "${CPACK_DICE_SOURCE_DIR}/packaging/copyright" DESTINATION "${root}/${CPACK_DICE_DOCDIR}")
  file(COPY "${CPACK_DICE_BINARY_DIR}/changelog" DESTINATION "${root}/${CPACK_DICE_DOCDIR}")
  execute_process(COMMAND gzip -9nf "${root}/${CPACK_DICE_DOCDIR}/changelog"
                  COMMAND_ERROR_IS_FATAL ANY)
  # Folders left empty by the move.
  file(GLOB left "${root}/${CPACK_DICE_BINDIR}/*")
  if(NOT left)
    file(REMOVE_RECURSE "${root}/${CPACK_DICE_BINDIR}")
  endif()
endif()

# Permissions as the files and folders' owner has them, less writing, for everyone, whatever the
# umask of whoever checked the sources out (the source package copies the files as they are).
find_program(DICE_CHMOD chmod)
if(DICE_CHMOD)
  execute_process(COMMAND "${DICE_CHMOD}" -R go=u,go-w "${staging}" COMMAND_ERROR_IS_FATAL ANY)
endif()
find_program(DICE_TOUCH touch)
if(DICE_TOUCH)
  file(GLOB_RECURSE entries LIST_DIRECTORIES true "${staging}/*")
  list(APPEND entries "${staging}")
  foreach(entry IN LISTS entries)
    execute_process(COMMAND "${DICE_TOUCH}" -h -d "@$ENV{SOURCE_DATE_EPOCH}" "${entry}"
                    COMMAND_ERROR_IS_FATAL ANY)
  endforeach()
endif()
