# Makes the man page: the scdoc source with the title-formatting reference put in at its
# marker, converted by scdoc.
# Arguments: REFERENCE (the program that prints the reference), SOURCE, SCDOC, OUTPUT.
cmake_minimum_required(VERSION 3.25)
execute_process(COMMAND ${REFERENCE} OUTPUT_VARIABLE reference RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${REFERENCE} failed")
endif()
file(READ ${SOURCE} source)
string(REPLACE "@TITLE_FORMAT_REFERENCE@" "${reference}" source "${source}")
file(WRITE ${OUTPUT}.scd "${source}")
execute_process(COMMAND ${SCDOC} INPUT_FILE ${OUTPUT}.scd OUTPUT_FILE ${OUTPUT} RESULT_VARIABLE failed)
if(failed)
  file(REMOVE ${OUTPUT})
  message(FATAL_ERROR "scdoc could not convert ${OUTPUT}.scd")
endif()
