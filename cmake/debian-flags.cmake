# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright (C) 2026-2027 The Olvenir developers
#
# Debian's build flags for the target's architecture, with all hardening on: stack protector,
# fortified functions, format checks, read-only relocations bound at start-up. The engine's
# own optimisation stays (-g and -O2 are left out: the package is stripped, and -O3 follows),
# and Debian's path mapping is replaced by one of the source and build folders, so that the
# same sources give the same program in any folder.
find_program(OLVENIR_DPKG_BUILDFLAGS dpkg-buildflags)
if(NOT OLVENIR_DPKG_BUILDFLAGS)
  message(FATAL_ERROR "OLVENIR_DEBIAN_BUILD_FLAGS needs dpkg-buildflags (Debian: dpkg-dev)")
endif()
set(debian_host_arch)
if(CMAKE_CROSSCOMPILING AND CMAKE_SYSTEM_PROCESSOR MATCHES "^(aarch64|arm64)$")
  set(debian_host_arch DEB_HOST_ARCH=arm64)
endif()

# debian_flags(VARIABLE KIND): the flags of KIND (CXXFLAGS, CPPFLAGS, LDFLAGS) as a list.
function(debian_flags variable kind)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all ${debian_host_arch}
            ${OLVENIR_DPKG_BUILDFLAGS} --get ${kind}
    OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "dpkg-buildflags --get ${kind} failed")
  endif()
  separate_arguments(flags UNIX_COMMAND "${flags}")
  list(FILTER flags EXCLUDE REGEX "^(-g|-O[0-9s]?|-ffile-prefix-map=.*|-fdebug-prefix-map=.*)$")
  set(${variable} ${flags} PARENT_SCOPE)
endfunction()

debian_flags(debian_cxxflags CXXFLAGS)
debian_flags(debian_cppflags CPPFLAGS)
debian_flags(debian_ldflags LDFLAGS)
list(APPEND debian_cxxflags ${debian_cppflags}
     -ffile-prefix-map=${CMAKE_SOURCE_DIR}=. -ffile-prefix-map=${CMAKE_BINARY_DIR}=.)
list(JOIN debian_cxxflags " " debian_cxxflags)
list(JOIN debian_ldflags " " debian_ldflags)
string(APPEND CMAKE_CXX_FLAGS " ${debian_cxxflags}")
string(APPEND CMAKE_EXE_LINKER_FLAGS " ${debian_ldflags}")
message(STATUS "Debian's build flags: ${debian_cxxflags} / ${debian_ldflags}")
