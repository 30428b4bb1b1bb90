# End-to-end runs of the Windows command under wine. It loads vantory.dll (and the example
# plug-in) with LoadLibraryW and GetProcAddress, reads the examples, and must write every golden
# file of the command's tests byte for byte, at Windows paths too; a path it cannot open gives
# the message with the path as given, and leaves nothing behind.
# Arguments: WINE_RUN (the emulator, a list), COMMAND (vantory.exe), EXAMPLES, GOLDEN (the
# folder of golden files), WORK (a scratch folder), MARKDOWN_PLUGIN (the example plug-in),
# WITH_XSPF and WITH_TAGLIB (the build's options: what it cannot read says so), EXTRAS
# (tests/extras, with the extras' fixture and golden files).
cmake_minimum_required(VERSION 3.25)

# Wine shows the Linux file system as drive Z:.
function(windows_path linux_path out)
  string(REPLACE "/" "\\" path "Z:${linux_path}")
  set(${out} "${path}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/out")
set(ENV{VANTORY_CHECK_REFERENCES} 1)
windows_path("${WORK}/out" out_folder)
windows_path("${EXAMPLES}/playlist.m3u8" playlist)
file(STRINGS "${EXAMPLES}/display-format.txt" display_format LIMIT_COUNT 1)

# vantory(ARGUMENTS...): runs the command in ${WORK}/out with standard input empty; sets
# `status`, and `err` to what it wrote on standard error. Standard output goes to stdout.bin.
function(vantory)
  execute_process(COMMAND ${WINE_RUN} ${COMMAND} ${ARGN}
                  WORKING_DIRECTORY "${WORK}/out"
                  INPUT_FILE /dev/null OUTPUT_FILE "${WORK}/stdout.bin" ERROR_FILE "${WORK}/stderr.txt"
                  RESULT_VARIABLE result)
  file(READ "${WORK}/stderr.txt" text)
  set(status "${result}" PARENT_SCOPE)
  set(err "${text}" PARENT_SCOPE)
endfunction()

# expect_golden(GOLDEN WRITTEN ARGUMENTS...): the run succeeds, says nothing but that the
# example's files are missing, and the file WRITTEN (a Linux path) holds exactly the bytes of
# the golden file.
set(checked_goldens)
function(expect_golden golden written)
  vantory(${ARGN})
  list(JOIN ARGN " " arguments)
  string(REGEX REPLACE "vantory: [^\n]*: \"music/[^\n]*\" not found; kept with the playlist's text\r?\n" "" err "${err}")
  if(NOT status EQUAL 0 OR NOT err STREQUAL "")
    message(SEND_ERROR "vantory ${arguments}\n  exit status ${status}, standard error:\n${err}")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${GOLDEN}/${golden}" "${written}"
                  RESULT_VARIABLE differ OUTPUT_QUIET ERROR_QUIET)
  if(differ)
    message(SEND_ERROR "vantory ${arguments}\n  wrote ${written}, which differs from ${GOLDEN}/${golden}")
  endif()
  file(REMOVE "${written}")
  set(checked_goldens ${checked_goldens} ${golden} PARENT_SCOPE)
endfunction()

# The command's golden files, the playlist named by its Windows path.
expect_golden(examples.html "${WORK}/out/playlist.html" export --format html -o playlist.html "${playlist}")
expect_golden(examples.txt "${WORK}/out/playlist.txt"
              export --format "Plain Text" -o playlist.txt --display-format "${display_format}" "${playlist}")
# Standard output carries the bytes unchanged: no CR added before LF.
expect_golden(examples-display-format.txt "${WORK}/stdout.bin" export --format 0 -o - "${playlist}")
if(MARKDOWN_PLUGIN)
  expect_golden(examples.md "${WORK}/out/list.md"
                export --plugin "${MARKDOWN_PLUGIN}" --format markdown -o list.md "${playlist}")
endif()

# The extras component, loaded from the components folder: each of its formats writes the
# bytes it writes on Linux (the fixture holds URLs only, which no platform changes).
if(EXTRAS)
  windows_path("${EXTRAS}/streams.m3u8" streams)
  foreach(format "M3U8|m3u8" "PLS|pls" "XSPF|xspf" "CSV|csv" "JSON|json" "Markdown Table|md" "HTML5 Page|html")
    string(REPLACE "|" ";" format "${format}")
    list(GET format 0 name)
    list(GET format 1 extension)
    vantory(export --format "${name}" -o "streams.${extension}" "${streams}")
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${EXTRAS}/golden/streams.${extension}"
                            "${WORK}/out/streams.${extension}"
                    RESULT_VARIABLE differ OUTPUT_QUIET ERROR_QUIET)
    if(NOT status EQUAL 0 OR NOT err STREQUAL "" OR differ)
      message(SEND_ERROR "vantory export --format \"${name}\": exit status ${status}, standard error:\n${err}\n"
                         "  and streams.${extension} differs from ${EXTRAS}/golden/streams.${extension}")
    endif()
    file(REMOVE "${WORK}/out/streams.${extension}")
  endforeach()
