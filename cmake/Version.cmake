# The version every part shows, from the project's own: "1.0" for the programs, the packages and
# the installer, "1.00" and 1,0,0,0 in the Windows version resource. With the homepage (the
# project's) and the author's address, where faults are reported, generated into Version.h,
# which every target may include.
set(TILDORA_PAGINA ${PROJECT_HOMEPAGE_URL})
set(TILDORA_CORREO quelmar@tildora.example)
set(TILDORA_VERSION ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR})
if(PROJECT_VERSION_MINOR LESS 10)
  set(TILDORA_VERSION_RECURSO ${PROJECT_VERSION_MAJOR}.0${PROJECT_VERSION_MINOR})
else()
  set(TILDORA_VERSION_RECURSO ${TILDORA_VERSION})
endif()
# While a Tildora program runs on Windows, an object of this name exists, in the namespace of
# every session ("Global\"): the installer and the uninstaller wait for it to go, since the files
# of a running program cannot be replaced.
set(TILDORA_EN_MARCHA Tildora.EnMarcha)
configure_file(${CMAKE_CURRENT_LIST_DIR}/Version.h.in ${PROJECT_BINARY_DIR}/generado/Version.h @ONLY)
include_directories(${PROJECT_BINARY_DIR}/generado)
