# The Windows build: the programs as Windows shows them (icon, version, no console for the
# window), the folder the setup installs (everything flat beside the programs, as Windows
# programs are laid out), and the NSIS script of the setup. scripts/windows adds the Qt and MinGW
# DLLs and runs makensis.
set(TV_WINDOWS_ICON ${PROJECT_SOURCE_DIR}/packaging/windows/tarnivolator.ico)

function(tv_windows_resources target description)
  set(TV_WINDOWS_DESCRIPTION "${description}")
  set(TV_WINDOWS_FILE "${target}.exe")
  set(rc ${PROJECT_BINARY_DIR}/packaging/${target}.rc)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/tarnivolator.rc.in ${rc} @ONLY)
  target_sources(${target} PRIVATE ${rc})
endfunction()

if(TV_BUILD_GUI)
  set_target_properties(tarnivolator PROPERTIES WIN32_EXECUTABLE ON)
  # Qt's entry point for a windowed program defines a macro the shared precompiled header lacks.
  set_source_files_properties(${PROJECT_SOURCE_DIR}/src/app/main.cpp PROPERTIES
                              SKIP_PRECOMPILE_HEADERS ON)
  tv_windows_resources(tarnivolator "Configure and diagnose the ORVEX FMS interface")
  tv_windows_resources(tarnivolator-cli "Tarnivolator command line")
  install(TARGETS tarnivolator tarnivolator-cli RUNTIME DESTINATION .)
endif()
install(FILES data/fms.dbc README.md DESTINATION .)
install(DIRECTORY docs/ DESTINATION docs OPTIONAL FILES_MATCHING PATTERN "*.png")

set(TV_SETUP_NAME "tarnivolator-${PROJECT_VERSION}-setup.exe")
configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/setup.nsi.in
               ${PROJECT_BINARY_DIR}/packaging/setup.nsi @ONLY)
