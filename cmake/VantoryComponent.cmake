# vantory_component_library(TARGET [IN_COMPONENTS_FOLDER]): makes the shared library TARGET a
# component module: it exports its entry and nothing else (hidden visibility, a version script
# on ELF, dllexport on Windows) and leaves no undefined symbol to the loader (-z defs, unless
# VANTORY_NO_UNDEFINED is set and false). With IN_COMPONENTS_FOLDER it is built into the build
# tree's components folder and installed into the prefix's, where the player loads every
# library; without, it stays where it is built, to be loaded by path (`vantory --plugin`).
#
# Part of the SDK: find_package(Vantory) brings it, and the Vantory tree uses the same file.
include_guard(GLOBAL)
include(GNUInstallDirs)
if(NOT DEFINED VANTORY_COMPONENTS_DIR)
  set(VANTORY_COMPONENTS_DIR ${CMAKE_INSTALL_LIBDIR}/vantory)
endif()

function(vantory_component_library target)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "IN_COMPONENTS_FOLDER" "" "")
  set_target_properties(${target} PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  if(WIN32)
    set_target_properties(${target} PROPERTIES PREFIX "" IMPORT_PREFIX "")
  else()
    set(export_map ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/component_exports.map)
    target_link_options(${target} PRIVATE -Wl,--version-script=${export_map})
    if(NOT DEFINED VANTORY_NO_UNDEFINED OR VANTORY_NO_UNDEFINED)
      target_link_options(${target} PRIVATE -Wl,-z,defs)
    endif()
    # Installed, the host's libraries (utf8api) are in host/ beside it.
    set_target_properties(${target} PROPERTIES LINK_DEPENDS ${export_map} INSTALL_RPATH "$ORIGIN/host")
  endif()
  if(ARG_IN_COMPONENTS_FOLDER)
    set_target_properties(${target} PROPERTIES
      LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/${VANTORY_COMPONENTS_DIR}
      RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/${VANTORY_COMPONENTS_DIR})
    install(TARGETS ${target} LIBRARY DESTINATION ${VANTORY_COMPONENTS_DIR}
            RUNTIME DESTINATION ${VANTORY_COMPONENTS_DIR})
  endif()
endfunction()
