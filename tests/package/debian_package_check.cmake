# Makes the .deb with cpack, checks its file list against what `cmake --install` installs and
# against the files it must hold, unpacks it with dpkg -x and runs the command from there.
# Arguments: BUILD (the build folder), WORK (a scratch folder), EXAMPLES, GOLDEN, READELF and
# RUN_PATHS_CHECK (tests/hardening/run_paths_check.cmake).
cmake_minimum_required(VERSION 3.25)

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
list(LENGTH packages count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "cpack made ${count} packages: ${packages}")
endif()

# The files of the package, as ./usr/... paths.
run(dpkg-deb -c ${packages})
string(REGEX MATCHALL "\\./usr/[^\n]*[^/\n]\n" listed "${out}")
set(files)
foreach(line ${listed})
  string(REGEX REPLACE " -> .*" "" line "${line}")
  string(STRIP "${line}" line)
  list(APPEND files "${line}")
endforeach()

foreach(wanted usr/bin/vantory usr/lib/vantory/libvantory.so usr/lib/vantory/libvantory-extras.so usr/lib/libutf8api.so
               usr/share/man/man1/vantory.1 usr/share/bash-completion/completions/vantory
               usr/share/vantory/ambrel.css)
  if(NOT "./${wanted}" IN_LIST files)
    message(SEND_ERROR "the package lacks /${wanted}")
  endif()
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
  message(SEND_ERROR "the package holds\n  ${files_text}\nbut an install puts in place\n  ${expected_text}")
endif()

# The command runs from the unpacked tree and finds its component and stylesheet there.
run(dpkg -x ${packages} "${WORK}/root")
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
