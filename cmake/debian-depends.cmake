# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright (C) 2026-2027 The Olvenir developers
#
# Run by cpack for a cross-built Debian package: the Depends field from dpkg-shlibdeps, which
# finds the program's libraries among the cross compiler's (Debian's own libraries of that
# architecture, packaged for cross building) and names them as that architecture's packages.
#   set OLVENIR_DEB_PROGRAM, OLVENIR_DEB_ARCHITECTURE, OLVENIR_DEB_LIBRARIES,
#   OLVENIR_DPKG_SHLIBDEPS, then include() this
get_filename_component(work ${OLVENIR_DEB_PROGRAM} DIRECTORY)
set(work ${work}/debian-depends)
file(REMOVE_RECURSE ${work})
file(MAKE_DIRECTORY ${work}/debian)
file(TOUCH ${work}/debian/control)
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env DEB_HOST_ARCH=${OLVENIR_DEB_ARCHITECTURE}
          ${OLVENIR_DPKG_SHLIBDEPS} -O -l${OLVENIR_DEB_LIBRARIES} -e${OLVENIR_DEB_PROGRAM}
  WORKING_DIRECTORY ${work} OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE status
  OUTPUT_STRIP_TRAILING_WHITESPACE)
file(REMOVE_RECURSE ${work})
if(NOT status EQUAL 0 OR NOT output MATCHES "^shlibs:Depends=")
  message(FATAL_ERROR "dpkg-shlibdeps found no dependencies for ${OLVENIR_DEB_PROGRAM}:\n${errors}")
endif()
string(REGEX REPLACE "^shlibs:Depends=" "" depends "${output}")
string(REPLACE ":${OLVENIR_DEB_ARCHITECTURE}" "" depends "${depends}")
string(REPLACE "-${OLVENIR_DEB_ARCHITECTURE}-cross" "" depends "${depends}")
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${depends}")
