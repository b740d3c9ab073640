# What `cmake --install` installs, and the packages `cpack` makes from it: on Linux a Debian
# package, an RPM package (where rpmbuild is installed) and a tarball; for Windows a .zip; and a
# source tarball (`cpack --config CPackSourceConfig.cmake`). Every package is reproducible: two
# builds of the same sources give the same bytes, whatever the build folder, umask, time zone,
# locale or time of day. Whoever publishes a package puts their own name and address in it:
# cmake -DCPACK_PACKAGE_CONTACT="Name <address>".

include(GNUInstallDirs)

# The release date, written once: the manual page and the Debian changelog show it, and it is the
# time of every packaged file where neither SOURCE_DATE_EPOCH nor git gives one.
set(DICE_RELEASE_EPOCH 1797249600)  # 2026-12-14 12:00:00 UTC

# Formats `epoch` (seconds since 1970, UTC) as string(TIMESTAMP) formats, into `result`.
function(dice_format_time epoch format result)
  set(saved "$ENV{SOURCE_DATE_EPOCH}")
  set(ENV{SOURCE_DATE_EPOCH} "${epoch}")
  string(TIMESTAMP text "${format}" UTC)
  if(saved STREQUAL "")
    unset(ENV{SOURCE_DATE_EPOCH})
  else()
    set(ENV{SOURCE_DATE_EPOCH} "${saved}")
  endif()
  set(${result} "${text}" PARENT_SCOPE)
endfunction()
dice_format_time(${DICE_RELEASE_EPOCH} "%Y-%m-%d" DICE_RELEASE_DATE)
dice_format_time(${DICE_RELEASE_EPOCH} "%a, %d %b %Y %H:%M:%S +0000" DICE_RELEASE_DATE_RFC2822)

# git, run on these sources: told to trust their folder for the call, which it refuses to read
# where another user owns it (root building in a user's clone), and not to start a file system
# monitor that the clone's settings would name.
get_filename_component(dice_real_source_dir "${PROJECT_SOURCE_DIR}" REALPATH)
set(DICE_GIT_OPTIONS -c "safe.directory=${dice_real_source_dir}" -c core.fsmonitor=false)

# The time of the packaged files: SOURCE_DATE_EPOCH where the builder sets it (when cpack runs, or
# else now), otherwise the last commit's time, otherwise the release date. Where git is there but
# cannot give the commit's time, the build stops with git's reason rather than take another date.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(DICE_SOURCE_DATE_EPOCH "$ENV{SOURCE_DATE_EPOCH}")
else()
  set(DICE_SOURCE_DATE_EPOCH ${DICE_RELEASE_EPOCH})
  find_package(Git QUIET)
  if(GIT_FOUND AND EXISTS "${PROJECT_SOURCE_DIR}/.git")
    execute_process(COMMAND "${GIT_EXECUTABLE}" ${DICE_GIT_OPTIONS} log -1 --format=%ct
                    WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}" OUTPUT_VARIABLE commit_time
                    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_VARIABLE git_error
                    RESULT_VARIABLE git_status)
    if(git_status EQUAL 0 AND commit_time MATCHES "^[0-9]+$")
      set(DICE_SOURCE_DATE_EPOCH ${commit_time})
    else()
      message(FATAL_ERROR "git could not give the last commit's time, the time of the packaged "
                          "files (or set SOURCE_DATE_EPOCH):\n${git_error}")
    endif()
  endif()
endif()

# Folders are made with these permissions whatever the umask.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
    GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

configure_file(man/dice.6.in dice.6 @ONLY)
if(WIN32)
  # Everything at the top of the folder that a Windows user unpacks: the program, and text files
  # with CR LF line ends that any Windows editor shows right, the manual page among them where
  # groff is there to render it.
  install(TARGETS dice RUNTIME DESTINATION .)
  configure_file(LICENSE LICENSE.txt @ONLY NEWLINE_STYLE CRLF)
  configure_file(packaging/README-windows.txt README.txt @ONLY NEWLINE_STYLE CRLF)
  install(FILES "${PROJECT_BINARY_DIR}/LICENSE.txt" "${PROJECT_BINARY_DIR}/README.txt"
          DESTINATION .)
  find_program(DICE_GROFF groff)
  if(DICE_GROFF)
    add_custom_command(
      OUTPUT dice-manual.txt
      COMMAND "${CMAKE_COMMAND}" -DGROFF=${DICE_GROFF} -DPAGE=${PROJECT_BINARY_DIR}/dice.6
              -DTEXT=${PROJECT_BINARY_DIR}/dice-manual.txt
              -P "${PROJECT_SOURCE_DIR}/packaging/render_manual.cmake"
      DEPENDS "${PROJECT_BINARY_DIR}/dice.6" packaging/render_manual.cmake
      COMMENT "Rendering the manual page as text")
    add_custom_target(manual_text ALL DEPENDS dice-manual.txt)
    install(FILES "${PROJECT_BINARY_DIR}/dice-manual.txt" DESTINATION .)
  endif()
