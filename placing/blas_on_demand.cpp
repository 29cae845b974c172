// The BLAS routines dlib's network layers call (Debian builds its archive
// with BLAS), loaded when the CNN detector first multiplies: OpenBLAS where
// it is installed, else the system's BLAS and LAPACK. Linking a BLAS would
// load it, and start its threads, at every start of both programs, which
// need it only for pictures the HOG detector finds no face in. Without any,
// the plain loops below do the work, slowly but with the same results.
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <initializer_list>

namespace {

// CBLAS's values of its enums.
constexpr int kRowMajor = 101;
constexpr int kNoTrans = 111;

using Sgemm = void (*)(int, int, int, int, int, int, float, const float*, int, const float*, int,
                       float, float*, int);
using Saxpy = void (*)(int, float, const float*, int, float*, int);
using Sscal = void (*)(int, float, float*, int);
using Strsm = void (*)(int, int, int, int, int, int, int, float, const float*, int, float*, int);
using Sgetrf = void (*)(const int*, const int*, float*, const int*, int*, int*);

struct Blas {
  Sgemm sgemm = nullptr;
  Saxpy saxpy = nullptr;
  Sscal sscal = nullptr;
  Strsm strsm = nullptr;
  Sgetrf sgetrf = nullptr;
};

void* Symbol(std::initializer_list<void*> libraries, const char* name) {
  for (void* library : libraries)
    if (library != nullptr)
      if (void* symbol = ::dlsym(library, name)) return symbol;
  return nullptr;
}

Blas LoadBlas() {
  Blas blas;
  void* openblas = ::dlopen("libopenblas.so.0", RTLD_NOW | RTLD_LOCAL);
  void* system = openblas ? nullptr : ::dlopen("libblas.so.3", RTLD_NOW | RTLD_LOCAL);
  void* lapack = openblas ? nullptr : ::dlopen("liblapack.so.3", RTLD_NOW | RTLD_LOCAL);
  blas.sgemm = reinterpret_cast<Sgemm>(Symbol({openblas, system}, "cblas_sgemm"));
  blas.saxpy = reinterpret_cast<Saxpy>(Symbol({openblas, system}, "cblas_saxpy"));
  blas.sscal = reinterpret_cast<Sscal>(Symbol({openblas, system}, "cblas_sscal"));
  blas.strsm = reinterpret_cast<Strsm>(Symbol({openblas, system}, "cblas_strsm"));
  blas.sgetrf = reinterpret_cast<Sgetrf>(Symbol({openblas, lapack}, "sgetrf_"));
  return blas;
}

const Blas& TheBlas() {
  static const Blas blas = LoadBlas();
  return blas;
}

[[noreturn]] void Missing(const char* name) {
  std::fprintf(stderr, "visage: %s needs a BLAS library (libopenblas0 or libblas3)\n", name);
  std::abort();
}

// C = alpha op(A) op(B) + beta C, element by element.
void PlainSgemm(int order, int transA, int transB, int m, int n, int k, float alpha, const float* a,
                int lda, const float* b, int ldb, float beta, float* c, int ldc) {
  const bool rows = order == kRowMajor;
  const auto at = [rows](const float* p, int ld, int i, int j) {
    return rows ? p[static_cast<long>(i) * ld + j] : p[static_cast<long>(j) * ld + i];
  };
  for (int i = 0; i < m; ++i)
    for (int j = 0; j < n; ++j) {
      float sum = 0;
      for (int l = 0; l < k; ++l)
        sum += (transA == kNoTrans ? at(a, lda, i, l) : at(a, lda, l, i)) *
               (transB == kNoTrans ? at(b, ldb, l, j) : at(b, ldb, j, l));
      float& out = rows ? c[static_cast<long>(i) * ldc + j] : c[static_cast<long>(j) * ldc + i];
      out = alpha * sum + (beta == 0 ? 0 : beta * out);
    }
}

}  // namespace

extern "C" {

void cblas_sgemm(int order, int transA, int transB, int m, int n, int k, float alpha,
                 const float* a, int lda, const float* b, int ldb, float beta, float* c, int ldc) {
  if (const Sgemm sgemm = TheBlas().sgemm)
    return sgemm(order, transA, transB, m, n, k, alpha, a, lda, b, ldb, beta, c, ldc);
  PlainSgemm(order, transA, transB, m, n, k, alpha, a, lda, b, ldb, beta, c, ldc);
}

void cblas_saxpy(int n, float alpha, const float* x, int incX, float* y, int incY) {
  if (const Saxpy saxpy = TheBlas().saxpy) return saxpy(n, alpha, x, incX, y, incY);
  for (int i = 0; i < n; ++i)
    y[static_cast<long>(i) * incY] += alpha * x[static_cast<long>(i) * incX];
}

void cblas_sscal(int n, float alpha, float* x, int incX) {
  if (const Sscal sscal = TheBlas().sscal) return sscal(n, alpha, x, incX);
  for (int i = 0; i < n; ++i) x[static_cast<long>(i) * incX] *= alpha;
}

// Solving and factorising: dlib's matrix code has them, the detector never
// calls them.
void cblas_strsm(int order, int side, int uplo, int transA, int diag, int m, int n, float alpha,
                 const float* a, int lda, float* b, int ldb) {
  const Strsm strsm = TheBlas().strsm;
  if (strsm == nullptr) Missing("cblas_strsm");
  strsm(order, side, uplo, transA, diag, m, n, alpha, a, lda, b, ldb);
}

void sgetrf_(const int* m, const int* n, float* a, const int* lda, int* pivots, int* info) {
  const Sgetrf sgetrf = TheBlas().sgetrf;
  if (sgetrf == nullptr) Missing("sgetrf_");
  sgetrf(m, n, a, lda, pivots, info);
}

}  // extern "C"
