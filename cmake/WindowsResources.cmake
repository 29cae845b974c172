# The Windows resources of a program: a manifest (run as the user, long paths),
# version information and, when `icon` is given, the icon Explorer and the
# Start menu show.
set(VISAGE_FILE_VERSION "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.0.0")
set(VISAGE_FILE_VERSION_COMMAS "${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},0,0")

function(visage_windows_resources target description icon)
  set(VISAGE_PROGRAM ${target})
  set(VISAGE_DESCRIPTION "${description}")
  set(folder ${CMAKE_CURRENT_BINARY_DIR}/${target}-resources)
  set(VISAGE_MANIFEST ${folder}/${target}.manifest)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/program.manifest.in ${VISAGE_MANIFEST}
                 @ONLY)
  set(VISAGE_ICON_LINE "")
  if(icon)
    set(VISAGE_ICON_LINE "1 ICON \"${icon}\"")
  endif()
  configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/program.rc.in ${folder}/${target}.rc @ONLY)
  target_sources(${target} PRIVATE ${folder}/${target}.rc)
endfunction()
