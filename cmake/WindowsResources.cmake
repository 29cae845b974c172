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

# A static Qt finds its translations through a qt.conf beside the program, as
# in the packages: gives the programs built into the current binary folder
# that layout, so they run (and their tests speak Chinese) where they are built.
set(VISAGE_QT_ZH_CN_QM /usr/share/qt6/translations/qtbase_zh_CN.qm CACHE FILEPATH
    "Qt's Chinese translations (qt6-translations-l10n)")
function(visage_windows_qt_files)
  if(NOT EXISTS "${VISAGE_QT_ZH_CN_QM}")
    message(WARNING "${VISAGE_QT_ZH_CN_QM} not found: Qt's own texts stay English")
    return()
  endif()
  file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/qt.conf "[Paths]\r\nTranslations = translations\r\n")
  file(COPY ${VISAGE_QT_ZH_CN_QM} DESTINATION ${CMAKE_CURRENT_BINARY_DIR}/translations)
endfunction()
