# GoogleTest for the WebAssembly build (cmake/wasm32-wasi.cmake), where no package of it is found:
# built here from Debian's sources (package googletest), without exceptions, as the C++ library
# there is, threads or the capture of standard output. Defines GTest::gtest and GTest::gtest_main as find_package(GTest) does, and sets
# GTest_FOUND, where the sources are installed. Built only for the tests that link them.
set(dice_googletest /usr/src/googletest/googletest)
if(EXISTS ${dice_googletest}/src/gtest-all.cc)
  add_library(dice_gtest STATIC EXCLUDE_FROM_ALL ${dice_googletest}/src/gtest-all.cc)
  target_include_directories(dice_gtest SYSTEM PUBLIC ${dice_googletest}/include)
  target_include_directories(dice_gtest PRIVATE ${dice_googletest})
  # No threads, and no capture of the standard streams (WASI has no dup).
  target_compile_definitions(dice_gtest PUBLIC GTEST_HAS_PTHREAD=0 GTEST_HAS_STREAM_REDIRECTION=0)
  add_library(dice_gtest_main STATIC EXCLUDE_FROM_ALL ${dice_googletest}/src/gtest_main.cc)
  target_link_libraries(dice_gtest_main PUBLIC dice_gtest)
  # Its own code is not held to this project's warnings.
  target_compile_options(dice_gtest PRIVATE -fno-exceptions -w)
  target_compile_options(dice_gtest_main PRIVATE -fno-exceptions -w)
  add_library(GTest::gtest ALIAS dice_gtest)
  add_library(GTest::gtest_main ALIAS dice_gtest_main)
  set(GTest_FOUND TRUE)
endif()
