# The command reads a small music library (make_library.py: an XSPF playlist, a folder with
# non-ASCII names holding a tagged FLAC and MP3, a CUE sheet) and must write the golden files
# of tests/windows/golden byte for byte. The same runs on Linux and under wine, against the same
# golden files: so the Windows command reads as the Linux one does.
# Then it converts the library to M3U8, PLS and XSPF and reads each back, and checks what is
# said of files it cannot read.
# Arguments: COMMAND (vantory or vantory.exe), RUN (the emulator, a list; empty on Linux),
# WINDOWS (ON under wine: inputs are named by Windows paths), PYTHON, MAKE_LIBRARY, GOLDEN,
# WORK (a scratch folder).
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/out")
execute_process(COMMAND ${PYTHON} ${MAKE_LIBRARY} "${WORK}/library" RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${MAKE_LIBRARY} failed (are sox and metaflac installed?)")
endif()

# The path of a file of the library as the command is given it: under wine the drive Z: that
# shows the Linux file system, with backslashes.
function(input_path relative out)
  set(path "${WORK}/library/${relative}")
  if(WINDOWS)
    string(REPLACE "/" "\\" path "Z:${path}")
  endif()
  set(${out} "${path}" PARENT_SCOPE)
endfunction()
input_path(list.xspf xspf)
input_path(music folder)
# A rooted path without a drive is a path on the current drive, and an input, on every system.
set(cue "${WORK}/library/album.cue")

# run(INPUT ARGUMENTS...): runs the command in ${WORK}/out with INPUT as standard input; sets
# `status` and `err`. Standard output goes to stdout.bin.
function(run input)
  execute_process(COMMAND ${RUN} ${COMMAND} ${ARGN}
                  WORKING_DIRECTORY "${WORK}/out"
                  INPUT_FILE "${input}" OUTPUT_FILE "${WORK}/stdout.bin" ERROR_FILE "${WORK}/stderr.txt"
                  RESULT_VARIABLE result)
  file(READ "${WORK}/stderr.txt" text)
  set(status "${result}" PARENT_SCOPE)
  set(err "${text}" PARENT_SCOPE)
endfunction()

# expect_golden(GOLDEN WRITTEN INPUT ARGUMENTS...): the run succeeds without a word and WRITTEN
# (in ${WORK}) holds the bytes of GOLDEN.
function(expect_golden golden written input)
  run("${input}" ${ARGN})
  list(JOIN ARGN " " arguments)
  if(NOT status EQUAL 0 OR NOT err STREQUAL "")
    message(SEND_ERROR "vantory ${arguments}\n  exit status ${status}, standard error:\n${err}")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${GOLDEN}/${golden}" "${WORK}/${written}"
                  RESULT_VARIABLE differ OUTPUT_QUIET ERROR_QUIET)
  if(differ)
    message(SEND_ERROR "vantory ${arguments}\n  wrote ${WORK}/${written}, which differs from ${GOLDEN}/${golden}")
  endif()
endfunction()

foreach(format "Plain Text|txt" "HTML|html" "Markdown Table|md" "HTML5 Page|page.html")
  string(REPLACE "|" ";" format "${format}")
  list(GET format 0 name)
  list(GET format 1 extension)
  expect_golden(library.${extension} out/library.${extension} /dev/null
                export --format "${name}" -o "library.${extension}" "${xspf}" "${folder}" "${cue}")
endforeach()

# Paths on standard input, one a line, read as a playlist: the audio files with their tags.
input_path("music/Ærø 東京/01 first.flac" first)
input_path("music/Ærø 東京/02 second.mp3" second)
file(WRITE "${WORK}/paths.m3u" "${first}\n${second}\n")
expect_golden(library-paths.txt stdout.bin "${WORK}/paths.m3u" export --format "Plain Text" -o - -)

# Converted playlists name the files as the system's players do, and read back to the same
# entries. CUE tracks are left out: no playlist line holds a part of a file.
if(WINDOWS)
  set(uri_root "file:///Z:")
else()
  set(uri_root "file://")
