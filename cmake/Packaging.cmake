# What `cmake --install` puts beside the two programs, and the Debian package
# CPack builds from it. The programs themselves are installed by app/ and cli/.
# Included before the rooms, so the hardening below reaches every target.
include(GNUInstallDirs)

# The hardening Debian builds its own packages with (PIE and the stack
# protector are the compiler's defaults there). Fortified string functions
# need optimisation and clash with the sanitizers. Neither applies to Windows.
if(NOT WIN32)
  if(NOT VISAGE_SANITIZE)
    add_compile_definitions($<$<NOT:$<CONFIG:Debug>>:_FORTIFY_SOURCE=2>)
  endif()
  add_link_options(LINKER:-z,relro,-z,now)
endif()

set(VISAGE_APP_ID io.github.visage)

# The landmark model placing/ reads, and the folder where the package's
# installation writes its native copy and the frontal face detector (the
# programs look there before the user's cache).
set(VISAGE_LANDMARK_MODEL "/usr/share/dlib/shape_predictor_68_face_landmarks.dat"
    CACHE FILEPATH "The 68-point face landmark model (Debian libdlib-data)")
# The package's own folder (it installs under /usr, whatever the build's prefix).
set(VISAGE_PREPARED_MODEL_FOLDER /var/cache/visage)
set(VISAGE_MAINTAINER "Visage maintainers <maintainers@users.noreply.c-seed-2fef5034.example>")
set(VISAGE_PACKAGING_DIR ${PROJECT_SOURCE_DIR}/packaging)
set(VISAGE_PACKAGE_BUILD_DIR ${PROJECT_BINARY_DIR}/packaging)

# Manual pages and the changelog are installed gzipped, without a time stamp,
# as Debian policy asks.
function(visage_gzip_file source output)
  add_custom_command(
    OUTPUT ${output}
    COMMAND gzip -9 -n -c ${source} > ${output}
    DEPENDS ${source}
    VERBATIM)
endfunction()

set(packaging_outputs)
foreach(program visage visage-cli)
  set(page ${VISAGE_PACKAGE_BUILD_DIR}/${program}.1)
  configure_file(${PROJECT_SOURCE_DIR}/man/${program}.1 ${page} @ONLY)
  visage_gzip_file(${page} ${page}.gz)
  list(APPEND packaging_outputs ${page}.gz)
  install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()

set(changelog ${VISAGE_PACKAGE_BUILD_DIR}/changelog.gz)
visage_gzip_file(${VISAGE_PACKAGING_DIR}/changelog ${changelog})
list(APPEND packaging_outputs ${changelog})
add_custom_target(visage_packaging_files ALL DEPENDS ${packaging_outputs})

set(VISAGE_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/visage)
install(FILES ${changelog} ${VISAGE_PACKAGING_DIR}/copyright DESTINATION ${VISAGE_DOC_DIR})

if(VISAGE_GUI AND NOT WIN32)
  install(FILES ${VISAGE_PACKAGING_DIR}/visage.desktop
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/applications)
  install(FILES ${VISAGE_PACKAGING_DIR}/${VISAGE_APP_ID}.metainfo.xml
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/metainfo)
  install(DIRECTORY ${PROJECT_BINARY_DIR}/tools/icons/hicolor/
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor)
endif()

# The Debian package: `cpack` in the build folder writes visage_VERSION_ARCH.deb.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME visage)
set(CPACK_PACKAGE_VENDOR "Visage developers")
set(CPACK_PACKAGE_CONTACT "${VISAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "make the five portrait images of a game portrait")
set(CPACK_PACKAGE_DESCRIPTION
    "Visage turns one picture of a person into the five portrait images, kinds
32 to 36, that a game uses for one portrait resource number. Place and zoom
a BMP, PNG, JPEG, WebP, HEIC or AVIF with the mouse in the crop frame of
each kind and save: each kind is reduced, laid into a power-of-two canvas,
given alpha from a built-in mask and written as a 32-bit BMP.
.
The package holds the window, visage, and the command line, visage-cli,
which makes the same files without a display, one portrait or a batch.")
# Stripped as Debian strips its own programs (symbols, comments and notes),
# after the install into the staging folder and before dpkg-shlibdeps.
set(CPACK_VISAGE_STRIP ${CMAKE_STRIP})
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/StripPackagedPrograms.cmake)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VISAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
# The contact sheet writes Chinese file names and marks in a CJK font that
# fontconfig finds at run time; dpkg-shlibdeps adds the libraries.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-noto-cjk | fonts-wqy-microhei")
# Found at run time, not linked: Qt's own Chinese translations (standard
# buttons, the file dialog).
set(visage_recommends qt6-translations-l10n)
if(EXISTS ${PROJECT_SOURCE_DIR}/placing/CMakeLists.txt)
  # The landmark model placing/ reads from /usr/share/dlib; it works from the
  # face box alone without it.
  list(APPEND visage_recommends libdlib-data)
  # dlib's CNN face detector multiplies with the BLAS it finds at run time:
  # OpenBLAS is several times faster than the plain loops it falls back on.
  list(APPEND visage_recommends libopenblas0)
endif()
list(JOIN visage_recommends ", " CPACK_DEBIAN_PACKAGE_RECOMMENDS)
# The prepared models are made at installation, again when libdlib-data
# changes the landmark model (a file trigger), and removed with the package.
if(EXISTS ${PROJECT_SOURCE_DIR}/placing/CMakeLists.txt AND NOT WIN32)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(VISAGE_MODEL_PREPARER ${CPACK_PACKAGING_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBEXECDIR}/visage/visage-prepare-models)
  set(visage_control_files)
  foreach(script postinst postrm triggers)
    configure_file(${VISAGE_PACKAGING_DIR}/debian/${script} ${VISAGE_PACKAGE_BUILD_DIR}/debian/${script}
                   @ONLY)
    list(APPEND visage_control_files ${VISAGE_PACKAGE_BUILD_DIR}/debian/${script})
  endforeach()
  set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${visage_control_files})
  set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)
endif()
include(CPack)
