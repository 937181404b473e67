// The scene graph's matrix algebra: compose, decompose, inverse and the angle helpers.
#include "animationeditor/matrix3.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <limits>

namespace {

using AE::Matrix3;

// Checks the row-vector matrices in two ways: against results worked out by hand, and against the
// plain arithmetic that the faster code has to reproduce. The compose and product tests compare
// bits, because there the claim is that nothing changed at all, while the inverse and decompose
// tests allow for rounding through this helper. Decompose is mostly tested as a round trip, its
// parts fed back into compose, since different parts can describe the same matrix. compose takes
// its angle in degrees while decompose returns radians, so the tests convert between the two.
void expectNear(const Matrix3& a, const Matrix3& b, float tolerance = 1e-4f) {
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(a.m[r][c], b.m[r][c], tolerance) << r << "," << c;
    }
}

// The origin lies at (-10, 0) from the pivot (10, 0). A turn of 90 degrees takes that to (0, -10),
// and adding the pivot back gives (10, -10). The pivot itself must stay where it is.
TEST(Matrix3, ComposeTurnsAboutThePivot) {
    const Matrix3 m = Matrix3::compose({10, 0}, {1, 1}, Matrix3::identity(), 90, {0, 0});
    const QX::Vector2f pivot = m.transform({10, 0});
    EXPECT_NEAR(pivot.x, 10, 1e-5f);
    EXPECT_NEAR(pivot.y, 0, 1e-5f);
    const QX::Vector2f origin = m.transform({0, 0});
    EXPECT_NEAR(origin.x, 10, 1e-5f);
    EXPECT_NEAR(origin.y, -10, 1e-5f);
    // Row vectors: the translation sits in row 2.
    const Matrix3 moved = Matrix3::compose({0, 0}, {1, 1}, Matrix3::identity(), 0, {3, 4});
    EXPECT_EQ(moved.translationRow(), (QX::Vector2f{3, 4}));
}

// compose is worked out in place rather than as four general products; every bit of the result must be
// what the products give, signed zeros and infinities included (a NaN stays a NaN: which operand's NaN
// a product passes on is the compiler's choice either way).
TEST(Matrix3, ComposeIsBitForBitTheChainOfProducts) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    Matrix3 shear;
    shear.m[1][0] = 0.25f;
    shear.m[0][1] = -0.125f;
    // Fills entries outside the upper 2x2 block, so a compose that took the shear's last row and
    // column to be those of the identity would fail here.
    Matrix3 oddShear = shear;
    oddShear.m[0][2] = -0.0f;
    oddShear.m[2][0] = 3.0f;
    oddShear.m[2][2] = 0.5f;
    struct Case {
        QX::Vector2f pivot, scale;
        const Matrix3* shear;
        float degrees;
        QX::Vector2f position;
    };
    const Matrix3 plain;
    // The table mixes ordinary values with extremes. In the row with pivot 1e30 and scale 1e10,
    // the product is 1e40, which overflows a float to infinity and must do so in both
    // calculations. The last row scales everything to zero.
    const Case cases[] = {
        {{0, 0}, {1, 1}, &plain, 0, {0, 0}},
        {{16, 16}, {1, 1}, &plain, 90, {100.5f, -3.25f}},
        {{-0.0f, 0.0f}, {-0.0f, 1}, &plain, -0.0f, {-0.0f, -0.0f}},
        {{4, -2}, {2, 0.5f}, &shear, 33, {-7, 11}},
        {{1e30f, -1e30f}, {1e10f, -1e-30f}, &oddShear, 1234.5f, {3e38f, -3e38f}},
        {{inf, 0}, {1, inf}, &shear, 45, {0, -inf}},
        {{0, nan}, {nan, 1}, &plain, nan, {nan, 0}},
        {{3, 1}, {-2, 1.5f}, &oddShear, 170, {9, 9}},
        {{0, 0}, {0, 0}, &plain, 360, {1, 1}},
    };
    for (const Case& c : cases) {
        // With row vectors the leftmost factor acts first: move the pivot to the origin, scale,
        // shear, turn, then move to position plus pivot. For pivot (16, 16) and position (100.5,
        // -3.25) the last step moves by (116.5, 12.75).
        const Matrix3 chained = Matrix3::translation(-c.pivot.x, -c.pivot.y) * Matrix3::scaling(c.scale.x, c.scale.y) *
                                *c.shear * Matrix3::rotation(c.degrees * AE::kDegToRad) *
                                Matrix3::translation(c.position.x + c.pivot.x, c.position.y + c.pivot.y);
        const Matrix3 composed = Matrix3::compose(c.pivot, c.scale, *c.shear, c.degrees, c.position);
        for (int r = 0; r < 3; ++r) {
            for (int k = 0; k < 3; ++k) {
                const float want = chained.m[r][k], got = composed.m[r][k];
                // Skips only when both are NaN; a NaN on one side alone goes on to the comparison
                // and fails.
                if (std::isnan(want) && std::isnan(got)) continue;
                // memcmp, because == treats 0.0 and -0.0 as equal and would hide a lost sign.
                EXPECT_EQ(std::memcmp(&want, &got, sizeof(float)), 0)
                    << "pivot " << c.pivot.x << "," << c.pivot.y << " angle " << c.degrees << " element " << r << ","
                    << k << ": " << want << " against " << got;
            }
        }
    }
}

