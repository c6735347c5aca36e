# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright (C) 2026-2027 The Olvenir developers
#
# The training run: the instrumented bench leaves one count file beside each object of the
# training build's library; each goes, with its addresses cut to their alignment, to the same
# place under the real build, where the compiler looks for it. Old counts are removed first, so every profile comes from one run.
#   cmake -DTRAINING=DIR -DBUILD=DIR -DPLIES=N -DSTAMP=FILE -P pgo-train.cmake
set(objects CMakeFiles/olvenir_core.dir)
file(GLOB_RECURSE stale ${TRAINING}/${objects}/*.gcda ${BUILD}/${objects}/*.gcda)
if(stale)
  file(REMOVE ${stale})
endif()
execute_process(COMMAND ${TRAINING}/olvenir-bench ${PLIES} RESULT_VARIABLE status OUTPUT_VARIABLE output)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the training run failed (${status}):\n${output}")
endif()
file(GLOB_RECURSE counts RELATIVE ${TRAINING}/${objects} ${TRAINING}/${objects}/*.gcda)
if(NOT counts)
  message(FATAL_ERROR "the training run left no counts under ${TRAINING}/${objects}")
endif()
# The addresses among the counts differ from run to run; only their alignment is kept.
execute_process(COMMAND ${TRAINING}/olvenir-pgo-profile ${counts}
                WORKING_DIRECTORY ${TRAINING}/${objects} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the training run's counts could not be made canonical (${status})")
endif()
foreach(count ${counts})
  get_filename_component(directory ${BUILD}/${objects}/${count} DIRECTORY)
  file(MAKE_DIRECTORY ${directory})
  file(COPY_FILE ${TRAINING}/${objects}/${count} ${BUILD}/${objects}/${count})
endforeach()
file(TOUCH ${STAMP})
