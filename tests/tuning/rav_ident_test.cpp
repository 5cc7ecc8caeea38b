// Identification on recordings of a plant integrated here on its own
// (RK4 at 0.1 ms, sampled every millisecond, 1 % noise).
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "tests/tuning/RavPlant.h"
#include "tunelib/Ident.h"

#ifdef TAVI_HAVE_LAPACK
// Checks that identification recovers inertia, friction and viscous terms, plus the gravity offset
// of a vertical axis, from noisy velocity and torque, and that unusable data yields a status. The
// last test compares the least-squares step with LAPACK's dgels, declared here by hand; without
// TAVI_HAVE_LAPACK that test skips itself.
extern "C" void dgels_(const char* trans, const int* m, const int* n, const int* nrhs, double* a, const int* lda,
                       double* b, const int* ldb, double* work, const int* lwork, int* info);
#endif

namespace tavi {
namespace {

TEST(RavIdent, FindsThePlantFromANoisyRecording) {
  struct {
    Plant plant;
    bool vertical;
  } const cases[] = {
      {{2e-5, 1e-4, 0.02, 0}, false},
      {{5e-5, 3e-4, 0.03, 0}, false},
      {{2e-5, 1e-4, 0.02, 0.05}, true},
  };
  unsigned seed = 1;
  for (const auto& c : cases) {
    const Recording r = Record(c.plant, 15000, 0.01, seed++);
    rav::IdentResult res;
    ASSERT_EQ(rav::Identify(r.vel.data(), r.trq.data(), 15000, 1e-3, 20, 1, c.vertical, &res), rav::IdentStatus::Ok);
    EXPECT_NEAR(res.inrtia, c.plant.j, 0.03 * c.plant.j);
    EXPECT_NEAR(res.frctn, c.plant.d, 0.10 * c.plant.d);
    EXPECT_NEAR(res.viscs, c.plant.b, 0.20 * c.plant.b);
    if (c.vertical) {
      EXPECT_NEAR(res.offset, c.plant.gravity, 0.1 * c.plant.gravity);
    }
  }
}

TEST(RavIdent, ConstantVelocityOrShortDataGiveAStatus) {
  std::mt19937 rng(3);
  std::normal_distribution<double> gauss(0, 0.01);
  std::vector<double> vel(5000), trq(5000);
  for (size_t i = 0; i < vel.size(); ++i) {
    // Velocity hovers near 100 without a sign change, so viscous and constant friction cannot be
    // told apart, and the acceleration is only noise.
    vel[i] = 100 * (1 + gauss(rng));
    trq[i] = 0.03 * (1 + gauss(rng));
  }
  rav::IdentResult res;
  EXPECT_EQ(rav::Identify(vel.data(), trq.data(), 5000, 1e-3, 20, 1, false, &res), rav::IdentStatus::IllConditioned);
  EXPECT_EQ(rav::Identify(vel.data(), trq.data(), 30, 1e-3, 20, 1, false, &res), rav::IdentStatus::TooShort);
  std::vector<double> still(5000, 0.0);
  EXPECT_NE(rav::Identify(still.data(), trq.data(), 5000, 1e-3, 20, 1, false, &res), rav::IdentStatus::Ok);
}

TEST(RavIdent, LeastSquaresStepMatchesLapack) {
#ifndef TAVI_HAVE_LAPACK
  GTEST_SKIP() << "LAPACK not installed (liblapack-dev)";
#else
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> u(-1, 1);
  for (int cols : {3, 4}) {
    const int rows = 500;
    std::vector<double> a(size_t(rows) * size_t(cols)), b(static_cast<size_t>(rows));
    for (int r = 0; r < rows; ++r) {
      // Columns are stored one after another, as dgels expects, so row r of column c sits at c *
      // rows + r: the velocity of row 3 is a[503].
      a[size_t(r)] = 1e4 * u(rng);                 // acceleration, rad/s²
      a[size_t(rows + r)] = 800 * u(rng);          // velocity, rad/s
      a[size_t(2 * rows + r)] = u(rng) > 0 ? 1 : -1;
      if (cols == 4) a[size_t(3 * rows + r)] = 1;
      // The fourth column has no share in b: its true coefficient is 0, and both solvers must
      // agree on a value made by the noise alone.
      b[size_t(r)] = 2e-5 * a[size_t(r)] + 1e-4 * a[size_t(rows + r)] + 0.02 * a[size_t(2 * rows + r)] + 0.01 * u(rng);
    }
    std::vector<double> x;
    ASSERT_TRUE(rav::LeastSquares(a, b, rows, cols, 1e-2, &x));
    // dgels overwrites the matrix and the right-hand side, so it gets copies; the solution comes
    // back in the first cols entries of lb.
    std::vector<double> la = a, lb = b, work(4096);
    const int nrhs = 1, lwork = 4096;
    int info = -1;
    dgels_("N", &rows, &cols, &nrhs, la.data(), &rows, lb.data(), &rows, work.data(), &lwork, &info);
    ASSERT_EQ(info, 0);
    for (int k = 0; k < cols; ++k) EXPECT_NEAR(x[size_t(k)], lb[size_t(k)], 1e-9 * std::abs(lb[size_t(k)])) << k;
  }
#endif
}

}  // namespace
}  // namespace tavi