// Each entry of a product is (a0 * b0j + a1 * b1j) + a2 * b2j, bit for bit, with signed zeros,
// infinities and values that round.
TEST(Matrix3, ProductIsBitForBitTheSumOfEachRowTimesEachColumn) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Takes nine values, row by row. The iterator is not checked, so a shorter list would be read
    // past its end.
    const auto make = [](std::initializer_list<float> values) {
        Matrix3 m;
        auto it = values.begin();
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c) m.m[r][c] = *it++;
        }
        return m;
    };
    // Each matrix is multiplied by each, itself included, giving 49 ordered pairs. 16777217 is
    // 2^24 + 1, which a float cannot hold, so it is stored as 16777216.
    const Matrix3 matrices[] = {
        Matrix3(),
        make({-0.0f, 0.0f, -0.0f, 0.0f, -0.0f, 0.0f, -0.0f, -0.0f, 1.0f}),
        make({0.1f, 0.7f, 0.0f, -0.3f, 1.9f, 0.0f, 100.25f, -37.5f, 1.0f}),
        make({1e30f, -1e-30f, 3.0f, 1e-38f, 3e38f, -2.0f, 16777217.0f, 0.333333f, 0.5f}),
        make({inf, 0.0f, 0.0f, 0.0f, -inf, 0.0f, 1.0f, 2.0f, 1.0f}),
        make({nan, 1.0f, 0.0f, 2.0f, 3.0f, 0.0f, 4.0f, 5.0f, 1.0f}),
        make({0.99999994f, 1.00000012f, -0.0f, 7.1e-8f, -5e-8f, 0.0f, -1024.75f, 4097.125f, 1.0f}),
    };
    for (const Matrix3& a : matrices) {
        for (const Matrix3& b : matrices) {
            const Matrix3 product = a * b;
            for (int r = 0; r < 3; ++r) {
                for (int c = 0; c < 3; ++c) {
                    // The grouping matters, since float addition is not associative: adding the
                    // last two terms first could round differently. Fusing a multiplication with
                    // an addition drops a rounding step and can change the last bit too.
                    const float want = a.m[r][0] * b.m[0][c] + a.m[r][1] * b.m[1][c] + a.m[r][2] * b.m[2][c];
                    const float got = product.m[r][c];
                    if (std::isnan(want) && std::isnan(got)) continue;
                    EXPECT_EQ(std::memcmp(&want, &got, sizeof(float)), 0)
                        << "element " << r << "," << c << ": " << want << " against " << got;
                }
            }
        }
    }
}

TEST(Matrix3, InverseUndoesTheMatrix) {
    // Only one entry is set, so the default matrix must already have a usable diagonal; from all
    // zeros the composed matrix would have no inverse.
    Matrix3 shear;
    shear.m[1][0] = 0.3f;
    const Matrix3 m = Matrix3::compose({4, -2}, {2, 0.5f}, shear, 33, {-7, 11});
    // Both orders are tried, as matrix products do not commute.
    expectNear(m * Matrix3::inverse(m), Matrix3::identity());
    expectNear(Matrix3::inverse(m) * m, Matrix3::identity());
}

// The same pivot goes into both calls, so the parts must come out the same for all four. The
// position gets a wider tolerance because large terms cancel: for pivot (100, 40) the
// translation's x is -173.2 + 60 + 112, about -1.2.
TEST(Matrix3, DecomposeGivesComposeBackForAnyPivot) {
    const QX::Vector2f pivots[] = {{0, 0}, {5, -3}, {100, 40}, {-64, 0.5f}};
    for (const QX::Vector2f p : pivots) {
        const Matrix3 m = Matrix3::compose(p, {2, 3}, Matrix3::identity(), 30, {12, -8});
        const Matrix3::Parts parts = Matrix3::decompose(m, p, 0);
        EXPECT_NEAR(parts.position.x, 12, 1e-3f);
        EXPECT_NEAR(parts.position.y, -8, 1e-3f);
        EXPECT_NEAR(parts.rotation, 30 * AE::kDegToRad, 1e-5f);
        EXPECT_NEAR(parts.scale.x, 2, 1e-5f);
        EXPECT_NEAR(parts.scale.y, 3, 1e-5f);
        expectNear(parts.shear, Matrix3::identity());
    }
}