endif()
input_path("music/Ærø 東京/01 first.flac" first_line)
set(first_uri "${uri_root}${WORK}/library/music/%C3%86r%C3%B8%20%E6%9D%B1%E4%BA%AC/01%20first.flac")
run(/dev/null export --format "Plain Text" -o direct.txt "${xspf}" "${folder}")
foreach(format "M3U8|m3u8|${first_line}" "PLS|pls|File1=${first_line}" "XSPF|xspf|<location>${first_uri}</location>")
  string(REPLACE "|" ";" format "${format}")
  list(GET format 0 name)
  list(GET format 1 extension)
  list(GET format 2 expected)
  run(/dev/null export --format "${name}" -o "converted.${extension}" "${xspf}" "${folder}")
  file(READ "${WORK}/out/converted.${extension}" written)
  string(FIND "${written}" "${expected}\n" at)
  if(NOT status EQUAL 0 OR at LESS 0)
    message(SEND_ERROR "vantory export --format ${name}: exit status ${status}, standard error:\n${err}\n"
                       "  converted.${extension} does not hold the line \"${expected}\":\n${written}")
  endif()
  run(/dev/null export --format "Plain Text" -o "read-back.${extension}.txt" "converted.${extension}")
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${WORK}/out/direct.txt" "${WORK}/out/read-back.${extension}.txt"
                  RESULT_VARIABLE differ OUTPUT_QUIET ERROR_QUIET)
  if(NOT status EQUAL 0 OR differ)
    message(SEND_ERROR "converted.${extension} read back (exit status ${status}) lists other entries than its "
                       "inputs: compare ${WORK}/out/direct.txt and read-back.${extension}.txt\n${err}")
  endif()
endforeach()

# Written beside the files, the locations are relative, with the system's separator.
run(/dev/null export --format M3U8 -o "${WORK}/library/beside.m3u8" "${folder}")
file(READ "${WORK}/library/beside.m3u8" written)
if(WINDOWS)
  set(expected "music\\Ærø 東京\\01 first.flac\n")
else()
  set(expected "music/Ærø 東京/01 first.flac\n")
endif()
string(FIND "${written}" "\n${expected}" at)
if(NOT status EQUAL 0 OR at LESS 0)
  message(SEND_ERROR "beside.m3u8 (exit status ${status}) does not hold the line ${expected}${written}\n${err}")
endif()
run(/dev/null export --format "Plain Text" -o beside.txt "${WORK}/library/beside.m3u8")
run(/dev/null export --format "Plain Text" -o folder.txt "${folder}")
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${WORK}/out/folder.txt" "${WORK}/out/beside.txt"
                RESULT_VARIABLE differ OUTPUT_QUIET ERROR_QUIET)
if(differ)
  message(SEND_ERROR "beside.m3u8 read back lists other entries than the folder it was made from")
endif()

# A rooted path without a drive names a file on the current drive: the CUE sheet gets the drive
# letter too (M3U8 names a sheet's tracks by the sheet, once).
input_path(album.cue sheet_line)
run(/dev/null export --format M3U8 -o cue.m3u8 "${cue}")
file(READ "${WORK}/out/cue.m3u8" written)
string(FIND "${written}" "\n${sheet_line}\n" at)
if(NOT status EQUAL 0 OR at LESS 0)
  message(SEND_ERROR "cue.m3u8 (exit status ${status}) does not name ${sheet_line}:\n${written}\n${err}")
endif()

# What cannot be read is said in the same words on both systems (Windows ends the lines with
# CR LF), and the run still writes what it could.
file(MAKE_DIRECTORY "${WORK}/out/lib")
file(WRITE "${WORK}/out/lib/broken.mp3" "This is text, not MPEG audio.\n")
file(WRITE "${WORK}/out/list.m3u8" "#EXTM3U\nlib/missing.flac\nlib/broken.mp3\n")
run(/dev/null export --format "Plain Text" -o - list.m3u8 lib)
string(REPLACE "\r\n" "\n" said "${err}")
set(expected "vantory: list.m3u8:2: \"lib/missing.flac\" not found; kept with the playlist's text
vantory: list.m3u8:3: tags of \"lib/broken.mp3\" not read: corrupt audio file (no sample rate)
vantory: lib/broken.mp3: skipped: corrupt audio file (no sample rate)
vantory: lib: the folder gave no entry: it holds no audio file that could be read
")
file(READ "${WORK}/stdout.bin" listing)
if(NOT status EQUAL 0 OR NOT said STREQUAL expected OR NOT listing MATCHES "^missing *\n")
  message(SEND_ERROR "vantory export list.m3u8 lib: exit status ${status}, standard error:\n${said}\n"
                     "expected:\n${expected}standard output:\n${listing}")
endif()
