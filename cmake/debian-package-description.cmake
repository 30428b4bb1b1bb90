# Read by cpack before it makes the packages: their descriptions, with the inputs that
# `vantory --help` names and the formats that `vantory formats` lists, from the built command
# and components (CPACK_VANTORY_COMMAND), so that a new reader or format is named by itself.

include(${CMAKE_CURRENT_LIST_DIR}/format-names.cmake)

unset(ENV{VANTORY_COMPONENT})
unset(ENV{VANTORY_COMPONENTS_ONLY})

execute_process(COMMAND ${CPACK_VANTORY_COMMAND} --help OUTPUT_VARIABLE help RESULT_VARIABLE failed)
string(REGEX REPLACE "[ \n]+" " " help "${help}")
if(failed OR NOT help MATCHES "Inputs: playlists \\(([^)]*)\\)")
  message(FATAL_ERROR "${CPACK_VANTORY_COMMAND} --help names no playlist formats")
endif()
set(playlists "${CMAKE_MATCH_1}")

execute_process(COMMAND ${CPACK_VANTORY_COMMAND} formats OUTPUT_VARIABLE listing RESULT_VARIABLE failed)
if(failed OR listing STREQUAL "")
  message(FATAL_ERROR "${CPACK_VANTORY_COMMAND} formats failed")
endif()
vantory_format_names("${listing}" names)
list(POP_BACK names last)
list(JOIN names ", " formats)
set(formats "${formats} and ${last}")

# A description's lines stay within 79 columns (dpkg indents each by one).
function(wrapped out text)
  string(REPLACE " " ";" words "${text}")
  set(result "")
  set(line "")
  foreach(word IN LISTS words)
    string(LENGTH "${line} ${word}" length)
    if(line STREQUAL "")
      set(line "${word}")
    elseif(length GREATER 78)
      string(APPEND result "${line}\n")
      set(line "${word}")
    else()
      string(APPEND line " ${word}")
    endif()
  endforeach()
  set(${out} "${result}${line}" PARENT_SCOPE)
endfunction()

wrapped(command_text "vantory builds a playlist from its inputs, in order: playlists (${playlists}), \
audio files, whose tags and lengths it reads, folders of them, and a playlist on standard input. It \
writes the playlist through the output formats of the audio player's plug-in components that it \
loads, the way the player does: ${formats}. The package holds the command, the components, a man \
page, bash completion and the stylesheet of the HTML page.")
set(CPACK_DEBIAN_UNSPECIFIED_DESCRIPTION "write playlists as web pages, text files and other playlists
${command_text}")

wrapped(sdk_text "The headers, static libraries and CMake package (find_package(Vantory), target \
vantory::format_sdk) for building a component that adds output formats to the audio player and to \
the vantory command, as the shipped ones (${formats}) are.")
set(CPACK_DEBIAN_SDK_DESCRIPTION "SDK for writing playlist output formats for vantory
${sdk_text}")
