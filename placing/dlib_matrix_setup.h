#pragma once

// Include before any other dlib header. dlib's own build switches on BLAS
// and LAPACK for its matrix code; the detector and the landmark model only
// multiply small matrices, where dlib's plain code does as well, while
// loading the two libraries (and Fortran's runtime with them) costs every
// start of both programs about a millisecond and a half. The configuration is
// read once, through these two guarded headers, so the switches stay off.
#include <dlib/assert.h>
#include <dlib/test_for_odr_violations.h>

#undef DLIB_USE_BLAS
#undef DLIB_USE_LAPACK
