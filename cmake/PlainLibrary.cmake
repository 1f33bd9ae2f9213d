# quillor_plain_library(<name> SOURCES ... [LIBS ...])
# A library of plain C exports, lib<name>.so: hidden visibility, and the
# version script <name>.map beside the sources lists the only exports.
function(quillor_plain_library name)
  cmake_parse_arguments(L "" "" "SOURCES;LIBS" ${ARGN})
  set(map ${CMAKE_CURRENT_SOURCE_DIR}/${name}.map)
  add_library(${name} SHARED ${L_SOURCES})
  set_target_properties(${name} PROPERTIES OUTPUT_NAME ${name} AUTOMOC OFF AUTOUIC OFF
    CXX_VISIBILITY_PRESET hidden C_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON
    LINK_DEPENDS ${map})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_options(${name} PRIVATE "LINKER:--version-script=${map}" "LINKER:--exclude-libs,ALL")
  if(NOT QUILLOR_SANITIZE)
    target_link_options(${name} PRIVATE "LINKER:--no-undefined")
  endif()
  target_link_libraries(${name} PRIVATE ${L_LIBS})
endfunction()
