# Makes the two packages with cpack (vantory and vantory-dev), checks their file lists against
# what `cmake --install` installs and against the files each must hold, their descriptions and
# changelog, unpacks vantory with dpkg -x and runs the command from there. The packages stay
# in WORK/cpack for lintian.
# Arguments: BUILD (the build folder), WORK (a scratch folder), VERSION, ARCHITECTURE (dpkg's),
# CHANGELOG (cmake/debian/changelog), EXAMPLES, GOLDEN, READELF and RUN_PATHS_CHECK
# (tests/hardening/run_paths_check.cmake).
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/format-names.cmake)

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE failed OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(failed)
    list(JOIN ARGN " " command)
    message(FATAL_ERROR "${command} failed (${failed}):\n${out}\n${err}")
  endif()
  set(out "${out}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
run(cpack -G DEB -B "${WORK}/cpack" --config "${BUILD}/CPackConfig.cmake")
file(GLOB packages "${WORK}/cpack/*.deb")
set(runtime_package "${WORK}/cpack/vantory_${VERSION}_${ARCHITECTURE}.deb")
set(sdk_package "${WORK}/cpack/vantory-dev_${VERSION}_${ARCHITECTURE}.deb")
list(SORT packages)
if(NOT packages STREQUAL "${sdk_package};${runtime_package}")
  message(FATAL_ERROR "cpack made ${packages}, not ${runtime_package} and ${sdk_package}")
endif()

# The files of a package, as ./usr/... paths, into `variable`.
function(package_files variable package)
  run(dpkg-deb -c ${package})
  string(REGEX MATCHALL "\\./usr/[^\n]*[^/\n]\n" listed "${out}")
  set(files)
  foreach(line ${listed})
    string(REGEX REPLACE " -> .*" "" line "${line}")
    string(STRIP "${line}" line)
    list(APPEND files "${line}")
  endforeach()
  set(${variable} "${files}" PARENT_SCOPE)
endfunction()
package_files(runtime_files ${runtime_package})
package_files(sdk_files ${sdk_package})

foreach(wanted usr/bin/vantory usr/lib/vantory/libvantory.so usr/lib/vantory/libvantory-extras.so
               usr/lib/vantory/host/libutf8api.so usr/share/man/man1/vantory.1.gz
               usr/share/bash-completion/completions/vantory usr/share/vantory/ambrel.css
               usr/share/doc/vantory/copyright usr/share/doc/vantory/changelog.gz)
  if(NOT "./${wanted}" IN_LIST runtime_files)
    message(SEND_ERROR "the package vantory lacks /${wanted}")
  endif()
endforeach()
foreach(wanted usr/include/vantory/export/output_format.h usr/lib/libvantory_format_sdk.a usr/lib/libvantory_kit.a
               usr/lib/cmake/Vantory/VantoryConfig.cmake usr/share/doc/vantory-dev/copyright
               usr/share/doc/vantory-dev/changelog.gz)
  if(NOT "./${wanted}" IN_LIST sdk_files)
    message(SEND_ERROR "the package vantory-dev lacks /${wanted}")
  endif()
endforeach()
# The SDK is in vantory-dev alone.
foreach(file ${runtime_files})
  if(file MATCHES "^\\./usr/(include/|lib/cmake/|lib/.*\\.a$)")
    message(SEND_ERROR "the package vantory holds the SDK's ${file}")
  endif()
endforeach()
set(files ${runtime_files} ${sdk_files})

# The changelog's latest entry is this version.
file(STRINGS "${CHANGELOG}" top LIMIT_COUNT 1)
if(NOT top MATCHES "^vantory \\(${VERSION}\\) ")
  message(SEND_ERROR "${CHANGELOG} begins with \"${top}\", not an entry for vantory ${VERSION}")
endif()

# The descriptions name every input kind and every format the built components register.
run(${BUILD}/bin/vantory formats)
vantory_format_names("${out}" format_names)
foreach(package ${runtime_package} ${sdk_package})
  run(dpkg-deb -f ${package} Description)
  string(REGEX REPLACE "[ \n]+" " " description "${out}")
  set(named ${format_names})
  if(package STREQUAL runtime_package)
    list(APPEND named M3U M3U8 PLS XSPF CUE "audio files" folders "standard input")
  endif()
  foreach(name IN LISTS named)
    string(FIND "${description}" "${name}" found)
    if(found EQUAL -1)
      message(SEND_ERROR "the description of ${package} does not name ${name}:\n${out}")
    endif()
  endforeach()
endforeach()

# Everything an install puts in place (the SDK among it) is in the package, and nothing else.
run(${CMAKE_COMMAND} --install "${BUILD}" --prefix "${WORK}/installed")
file(GLOB_RECURSE installed LIST_DIRECTORIES false RELATIVE "${WORK}/installed" "${WORK}/installed/*")
set(expected)
foreach(file ${installed})
  list(APPEND expected "./usr/${file}")
endforeach()
list(SORT expected)
list(SORT files)
if(NOT expected STREQUAL files)
  list(JOIN expected "\n  " expected_text)
  list(JOIN files "\n  " files_text)
  message(SEND_ERROR "the packages hold\n  ${files_text}\nbut an install puts in place\n  ${expected_text}")
endif()

# The command runs from the unpacked tree and finds its component and stylesheet there.
run(dpkg -x ${runtime_package} "${WORK}/root")
# No installed program or library has an empty or relative run path entry.
run(${CMAKE_COMMAND} -DFOLDERS=${WORK}/root/usr -DREADELF=${READELF} -P ${RUN_PATHS_CHECK})
set(command "${WORK}/root/usr/bin/vantory")
run(${command} --version)
run(${command} formats)
if(NOT out MATCHES "\tHTML\t")
  message(SEND_ERROR "the installed vantory lists no HTML format:\n${out}")
endif()
file(MAKE_DIRECTORY "${WORK}/page")
run(${command} export --stylesheet -o "${WORK}/page/playlist.html" "${EXAMPLES}/playlist.m3u8")
file(READ "${WORK}/page/playlist.html" page)
file(READ "${GOLDEN}/examples.html" golden)
if(NOT page STREQUAL golden)
  message(SEND_ERROR "the installed vantory wrote another page than ${GOLDEN}/examples.html")
endif()
if(NOT EXISTS "${WORK}/page/ambrel.css")
  message(SEND_ERROR "--stylesheet copied no ambrel.css from the installed share/vantory")
endif()