else()
  install(TARGETS dice RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES "${PROJECT_BINARY_DIR}/dice.6" DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
  # The README and the pages of docs/ it links to, as installed: beside them are the license and
  # the manual page alone, so their links to any other file of the sources (bench/README.md, the
  # pages' picture) name that file as a file of the source tarball instead. Their links to one
  # another stay links. The picture stays out so that the documentation does not outweigh the
  # program, which rpmlint would report.
  file(GLOB dice_doc_pages RELATIVE "${PROJECT_SOURCE_DIR}" CONFIGURE_DEPENDS
       "${PROJECT_SOURCE_DIR}/docs/*.md")
  set(dice_installed_docs LICENSE README.md ${dice_doc_pages})
  foreach(page IN ITEMS README.md ${dice_doc_pages})
    file(READ "${page}" text)
    get_filename_component(folder "${page}" DIRECTORY)
    # A link's text may run over lines.
    string(REGEX MATCHALL "!?\\[[^]]*\\]\\([^)#:\n]+(#[^)\n]*)?\\)" links "${text}")
    list(REMOVE_DUPLICATES links)
    foreach(link IN LISTS links)
      string(REGEX REPLACE "^!?\\[([^]]*)\\]\\(([^)#]+).*$" "\\1;\\2" parts "${link}")
      list(GET parts 0 label)
      list(GET parts 1 target)
      if(folder)
        cmake_path(SET path NORMALIZE "${folder}/${target}")
      else()
        cmake_path(SET path NORMALIZE "${target}")
      endif()
      if(NOT path IN_LIST dice_installed_docs)
        string(REPLACE "`" "" plain_label "${label}")
        if(plain_label STREQUAL path OR plain_label STREQUAL target)
          set(named "`${path}` of the source tarball")
        else()
          set(named "${label} (`${path}` of the source tarball)")
        endif()
        string(REPLACE "${link}" "${named}" text "${text}")
      endif()
    endforeach()
    file(WRITE "${PROJECT_BINARY_DIR}/installed-docs/${page}" "${text}")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${page}")
  endforeach()
  install(FILES LICENSE "${PROJECT_BINARY_DIR}/installed-docs/README.md"
          DESTINATION ${CMAKE_INSTALL_DOCDIR})
  list(TRANSFORM dice_doc_pages PREPEND "${PROJECT_BINARY_DIR}/installed-docs/")
  install(FILES ${dice_doc_pages} DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)
  # The build's install_manifest.txt lists the files of its last install alone, whatever the
  # prefix. The files installed under each prefix are also listed in a file of the build named for
  # it, installed_PREFIX.txt with the prefix's slashes as underscores (installed_usr_local.txt),
  # so that each install can be removed (docs/install.md) whatever was installed elsewhere since.
  # A file at the build's top, as install_manifest.txt is, and no folder: an install as root
  # leaves nothing in the build that its owner cannot remove. Last, so that every file is listed.
  # Not for cpack's installs into its own folder of the build, which make the packages.
  install(CODE "set(dice_build \"${PROJECT_BINARY_DIR}\")")
  install(CODE [[
    set(dice_prefix "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
    cmake_path(ABSOLUTE_PATH dice_prefix BASE_DIRECTORY "$ENV{PWD}" NORMALIZE)
    string(REGEX REPLACE "(.)/+$" "\\1" dice_prefix "${dice_prefix}")
    string(FIND "${dice_prefix}" "${dice_build}/_CPack_Packages/" dice_staged)
    if(NOT dice_staged EQUAL 0)
      string(REPLACE "/" "_" dice_prefix "${dice_prefix}")
      string(REPLACE ";" "\n" dice_files "${CMAKE_INSTALL_MANIFEST_FILES}")
      file(WRITE "${dice_build}/installed${dice_prefix}.txt" "${dice_files}\n")
    endif()
  ]])
endif()

set(CPACK_PACKAGE_CONTACT "dice packager <packager@example.org>"
    CACHE STRING "The packages' maintainer, as: Name <address>")
configure_file(packaging/changelog.in changelog @ONLY)
set(CPACK_PACKAGE_NAME dice)
set(CPACK_PACKAGE_VENDOR "The dice developers")
# The project has no home page of its own: the packages name none unless the publisher gives one.
set(CPACK_PACKAGE_HOMEPAGE_URL ""
    CACHE STRING "The address of the project's home page, for the packages (none by default)")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_DESCRIPTION
    "dice prints a table of rolls of two six-sided dice, drawn from its own
MT19937 Mersenne Twister generator seeded with a 32-bit seed. The seed and
the number of rolls are given as arguments or answered at two prompts. The
same seed always gives the same table on every platform.")
set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_SOURCE_DIR}/LICENSE")
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS})
# What cpack makes: for Windows a .zip; from a static Linux build (DICE_STATIC) a tarball that runs
# on any distribution, named for the processor as users know it; from any other Linux build a
# Debian package and, where rpmbuild is installed, an RPM package (not for 32-bit ARM, for which
# no RPM distribution is still made).
if(WIN32)
  set(CPACK_GENERATOR ZIP)
