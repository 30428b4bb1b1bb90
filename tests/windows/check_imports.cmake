# Checks that each of FILES (programs and DLLs of the Windows build) is a 32-bit Windows file
# that imports only Windows' own DLLs and ours: a library found as an import library (zlib1.dll,
# a MinGW runtime) would be missing on a user's machine.
# A Release build ships them without debug sections.
# Arguments: OBJDUMP, FILES (a list), ALLOWED (a list of lower-case DLL names), RELEASE (1 for
# a Release build).
foreach(file ${FILES})
  execute_process(COMMAND ${OBJDUMP} -p ${file} OUTPUT_VARIABLE dump RESULT_VARIABLE failed)
  if(failed OR NOT dump MATCHES "file format pei-i386")
    message(SEND_ERROR "${file} is not a 32-bit (i386) Windows file, or `${OBJDUMP} -p` failed")
    continue()
  endif()
  if(RELEASE)
    execute_process(COMMAND ${OBJDUMP} -h ${file} OUTPUT_VARIABLE sections)
    if(sections MATCHES "[ \t](\\.debug_[a-z_]+)")
      message(SEND_ERROR "${file} is a Release file with debug sections (${CMAKE_MATCH_1}); it must be stripped")
    endif()
  endif()
  string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${dump}")
  if(NOT imports)
    message(SEND_ERROR "found no import table in `${OBJDUMP} -p ${file}`")
  endif()
  foreach(entry ${imports})
    string(REGEX REPLACE "^DLL Name: " "" name "${entry}")
    string(TOLOWER "${name}" name)
    list(FIND ALLOWED ${name} at)
    if(at LESS 0)
      message(SEND_ERROR "${file} imports ${name}; it may import only [${ALLOWED}]")
    endif()
  endforeach()
endforeach()
