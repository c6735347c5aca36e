# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright (C) 2026-2027 The Olvenir developers
#
# The engine as WebAssembly (configured through cmake/emscripten.cmake): olvenir.js with its
# .wasm and .worker.js uses threads and needs a cross-origin isolated page (shared memory);
# olvenir-single.js runs anywhere on one thread. Both take their input from the worker's
# messages (src/platform/*_web.cpp) and need no file system: a book is written into the
# module's memory file system by the script that starts it. Only the engine is built here.

# The platform layer: NAME_web.cpp where there is one, NAME_posix.cpp for the rest.
file(GLOB web_platform CONFIGURE_DEPENDS src/platform/*_web.cpp)
file(GLOB posix_platform CONFIGURE_DEPENDS src/platform/*_posix.cpp)
foreach(posix ${posix_platform})
  string(REGEX REPLACE "_posix\\.cpp$" "_web.cpp" web ${posix})
  if(NOT web IN_LIST web_platform)
    list(APPEND web_platform ${posix})
  endif()
endforeach()

# The optimiser of the link step runs under node and needs Debian's acorn.
set_property(GLOBAL PROPERTY RULE_LAUNCH_LINK "${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs")

# The browser gives a page at most 2 GB of WebAssembly memory here; a hash size beyond what is
# left is refused by the engine like any allocation that fails. Search frames hold move lists:
# every thread gets the stack the native helpers get.
set(web_stack 8388608)
set(web_link_common
  -sMODULARIZE=1 -sEXPORT_NAME=OlvenirModule -sENVIRONMENT=web,worker,node
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864 -sMAXIMUM_MEMORY=2147483648
  -sTOTAL_STACK=${web_stack} -sEXIT_RUNTIME=1
  "-sEXPORTED_FUNCTIONS=_main,_malloc,_free,_olvenir_post_line,_olvenir_close_input"
  "-sEXPORTED_RUNTIME_METHODS=FS,allocateUTF8"
  -sFILESYSTEM=1)

# web_engine(TARGET PTHREAD): the library and the program of one variant.
function(web_engine target threaded)
  add_library(${target}_core STATIC ${OLVENIR_SOURCES} ${web_platform})
  target_include_directories(${target}_core PUBLIC src)
  add_executable(${target} src/main.cpp)
  target_link_libraries(${target} PRIVATE ${target}_core)
  set_target_properties(${target} PROPERTIES SUFFIX ".js")
  # Optimised as a whole at the link: about an eighth more nodes per second.
  target_compile_options(${target}_core PUBLIC -flto)
  target_link_options(${target} PRIVATE -flto ${web_link_common})
  if(threaded)
    target_compile_options(${target}_core PUBLIC -pthread)
    target_link_options(${target} PRIVATE -pthread -Wno-pthreads-mem-growth -sPROXY_TO_PTHREAD=1 -sPTHREAD_POOL_SIZE=2
      -sDEFAULT_PTHREAD_STACK_SIZE=${web_stack})
  else()
    # The one thread is given back to the worker while the engine waits and, now and then,
    # while it searches; the calls on the way there are rewritten so that they can pause.
    target_link_options(${target} PRIVATE -sASYNCIFY=1 -sASYNCIFY_STACK_SIZE=1048576)
  endif()
endfunction()

web_engine(olvenir ON)
web_engine(olvenir-single OFF)

# The npm package, laid out in npm/ of the build folder (`npm pack build-web/npm` makes the
# tarball): the scripts of the source's npm/, the package's file with the engine's version,
# and dist/ with both builds. The builds are CommonJS scripts inside a package of modules.
set(npm_stage ${CMAKE_BINARY_DIR}/npm)
configure_file(npm/package.json.in ${npm_stage}/package.json @ONLY)
file(WRITE ${npm_stage}/dist/package.json "{ \"type\": \"commonjs\" }\n")
file(GLOB npm_sources CONFIGURE_DEPENDS npm/*.js npm/*.d.ts npm/README.md npm/bin/*.js)
set(npm_outputs)
foreach(source ${npm_sources} ${CMAKE_SOURCE_DIR}/COPYING)
  file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR}/npm ${source})
  if(relative MATCHES "^\\.\\./")
    get_filename_component(relative ${source} NAME)
  endif()
  if(relative STREQUAL "worker.js")
    set(relative dist/worker.js)  # beside the builds it loads
  endif()
  add_custom_command(OUTPUT ${npm_stage}/${relative}
    COMMAND ${CMAKE_COMMAND} -E copy ${source} ${npm_stage}/${relative} DEPENDS ${source})
  list(APPEND npm_outputs ${npm_stage}/${relative})
endforeach()
set(build_files olvenir.js olvenir.wasm olvenir.worker.js olvenir-single.js olvenir-single.wasm)
foreach(file ${build_files})
  add_custom_command(OUTPUT ${npm_stage}/dist/${file}
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_BINARY_DIR}/${file} ${npm_stage}/dist/${file}
    DEPENDS olvenir olvenir-single)
  list(APPEND npm_outputs ${npm_stage}/dist/${file})
endforeach()
add_custom_target(npm-package ALL DEPENDS ${npm_outputs})