endif()

file(GLOB goldens RELATIVE "${GOLDEN}" "${GOLDEN}/*")
foreach(golden ${goldens})
  list(FIND checked_goldens ${golden} at)
  if(at LESS 0)
    message(SEND_ERROR "no run here checks the golden file ${golden}")
  endif()
endforeach()

# Windows paths for the file: a drive letter with backslashes and non-ASCII names, forward
# slashes, the extended-length form and a relative path.
set(non_ascii "Ærø 東京")
file(MAKE_DIRECTORY "${WORK}/out/${non_ascii}")
expect_golden(examples.html "${WORK}/out/${non_ascii}/${non_ascii}.html"
              export --format html -o "${out_folder}\\${non_ascii}\\${non_ascii}.html" "${playlist}")
expect_golden(examples.html "${WORK}/out/forward.html"
              export --format html -o "Z:${WORK}/out/forward.html" "${playlist}")
expect_golden(examples.html "${WORK}/out/long.html"
              export --format html -o "\\\\?\\${out_folder}\\long.html" "${playlist}")
expect_golden(examples.html "${WORK}/out/${non_ascii}/relative.html"
              export --format html -o "${non_ascii}\\relative.html" "${playlist}")

# Inputs that a build without pugixml or TagLib cannot read: each is named with the reason,
# and the run fails without writing.
file(WRITE "${WORK}/out/list.xspf" "<playlist/>")
file(MAKE_DIRECTORY "${WORK}/out/music")
set(unreadable)
if(NOT WITH_XSPF)
  list(APPEND unreadable "list.xspf: XSPF playlists cannot be read: this build has no XML support")
endif()
if(NOT WITH_TAGLIB)
  list(APPEND unreadable "music: folders cannot be read: this build reads no audio files")
endif()
foreach(expected ${unreadable})
  string(REGEX REPLACE ":.*" "" input "${expected}")
  vantory(export --format html -o unread.html "${input}")
  string(FIND "${err}" "${expected}" at)
  if(NOT status EQUAL 1 OR at LESS 0 OR EXISTS "${WORK}/out/unread.html")
    message(SEND_ERROR "vantory export ${input}\n  exit status ${status} (expected 1), standard error:\n"
                       "${err}\n  expected it to hold: ${expected}")
  endif()
endforeach()
file(REMOVE_RECURSE "${WORK}/out/list.xspf" "${WORK}/out/music" "${WORK}/out/unread.html")

# Paths that cannot be written: found before anything is read, with the system's reason and
# the path exactly as given, and no file left behind; a folder is a usage error. The playlist
# names only a stream, so that nothing else is said.
file(WRITE "${WORK}/out/kept.html" "earlier export")
file(WRITE "${WORK}/stream.m3u8" "http://radio.example/stream\n")
windows_path("${WORK}/stream.m3u8" stream_playlist)
set(paths "C:\\vantory-missing-folder\\out.html" "\\\\nowhere\\share\\out.html"
          "${out_folder}\\${non_ascii} missing\\out.html" "${out_folder}")
set(statuses 1 1 1 2)
foreach(index RANGE 3)
  list(GET paths ${index} path)
  list(GET statuses ${index} expected_status)
  vantory(export --format html -o "${path}" "${stream_playlist}")
  # Compared as files: file(READ) drops the CR of a CR LF, which standard error must carry.
  if(expected_status EQUAL 2)
    file(WRITE "${WORK}/expected.txt" "vantory: -o \"${path}\" is a folder: name a file in it, e.g. -o ${path}\\playlist.html\r\n")
  else()
    file(WRITE "${WORK}/expected.txt" "vantory: cannot create \"${path}\": No such file or directory; nothing was read or written\r\n")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${WORK}/expected.txt" "${WORK}/stderr.txt"
                  RESULT_VARIABLE differ OUTPUT_QUIET ERROR_QUIET)
  if(NOT status EQUAL expected_status OR differ)
    file(READ "${WORK}/expected.txt" expected)
    message(SEND_ERROR "vantory -o ${path}\n  exit status ${status} (expected ${expected_status}), standard error:\n"
                       "${err}\n  expected (with CR LF):\n${expected}")
  endif()
endforeach()
file(GLOB left RELATIVE "${WORK}/out" "${WORK}/out/*")
# The pages written above got the stylesheet they link beside them.
set(expected_left "${non_ascii}" ambrel.css kept.html)
list(SORT left)
list(SORT expected_left)
file(READ "${WORK}/out/kept.html" kept)
if(NOT left STREQUAL expected_left OR NOT kept STREQUAL "earlier export")
  message(SEND_ERROR "the failed runs left [${left}] in ${WORK}/out, and kept.html holds \"${kept}\"")
endif()
