# Cross-builds for 64-bit Windows with Debian's mingw-w64 (the POSIX-threads
# flavour, for std::thread). Libraries come from the prefixes listed in
# VISAGE_WINDOWS_PREFIXES (tools/windows/build-libs fills them) and from
# mingw-w64's own tree, never from the build machine's /usr. Programs built
# here run under Wine when the build needs them (the mask generator, tests).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)

set(VISAGE_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${VISAGE_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VISAGE_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${VISAGE_MINGW_TRIPLET}-windres)
set(CMAKE_ASM_NASM_COMPILER nasm)

# Passed through the environment too, so try_compile projects see the same roots.
if(DEFINED VISAGE_WINDOWS_PREFIXES)
  set(ENV{VISAGE_WINDOWS_PREFIXES} "${VISAGE_WINDOWS_PREFIXES}")
endif()
set(CMAKE_FIND_ROOT_PATH $ENV{VISAGE_WINDOWS_PREFIXES} /usr/${VISAGE_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config looks in the same prefixes only.
set(visage_pkg_config_dirs "")
foreach(prefix IN LISTS CMAKE_FIND_ROOT_PATH)
  list(APPEND visage_pkg_config_dirs ${prefix}/lib/pkgconfig ${prefix}/share/pkgconfig)
endforeach()
string(REPLACE ";" ":" visage_pkg_config_dirs "${visage_pkg_config_dirs}")
set(ENV{PKG_CONFIG_LIBDIR} "${visage_pkg_config_dirs}")
set(ENV{PKG_CONFIG_PATH} "")

# GCC does not realign the stack for 32-byte vectors on 64-bit Windows (GCC
# bug 54412): an AVX2 register spilled with an aligned move may fault. The
# assembler turns aligned vector moves into unaligned ones, as fast on
# aligned data.
set(CMAKE_C_FLAGS_INIT "-Wa,-muse-unaligned-vector-move")
set(CMAKE_CXX_FLAGS_INIT "-Wa,-muse-unaligned-vector-move")

# The compiler's runtime goes into every program, so nothing needs a DLL
# beside it (Wine would not find libstdc++-6.dll either).
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../tools/windows/run-wine)
