# Installs the SDK of the build BUILD (configuration CONFIG) into WORK/prefix, compiles each
# installed header on its own against it (WORK/headers), builds the example format EXAMPLE in
# WORK/build against it alone, then has COMMAND export PLAYLIST with the module made and
# compares the file with GOLDEN. WORK is emptied first.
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
foreach(installed lib/cmake/Vantory/VantoryConfig.cmake lib/cmake/Vantory/VantoryComponent.cmake
                  include/vantory/export/output_format.h)
  if(NOT EXISTS "${prefix}/${installed}")
    message(FATAL_ERROR "the SDK install lacks ${installed}")
  endif()
endforeach()

# Each installed header, included as a format author includes it, compiles on its own with
# nothing but the prefix: a header that reached another by a path of the source tree fails.
file(GLOB_RECURSE headers RELATIVE "${prefix}/include" "${prefix}/include/vantory/*.h")
set(sources)
foreach(header IN LISTS headers)
  string(MAKE_C_IDENTIFIER "${header}" stem)
  file(WRITE "${WORK}/headers/${stem}.cpp" "#include <${header}>\n")
  list(APPEND sources "${stem}.cpp")
endforeach()
file(WRITE "${WORK}/headers/CMakeLists.txt" "cmake_minimum_required(VERSION 3.25)
project(vantory_installed_headers LANGUAGES CXX)
find_package(Vantory REQUIRED)
add_library(installed_headers OBJECT ${sources})
target_link_libraries(installed_headers PRIVATE vantory::format_sdk)
")
run(${CMAKE_COMMAND} -S "${WORK}/headers" -B "${WORK}/headers/build" -G "${GENERATOR}"
    "-DCMAKE_PREFIX_PATH=${prefix}" "-DCMAKE_CXX_COMPILER=${CXX_COMPILER}" "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}")
run(${CMAKE_COMMAND} --build "${WORK}/headers/build")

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
