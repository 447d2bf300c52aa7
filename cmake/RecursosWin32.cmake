# A resource script in a Windows target. windres reads the files the script names, which CMake
# does not see: they are named here, so that a change to any of them builds the resources again.
function(tildora_recursos_win32 destino script)
  set(r ${PROJECT_SOURCE_DIR}/resources)
  set_source_files_properties(${script} PROPERTIES OBJECT_DEPENDS
    "${r}/tildora.ico;${r}/mano.cur;${r}/titulo.bmp;${r}/tildora.manifest;${PROJECT_SOURCE_DIR}/ui/win32/Recursos.h;${PROJECT_BINARY_DIR}/generado/Version.h")
  target_sources(${destino} PRIVATE ${script})
  target_include_directories(${destino} PRIVATE ${r})
endfunction()
