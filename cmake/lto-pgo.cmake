# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright (C) 2026-2027 The Olvenir developers
#
# Link-time and profile-guided optimisation of the native GCC release build. The library is
# first built with instrumentation in pgo-training/ and the bench runs on that build, on a
# clock that advances by the reading and not by the machine's time; the counts it leaves,
# with the addresses in them cut to their alignment, guide the compilation of the library here, and the programs are optimised
# once more as a whole when they are linked. The library's objects carry their plain code as
# well, so the test programs link without the link-time step. Every other build (debug,
# sanitizers, fuzzing, cross compilation, other compilers) is the plain one.
#
# include() this before the targets, call olvenir_optimize(program...) after them, and
# olvenir_optimize_programs(program...) for programs defined later.
option(OLVENIR_LTO_PGO "Link-time and profile-guided optimisation of a native GCC release build" ON)
set(OLVENIR_PGO_TRAINING_PLIES 7 CACHE STRING "Plies of the bench run that trains the profile")
# Set only for the instrumented build of the training run.
option(OLVENIR_PGO_TRAINING "Internal: the instrumented build of the profile's training run" OFF)
mark_as_advanced(OLVENIR_PGO_TRAINING)

set(OLVENIR_OPTIMIZED OFF)
if(OLVENIR_LTO_PGO AND NOT OLVENIR_PGO_TRAINING)
  if(NOT CMAKE_BUILD_TYPE STREQUAL "Release")
    set(plain_reason "not a release build")
  elseif(OLVENIR_SANITIZE OR OLVENIR_TSAN OR OLVENIR_FUZZ)
    set(plain_reason "sanitizer or fuzz build")
  elseif(CMAKE_CROSSCOMPILING)
    set(plain_reason "cross build")
  elseif(NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    set(plain_reason "the compiler is not GCC")
  else()
    include(CheckIPOSupported)
    check_ipo_supported(RESULT lto_supported OUTPUT lto_output LANGUAGES CXX)
    if(lto_supported AND CMAKE_CXX_COMPILER_AR)
      set(OLVENIR_OPTIMIZED ON)
      # The archive index of objects that hold intermediate code needs the compiler's plugin.
      set(CMAKE_AR ${CMAKE_CXX_COMPILER_AR})
      set(CMAKE_RANLIB ${CMAKE_CXX_COMPILER_RANLIB})
    else()
      set(plain_reason "no link-time optimisation here")
    endif()
  endif()
  if(NOT OLVENIR_OPTIMIZED)
    message(STATUS "LTO and PGO off: ${plain_reason}")
  endif()
endif()

function(olvenir_optimize)
  if(OLVENIR_PGO_TRAINING)
    # The training bench searches with one thread, so the counters need no atomic updates.
    target_compile_options(olvenir_core PRIVATE -fprofile-generate -fprofile-update=single)
    target_link_options(olvenir_core INTERFACE -fprofile-generate)
    # The same counts from every run (cmake/pgo-clock.cpp, cmake/pgo-profile.cpp), so that a
    # release is the same bytes however busy the machine that built it was.
    if(NOT WIN32)
      target_sources(olvenir-bench PRIVATE ${CMAKE_SOURCE_DIR}/cmake/pgo-clock.cpp)
      target_link_options(olvenir-bench PRIVATE -Wl,--wrap=clock_gettime)
    endif()
    add_executable(olvenir-pgo-profile ${CMAKE_SOURCE_DIR}/cmake/pgo-profile.cpp)
    return()
  endif()
  if(NOT OLVENIR_OPTIMIZED)
    return()
  endif()
  set(training ${CMAKE_BINARY_DIR}/pgo-training)
  set(profile ${training}/profile.stamp)
  file(GLOB_RECURSE training_inputs CONFIGURE_DEPENDS
    ${CMAKE_SOURCE_DIR}/src/*.cpp ${CMAKE_SOURCE_DIR}/src/*.h ${CMAKE_SOURCE_DIR}/bench/olvenir-bench.cpp
    ${CMAKE_SOURCE_DIR}/cmake/pgo-*.cpp)
  add_custom_command(OUTPUT ${profile}
    COMMAND ${CMAKE_COMMAND} -S ${CMAKE_SOURCE_DIR} -B ${training} -G ${CMAKE_GENERATOR}
            -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=${CMAKE_CXX_COMPILER} "-DCMAKE_CXX_FLAGS=${CMAKE_CXX_FLAGS}"
            -DOLVENIR_PORTABLE=${OLVENIR_PORTABLE} -DOLVENIR_WERROR=${OLVENIR_WERROR} -DOLVENIR_PGO_TRAINING=ON -DBUILD_TESTING=OFF
    COMMAND ${CMAKE_COMMAND} --build ${training} --target olvenir-bench olvenir-pgo-profile
    COMMAND ${CMAKE_COMMAND} -DTRAINING=${training} -DBUILD=${CMAKE_BINARY_DIR}
            -DPLIES=${OLVENIR_PGO_TRAINING_PLIES} -DSTAMP=${profile} -P ${CMAKE_SOURCE_DIR}/cmake/pgo-train.cmake
    DEPENDS ${training_inputs} ${CMAKE_SOURCE_DIR}/CMakeLists.txt ${CMAKE_SOURCE_DIR}/cmake/lto-pgo.cmake
            ${CMAKE_SOURCE_DIR}/cmake/pgo-train.cmake
    COMMENT "Training the profile: the bench at ${OLVENIR_PGO_TRAINING_PLIES} plies on an instrumented build"
    VERBATIM)
  add_custom_target(olvenir_profile DEPENDS ${profile})
  add_dependencies(olvenir_core olvenir_profile)
  get_target_property(sources olvenir_core SOURCES)
  set_source_files_properties(${sources} TARGET_DIRECTORY olvenir_core PROPERTIES OBJECT_DEPENDS ${profile})
  target_compile_options(olvenir_core PRIVATE -flto=auto -ffat-lto-objects
                         -fprofile-use -fprofile-partial-training -Wno-missing-profile)
  olvenir_optimize_programs(${ARGN})
  message(STATUS "LTO and PGO on: the bench at ${OLVENIR_PGO_TRAINING_PLIES} plies trains the profile")
endfunction()

# Programs that link the library and are optimised with it at link time.
function(olvenir_optimize_programs)
  if(NOT OLVENIR_OPTIMIZED OR OLVENIR_PGO_TRAINING)
    return()
  endif()
  foreach(program ${ARGN})
    target_compile_options(${program} PRIVATE -flto=auto)
    target_link_options(${program} PRIVATE -flto=auto)
  endforeach()
endfunction()