// A mirror has more than one reading: scale (-1, 1) without a turn is the same matrix as scale (1,
// -1) with a half turn. The first two checks pin down which reading is chosen when the previous
// angle is 0.
TEST(Matrix3, DecomposeOfMirrorsAndHalfTurnsKeepsTheMatrix) {
    const Matrix3 flipY = Matrix3::scaling(1, -1);
    Matrix3::Parts a = Matrix3::decompose(flipY, {0, 0}, 0);
    EXPECT_NEAR(a.rotation, 0, 1e-6f);
    EXPECT_NEAR(a.scale.x, 1, 1e-6f);
    EXPECT_NEAR(a.scale.y, -1, 1e-6f);
    expectNear(a.shear, Matrix3::identity());

    const Matrix3 flipX = Matrix3::scaling(-1, 1);
    Matrix3::Parts b = Matrix3::decompose(flipX, {0, 0}, 0);
    EXPECT_NEAR(b.scale.x, -1, 1e-6f);
    EXPECT_NEAR(b.scale.y, 1, 1e-6f);
    expectNear(b.shear, Matrix3::identity());
    // Any whole number of turns is accepted, as they all give the same matrix; a half turn would
    // leave 0.5 here and fail.
    const float turns = b.rotation / (2 * AE::kPi);
    EXPECT_NEAR(turns, std::round(turns), 1e-6f);

    // A rotation far from the previous one and a sheared, mirrored matrix still compose back.
    Matrix3 shear;
    shear.m[0][1] = 0.25f;
    const Matrix3 cases[] = {Matrix3::compose({3, 1}, {-2, 1.5f}, shear, 170, {9, 9}),
                             Matrix3::compose({0, 0}, {1, 1}, Matrix3::identity(), 200, {-4, 2}),
                             Matrix3::compose({8, -8}, {0.5f, -0.75f}, shear, -95, {1, 0})};
    for (const Matrix3& m : cases) {
        // The pivot (1, 2) is not the one the matrices were built with, and the previous angle may
        // change the reading, so single parts are not compared. A turn of 200 degrees, for
        // example, equals one of 20 degrees with both scales negated. Only the recomposed matrix
        // has to match.
        for (const float previous : {0.0f, 180.0f, -360.0f}) {
            const Matrix3::Parts p = Matrix3::decompose(m, {1, 2}, previous);
            expectNear(Matrix3::compose({1, 2}, p.scale, p.shear, p.rotation * AE::kRadToDeg, p.position), m, 2e-4f);
        }
    }
}

TEST(Matrix3, AngleHelpers) {
    // A direction just below the x axis keeps its small negative angle instead of wrapping to
    // nearly a full turn. At y = -0.01 it does wrap, to about 6.273.
    const float slightly = AE::directionAngle(1, -0.0005f);
    EXPECT_LT(slightly, 0);
    EXPECT_GT(slightly, -0.001f);
    EXPECT_NEAR(AE::directionAngle(1, -0.01f), 2 * AE::kPi - 0.01f, 1e-4f);
    EXPECT_NEAR(AE::directionAngle(0, 1), AE::kPi / 2, 1e-6f);

    // The first argument is the reference and the second the angle to shift by whole turns: 0.5
    // becomes 6.783, close to 7. The result is not simply the nearest choice. For reference 0, the
    // angle -1 becomes 5.283 although -1 is closer, and for reference -1, the angle 1 becomes
    // -5.283; in these calls the result falls on the reference's side of zero.
    EXPECT_NEAR(AE::alignAngle(7.0f, 0.5f), 0.5f + 2 * AE::kPi, 1e-5f);
    EXPECT_NEAR(AE::alignAngle(0.0f, -1.0f), 2 * AE::kPi - 1.0f, 1e-5f);
    EXPECT_NEAR(AE::alignAngle(-1.0f, 1.0f), 1.0f - 2 * AE::kPi, 1e-5f);
    EXPECT_NEAR(AE::alignAngle(-7.0f, -0.5f), -0.5f - 2 * AE::kPi, 1e-5f);

    // Compared exactly, since a change in the last bit would alter converted angles and with them
    // the matrices built from them.
    EXPECT_EQ(AE::kDegToRad, 0.01745329238474369f);
    EXPECT_EQ(AE::kRadToDeg, 57.2957763671875f);
}

}  // namespace
