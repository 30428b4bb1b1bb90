# Installs the SDK of the build BUILD (configuration CONFIG) into WORK/prefix, builds the
# example format EXAMPLE in WORK/build against it alone, then has COMMAND export PLAYLIST with
# the module made and compares the file with GOLDEN. WORK is emptied first.
# Also: GENERATOR, CXX_COMPILER, CXX_FLAGS and SHARED_LINKER_FLAGS of the build, so that the
# module is compiled as the libraries it links (sanitizer runs included).
function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE failed OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(failed)
    string(REPLACE ";" " " shown "${ARGN}")
    message(FATAL_ERROR "failed (${failed}): ${shown}\n${out}\n${err}")
  endif()
endfunction()

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
set(prefix "${WORK}/prefix")
set(config)
if(CONFIG)
  set(config --config "${CONFIG}")
endif()

run(${CMAKE_COMMAND} --install "${BUILD}" ${config} --prefix "${prefix}" --component sdk)
foreach(installed lib/cmake/Vantory/VantoryConfig.cmake include/vantory/export/output_format.h)
  if(NOT EXISTS "${prefix}/${installed}")
    message(FATAL_ERROR "the SDK install lacks ${installed}")
  endif()
endforeach()

# Nothing of the source tree or the build is visible to the example but the installed prefix.
run(${CMAKE_COMMAND} -S "${EXAMPLE}" -B "${WORK}/build" -G "${GENERATOR}"
    "-DCMAKE_PREFIX_PATH=${prefix}" "-DCMAKE_BUILD_TYPE=${CONFIG}" "-DCMAKE_CXX_COMPILER=${CXX_COMPILER}"
    "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}" "-DCMAKE_SHARED_LINKER_FLAGS=${SHARED_LINKER_FLAGS}")
run(${CMAKE_COMMAND} --build "${WORK}/build" ${config})
file(GLOB_RECURSE module "${WORK}/build/*vantory-markdown*.so")
list(LENGTH module found)
if(NOT found EQUAL 1)
  message(FATAL_ERROR "expected one Markdown module in ${WORK}/build, found: ${module}")
endif()

run("${COMMAND}" export --plugin "${module}" --format markdown -o "${WORK}/list.md" "${PLAYLIST}")
file(READ "${WORK}/list.md" written)
file(READ "${GOLDEN}" expected)
if(NOT written STREQUAL expected)
  message(FATAL_ERROR "the out-of-tree module wrote\n${written}\ninstead of ${GOLDEN}:\n${expected}")
endif()
