# Gives an executable the project's version resource. Windows links the
# compiled resource as usual; the POSIX build carries the same bytes (a .res
# file) in an ELF section of its own, which the version reader looks up, so
# both builds report the same version data for their own executable.
find_program(VELMO_WINDRES NAMES x86_64-w64-mingw32-windres windres REQUIRED)

function(velmo_version_resource target description)
  set(VELMO_RC_NAME ${target})
  set(VELMO_RC_DESCRIPTION "${description}")
  set(VELMO_RC_FILENAME ${target}${CMAKE_EXECUTABLE_SUFFIX})
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}_version.rc)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/version.rc.in ${rc} @ONLY)
  if(WIN32)
    set(obj ${CMAKE_CURRENT_BINARY_DIR}/${target}_version.o)
    add_custom_command(OUTPUT ${obj}
      COMMAND ${VELMO_WINDRES} -O coff -c 1252 -i ${rc} -o ${obj}
      DEPENDS ${rc} VERBATIM)
    target_sources(${target} PRIVATE ${obj})
  else()
    set(res ${CMAKE_CURRENT_BINARY_DIR}/${target}_version.res)
    set(asm ${CMAKE_CURRENT_BINARY_DIR}/${target}_version.S)
    add_custom_command(OUTPUT ${res}
      COMMAND ${VELMO_WINDRES} -O res -c 1252 -i ${rc} -o ${res}
      DEPENDS ${rc} VERBATIM)
    file(WRITE ${asm}
      ".section .velmo_version,\"a\"\n.incbin \"${res}\"\n.section .note.GNU-stack,\"\",@progbits\n")
    set_source_files_properties(${asm} PROPERTIES OBJECT_DEPENDS ${res} LANGUAGE ASM)
    target_sources(${target} PRIVATE ${asm})
  endif()
endfunction()

# A small PE library holding nothing but the resources of an .rc file: the
# version reader's test fixtures, made with the same toolchain on both builds.
find_program(VELMO_MINGW_LD NAMES x86_64-w64-mingw32-ld REQUIRED)
function(velmo_pe_fixture out_var rc_file)
  get_filename_component(name ${rc_file} NAME_WE)
  set(obj ${CMAKE_CURRENT_BINARY_DIR}/fixtures/${name}.o)
  set(dll ${CMAKE_CURRENT_BINARY_DIR}/fixtures/${name}.dll)
  add_custom_command(OUTPUT ${dll}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/fixtures
    COMMAND ${VELMO_WINDRES} -c 65001 -O coff -i ${rc_file} -o ${obj}
    COMMAND ${VELMO_MINGW_LD} -shared -e 0 -o ${dll} ${obj}
    DEPENDS ${rc_file} VERBATIM)
  set(${out_var} ${dll} PARENT_SCOPE)
endfunction()
