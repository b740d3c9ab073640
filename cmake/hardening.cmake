# The protections that distributions build their programs with, on by default, so that whoever
# builds dice gets them: on ELF platforms (Linux, the BSDs) with g++ or clang, a position-independent
# executable, stack protection and stack clash protection, control-flow protection on x86, fortified
# library calls, format warnings as errors, and full RELRO with immediate binding; on Windows with mingw-w64, address space layout randomisation with high
# entropy and data execution prevention.
#
# A packager's own flags (CMAKE_CXX_FLAGS, the environment's CXXFLAGS and LDFLAGS) come first and
# are kept: where they already choose a stack protector or a fortify level, that choice stands.
# -DDICE_HARDENING=OFF turns all of this off.
option(DICE_HARDENING "Build with the usual hardening flags" ON)

if(DICE_HARDENING AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  if(CMAKE_EXECUTABLE_FORMAT STREQUAL "ELF")
    include(CheckPIESupported)
    check_pie_supported()
    # A static link (as the cross builds make) cannot be position-independent here.
    if(NOT CMAKE_EXE_LINKER_FLAGS MATCHES "(^| )-static( |$)")
      set(CMAKE_POSITION_INDEPENDENT_CODE ON)
    endif()
    add_link_options(LINKER:-z,relro LINKER:-z,now)
  endif()
  if(CMAKE_EXECUTABLE_FORMAT STREQUAL "ELF" OR MINGW)
    add_compile_options(-Wformat -Werror=format-security)
  endif()
  if(CMAKE_EXECUTABLE_FORMAT STREQUAL "ELF")
    if(NOT CMAKE_CXX_FLAGS MATCHES "-f(no-)?stack-protector")
      add_compile_options(-fstack-protector-strong)
    endif()
    # Probes for large stack frames, and (on x86) control-flow protection, where the compiler and
    # processor have them, as newer distributions add them too.
    include(CheckCXXCompilerFlag)
    foreach(flag -fstack-clash-protection -fcf-protection)
      string(MAKE_C_IDENTIFIER "DICE_HAS${flag}" has_flag)
      check_cxx_compiler_flag(${flag} ${has_flag})
      if(${has_flag} AND NOT CMAKE_CXX_FLAGS MATCHES "${flag}")
        add_compile_options(${flag})
      endif()
    endforeach()
    # Fortified calls need optimisation; a Debug build has none.
    if(NOT CMAKE_CXX_FLAGS MATCHES "_FORTIFY_SOURCE")
      add_compile_definitions($<$<NOT:$<CONFIG:Debug>>:_FORTIFY_SOURCE=2>)
    endif()
  endif()
  if(MINGW)
    add_link_options(LINKER:--dynamicbase LINKER:--high-entropy-va LINKER:--nxcompat)
  endif()
endif()
