# Read by cpack for each package it makes, before it makes it.

# Reproducible packages: every time stamp is SOURCE_DATE_EPOCH (the builder's, or the one the
# build chose; packaging.cmake), and nothing depends on the builder's time zone or locale.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  set(ENV{SOURCE_DATE_EPOCH} "${CPACK_DICE_SOURCE_DATE_EPOCH}")
endif()
set(ENV{TZ} UTC)
set(ENV{LC_ALL} C)

# rpmbuild reads the macros of whoever runs it (~/.rpmmacros), which can change what it writes
# (the payload's compression, the digests, a distribution's name): it runs here with a home of its
# own, which holds none.
if(CPACK_GENERATOR STREQUAL "RPM")
  set(ENV{HOME} "${CPACK_DICE_BINARY_DIR}/CMakeFiles/rpm-home")
  file(MAKE_DIRECTORY "$ENV{HOME}")
  unset(ENV{XDG_CONFIG_HOME})
endif()

# A Debian package must declare the libraries it needs, which dpkg-shlibdeps works out; without
# it, CPack would quietly make a package that declares none.
if(CPACK_GENERATOR STREQUAL "DEB")
  find_program(DICE_DPKG_SHLIBDEPS dpkg-shlibdeps NO_CMAKE_SYSTEM_PATH)
  if(NOT DICE_DPKG_SHLIBDEPS)
    message(FATAL_ERROR "The Debian package needs dpkg-shlibdeps (package dpkg-dev) to declare "
                        "its dependencies: install it, or make the other packages alone, for "
                        "example: cpack -G RPM")
  endif()
endif()

# The source tarball holds what git tracks and nothing else: where the sources are a git checkout,
# every file and folder that git does not track (ignored or not) is left out, whatever else lies
# in the tree when cpack runs.
if(CPACK_INSTALLED_DIRECTORIES AND EXISTS "${CPACK_DICE_SOURCE_DIR}/.git")
  find_program(DICE_GIT git)
  if(DICE_GIT)
    execute_process(COMMAND "${DICE_GIT}" ${CPACK_DICE_GIT_OPTIONS} ls-files --others --directory
                    WORKING_DIRECTORY "${CPACK_DICE_SOURCE_DIR}" OUTPUT_VARIABLE untracked
                    RESULT_VARIABLE git_status ERROR_VARIABLE git_error)
    if(NOT git_status EQUAL 0)
      message(FATAL_ERROR "git could not list the files it does not track:\n${git_error}")
    endif()
    string(REPLACE "\n" ";" untracked "${untracked}")
    foreach(path IN LISTS untracked)
      if(path STREQUAL "")
        continue()
      endif()
      string(REGEX REPLACE "/$" "" path "${path}")
      string(REGEX REPLACE "([][+.*()^$?|\\\\])" "\\\\\\1" pattern "${CPACK_DICE_SOURCE_DIR}/${path}")
      list(APPEND CPACK_IGNORE_FILES "^${pattern}(/|$)")
    endforeach()
  endif()
endif()

# A Debian package for another processor: dpkg-shlibdeps works out its dependencies from that
# processor's libraries (installed through Debian's multiarch, as libstdc++6:arm64, say).
if(CPACK_GENERATOR STREQUAL "DEB" AND CPACK_DEBIAN_PACKAGE_ARCHITECTURE)
  set(ENV{DEB_HOST_ARCH} "${CPACK_DEBIAN_PACKAGE_ARCHITECTURE}")
endif()