elseif(DICE_STATIC)
  set(CPACK_GENERATOR TGZ)
  if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$")
    set(dice_download_arch x86_64)
  elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^(aarch64|arm64|ARM64)$")
    set(dice_download_arch aarch64)
  elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^armv7")
    set(dice_download_arch armv7)
  else()
    set(dice_download_arch ${CMAKE_SYSTEM_PROCESSOR})
  endif()
  set(CPACK_PACKAGE_FILE_NAME "dice-${PROJECT_VERSION}-linux-${dice_download_arch}")
else()
  set(CPACK_GENERATOR DEB)
  find_program(DICE_RPMBUILD rpmbuild)
  if(DICE_RPMBUILD AND NOT CMAKE_SYSTEM_PROCESSOR MATCHES "^arm")
    list(APPEND CPACK_GENERATOR RPM)
  endif()
endif()

# Debian: a game, laid out as Debian lays out games (packaging/package_layout.cmake), with its
# dependencies computed by dpkg-shlibdeps.
set(CPACK_DEBIAN_PACKAGE_SECTION games)
if(CMAKE_CROSSCOMPILING AND DICE_DEBIAN_ARCHITECTURE)
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${DICE_DEBIAN_ARCHITECTURE})
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

# RPM: named as RPM systems name packages; the program where CMAKE_INSTALL_BINDIR says (/usr/bin,
# where Fedora keeps games too), owning none of the system's folders; dated, built on a host
# named, its payload compressed with gzip -9 and its files' digests SHA-256 whatever the system's
# or the builder's macros say, so that two builds give the same bytes (cpack_settings.cmake keeps
# the builder's own macros out).
set(CPACK_RPM_FILE_NAME RPM-DEFAULT)
if(CMAKE_CROSSCOMPILING)
  set(CPACK_RPM_PACKAGE_ARCHITECTURE ${CMAKE_SYSTEM_PROCESSOR})
endif()
set(CPACK_RPM_PACKAGE_RELEASE 1)
set(CPACK_RPM_PACKAGE_LICENSE MIT)
set(CPACK_RPM_PACKAGE_GROUP "Amusements/Games")
set(CPACK_RPM_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_RPM_EXCLUDE_FROM_AUTO_FILELIST_ADDITION
    /usr/share/man /usr/share/man/man6 /usr/share/licenses)
set(CPACK_RPM_SPEC_MORE_DEFINE "%define packager ${CPACK_PACKAGE_CONTACT}
%define _buildhost reproducible
%define use_source_date_epoch_as_buildtime 1
%define clamp_mtime_to_source_date_epoch 1
%define _build_id_links none
%define _binary_payload w9.gzdio
%define _binary_filedigest_algorithm 8
%define _source_filedigest_algorithm 8")

# The source tarball: what git tracks, without the build folders and git's own files.
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_PACKAGE_FILE_NAME "dice-${PROJECT_VERSION}")
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git(/|$)" "/build[^/]*/" "/out/" "~$")

# Read by cpack: the time stamp and the settings that the layout step needs.
set(CPACK_DICE_SOURCE_DIR "${PROJECT_SOURCE_DIR}")
set(CPACK_DICE_GIT_OPTIONS ${DICE_GIT_OPTIONS})
set(CPACK_DICE_BINARY_DIR "${PROJECT_BINARY_DIR}")
set(CPACK_DICE_SOURCE_DATE_EPOCH "${DICE_SOURCE_DATE_EPOCH}")
set(CPACK_DICE_BINDIR "${CMAKE_INSTALL_BINDIR}")
set(CPACK_DICE_MANDIR "${CMAKE_INSTALL_MANDIR}")
set(CPACK_DICE_DOCDIR "${CMAKE_INSTALL_DOCDIR}")
set(CPACK_PROJECT_CONFIG_FILE "${PROJECT_SOURCE_DIR}/packaging/cpack_settings.cmake")
set(CPACK_PRE_BUILD_SCRIPTS "${PROJECT_SOURCE_DIR}/packaging/package_layout.cmake")
set(CPACK_POST_BUILD_SCRIPTS "${PROJECT_SOURCE_DIR}/packaging/repack_archives.cmake")
if(NOT WIN32)
  list(APPEND CPACK_POST_BUILD_SCRIPTS "${PROJECT_SOURCE_DIR}/packaging/deb_member_modes.cmake")
endif()
include(CPack)
