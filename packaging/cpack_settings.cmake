# Read by cpack for each package it makes, before it makes it.

# Reproducible packages: every time stamp is SOURCE_DATE_EPOCH (the builder's, or the one the
# build chose; packaging.cmake), and nothing depends on the builder's time zone or locale.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  set(ENV{SOURCE_DATE_EPOCH} "${CPACK_DICE_SOURCE_DATE_EPOCH}")
endif()
set(ENV{TZ} UTC)
set(ENV{LC_ALL} C)

# A Debian package must declare the libraries it needs, which dpkg-shlibdeps works out; without
# it, CPack would quietly make a package that declares none.
if(CPACK_GENERATOR STREQUAL "DEB")
  find_program(DICE_DPKG_SHLIBDEPS dpkg-shlibdeps NO_CMAKE_SYSTEM_PATH)
  if(NOT DICE_DPKG_SHLIBDEPS)
    message(FATAL_ERROR "The Debian package needs dpkg-shlibdeps (package dpkg-dev) to declare "
                        "its dependencies: install it, or make the other packages alone, for "
                        "example: cpack -G TGZ")
  endif()
endif()
