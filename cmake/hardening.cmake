# The protections that distributions build their programs with, on by default, so that whoever
# builds dice gets them: on ELF platforms (Linux, the BSDs) with g++ or clang, a
# position-independent executable, stack protection and stack clash protection, control-flow
# protection on x86, fortified library calls, format warnings as errors, and full RELRO with
# immediate binding; on Windows with mingw-w64, address space layout randomisation with high
# entropy and data execution prevention.
#
# A packager's own flags (CMAKE_CXX_FLAGS and CMAKE_EXE_LINKER_FLAGS, which the environment's
# CXXFLAGS and LDFLAGS set, and those of the build type) decide: each protection whose flag they
# name in any spelling, asked for or turned off (-fno-stack-protector, -U_FORTIFY_SOURCE, -no-pie
# or Debian's no-pie specs files, -Wl,-z,lazy, ...), is left to them. A protection that their
# flags leave out gets the default here. -DDICE_HARDENING=OFF turns all of this off, leaving every
# protection to the packager's flags and the compiler's defaults.
option(DICE_HARDENING "Build with the usual hardening flags" ON)

string(TOUPPER "${CMAKE_BUILD_TYPE}" dice_build_type)
set(dice_packager_compile_flags "${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${dice_build_type}}")
set(dice_packager_link_flags
    "${CMAKE_EXE_LINKER_FLAGS} ${CMAKE_EXE_LINKER_FLAGS_${dice_build_type}}")

# Sets `result` to whether the packager's compile or link flags match `pattern`.
function(dice_packager_chose result pattern)
  if(" ${dice_packager_compile_flags} ${dice_packager_link_flags} " MATCHES "${pattern}")
    set(${result} TRUE PARENT_SCOPE)
  else()
    set(${result} FALSE PARENT_SCOPE)
  endif()
endfunction()

# Sets `result` to the last of the packager's compile and link flags that `pattern` matches whole,
# the one that decides where several do; to "" where none does.
function(dice_packager_last result pattern)
  string(REGEX MATCHALL "[^ \t\n]+" words
         "${dice_packager_compile_flags} ${dice_packager_link_flags}")
  set(last "")
  foreach(word IN LISTS words)
    if(word MATCHES "^(${pattern})$")
      set(last "${word}")
    endif()
  endforeach()
  set(${result} "${last}" PARENT_SCOPE)
endfunction()

if(DICE_HARDENING AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  if(CMAKE_EXECUTABLE_FORMAT STREQUAL "ELF")
    # A static link (as the cross builds make, or DICE_STATIC where the toolchain links no static
    # position-independent program) cannot be position-independent.
    dice_packager_chose(no_pie "[ ,](-static|-no-pie|-nopie|-fno-pie|-fno-PIE|-fno-pic|-fno-PIC)[ ,]")
    # Debian's flags without PIE (dpkg-buildflags, hardening=-pie) name its specs files, which
    # turn PIE off only where no -fPIE or -pie comes with them.
    dice_packager_chose(no_pie_specs " --?specs=([^ ]*/)?no-pie-(compile|link)\\.specs ")
    if(no_pie_specs OR (DICE_STATIC AND NOT DICE_HAS_STATIC_PIE))
      set(no_pie TRUE)
    endif()
    if(NOT no_pie)
      include(CheckPIESupported)
      check_pie_supported()
      set(CMAKE_POSITION_INDEPENDENT_CODE ON)
    endif()
    dice_packager_chose(chose_relro "-z[, ]*(-Wl,)?(no)?relro")
    if(NOT chose_relro)
      add_link_options(LINKER:-z,relro)
    endif()
    dice_packager_chose(chose_binding "-z[, ]*(-Wl,)?(now|lazy)")
    if(NOT chose_binding)
      add_link_options(LINKER:-z,now)
    endif()
  endif()
  if(CMAKE_EXECUTABLE_FORMAT STREQUAL "ELF" OR MINGW)
    # Only the flags that set -Wformat or -Wformat-security decide, not those of the other format
    # warnings (-Wno-format-truncation). A -Wformat here after their -Wformat=2 would lower it to
    # level 1, and -Werror=format-security after their -Wno-format is itself an error.
    dice_packager_last(format "-Wformat|-Wformat=[0-9]+|-Wno-format|-Werror=format")
    if(NOT format)
      add_compile_options(-Wformat)
    endif()
    dice_packager_last(format_security "-W(no-)?(error=)?format-security")
    if(NOT format_security AND NOT format MATCHES "^(-Wno-format|-Wformat=0+)$")
      add_compile_options(-Werror=format-security)
    endif()
  endif()
  if(CMAKE_EXECUTABLE_FORMAT STREQUAL "ELF")
    dice_packager_chose(chose_stack_protector "-f(no-)?stack-protector")
    if(NOT chose_stack_protector)
      add_compile_options(-fstack-protector-strong)
    endif()
    # Probes for large stack frames, and (on x86) control-flow protection, where the compiler and
    # processor have them, as newer distributions add them too.
    include(CheckCXXCompilerFlag)
    foreach(protection stack-clash-protection cf-protection)
      string(MAKE_C_IDENTIFIER "DICE_HAS_${protection}" has_flag)
      check_cxx_compiler_flag(-f${protection} ${has_flag})
      dice_packager_chose(chose "-f(no-)?${protection}")
      if(${has_flag} AND NOT chose)
        add_compile_options(-f${protection})
      endif()
    endforeach()
    # Fortified calls need optimisation; a Debug build has none.
    dice_packager_chose(chose_fortify "_FORTIFY_SOURCE")
    if(NOT chose_fortify)
      add_compile_definitions($<$<NOT:$<CONFIG:Debug>>:_FORTIFY_SOURCE=2>)
    endif()
  endif()
  if(MINGW)
    foreach(protection dynamicbase high-entropy-va nxcompat)
      dice_packager_chose(chose "--(disable-)?${protection}")
      if(NOT chose)
        add_link_options(LINKER:--${protection})
      endif()
    endforeach()
  endif()
endif()
