# vantory_format_names(LISTING OUT): the names of the formats in LISTING, what `vantory formats`
# prints (index, name, file types, description and component, a tab between them, a line each),
# in their order.
function(vantory_format_names listing out)
  string(REPLACE ";" "," listing "${listing}")
  string(REPLACE "\n" ";" lines "${listing}")
  set(names)
  foreach(line IN LISTS lines)
    if(NOT line STREQUAL "")
      string(REPLACE "\t" ";" fields "${line}")
      list(GET fields 1 name)
      list(APPEND names "${name}")
    endif()
  endforeach()
  set(${out} "${names}" PARENT_SCOPE)
endfunction()
