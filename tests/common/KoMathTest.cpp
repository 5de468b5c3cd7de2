// Rounding, checked conversions, logarithms, angles and the shared random generator.
#include "CommonTestSupport.h"

#include <zan/common/KoConvert.h>
#include <zan/common/KoMath.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <set>
#include <thread>
#include <vector>

namespace {

using Dbl = std::numeric_limits<double>;
// This is 2^63, the first double past the largest int64_t. Its negative is exactly the smallest
// int64_t, so the signed checks accept -two63 and refuse two63.
constexpr double two63 = 9223372036854775808.0;
constexpr double nan = Dbl::quiet_NaN();
constexpr double inf = Dbl::infinity();
const QString overflow = QStringLiteral("The results overflow");

TEST(KoMath, CheckedConversionsTruncateWithinRangeAndRaiseBeyond)
{
    // The rounded column takes halves away from zero, so -2.5 gives -3 while truncation gives -2.
    // The value 0.49999999999999994 is the largest double below 0.5: adding 0.5 and truncating
    // would yield 1, because the sum itself rounds up to 1.0. The last row is 2^63 - 1024, the
    // largest double that still fits.
    const struct {
        double x;
        int64_t truncated;
        int64_t rounded;
    } cases[] = {
        {2.5, 2, 3},          {-2.5, -2, -3},      {-3.7, -3, -4},      {1.5, 1, 2},
        {0.49999999999999994, 0, 0}, {-0.0, 0, 0}, {1e18 + 0.0, 1000000000000000000, 1000000000000000000},
        {-two63, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::min()},
        {9223372036854774784.0, 9223372036854774784, 9223372036854774784},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(checkedInt64(c.x), c.truncated) << c.x;
        EXPECT_EQ(itrunc(c.x), c.truncated) << c.x;
        EXPECT_EQ(iround(c.x), c.rounded) << c.x;
    }
    // Doubles just beyond 2^63 in magnitude lie 2048 apart, so -two63 - 2048.0 is the nearest one
    // below the signed range. NaN needs its own row because it fails every ordered comparison, and
    // a check written as "too small or too large" would let it through.
    for (const double x : {nan, inf, -inf, two63, -two63 - 2048.0, 1e20, -1e20}) {
        EXPECT_EQ(raisedMessage([&] { checkedInt64(x); }), overflow) << x;
        EXPECT_EQ(raisedMessage([&] { itrunc(x); }), overflow) << x;
        EXPECT_EQ(raisedMessage([&] { iround(x); }), overflow) << x;
    }
    // Rounding can carry a value just below the bound over it.
    EXPECT_EQ(raisedMessage([] { iround(two63 - 512.0); }), overflow);
}

TEST(KoMath, CheckedUInt64KeepsTheUpperHalfAndWrapsNegatives)
{
    EXPECT_EQ(checkedUInt64(two63), uint64_t(1) << 63);
    EXPECT_EQ(checkedUInt64(two63 + 4096.0), (uint64_t(1) << 63) + 4096);
    // This is 2^64 - 2048, the largest double below the unsigned bound; the next one up, 2^64,
    // must raise below.
    EXPECT_EQ(checkedUInt64(18446744073709549568.0), 18446744073709549568ull);
    EXPECT_EQ(checkedUInt64(7.9), 7u);
    // The fraction is dropped first, giving -1, which then wraps to 2^64 - 1. Negatives are
    // therefore accepted here, but not below the int64_t range, as the last value of the loop
    // shows.
    EXPECT_EQ(checkedUInt64(-1.5), std::numeric_limits<uint64_t>::max());
    for (const double x : {nan, inf, -inf, 18446744073709551616.0, -two63 - 2048.0})
        EXPECT_EQ(raisedMessage([&] { checkedUInt64(x); }), overflow) << x;
}

TEST(KoMath, FRoundRoundsHalvesAwayFromZeroWithinTheTolerance)
{
    // Results are compared exactly, so each must be the very double that the expected literal
    // denotes, not merely a close one. Negative digits round to the left of the point: 125.0 at -1
    // is a half of ten and goes up to 130.
    const struct {
        double x;
        int digits;
        double expected;
    } cases[] = {
        {2.5, 0, 3.0},
        {-2.5, 0, -3.0},
        {2.4999, 0, 2.0},
        {1.25, 1, 1.3},
        {1.24, 1, 1.2},
        {1.005, 2, 1.01},     // stored as 1.00499999999999989...
        {0.285, 2, 0.29},     // stored below the half as well
        {-1.005, 2, -1.01},
        {1000000.005, 2, 1000000.01}, // the error of the stored value is beyond 1e-12
        {0.1 + 0.2, 8, 0.3},
        {1.23456789, 8, 1.23456789},
        {1234567890123.1, 0, 1234567890123.0}, // a large value is not pushed up by the tolerance
        {1234567890123.4, 0, 1234567890123.0},
        {4503599627370495.5, 0, 4503599627370496.0},
        {1e300, 8, 1e300},    // nothing to round; scaling back and forth would change it
        {123.456, -1, 120.0},
        {125.0, -1, 130.0},
        {0.0, 3, 0.0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fRound(c.x, c.digits), c.expected) << c.x << " at " << c.digits;
    // The result is a negative zero. Since -0.0 == 0.0, an equality check could not tell whether
    // the sign survived.
    EXPECT_TRUE(std::signbit(fRound(-0.004, 2)));
    EXPECT_TRUE(std::isnan(fRound(nan, 2)));
    EXPECT_EQ(fRound(-inf, 2), -inf);
    // A wider tolerance takes nearer values as the half, a zero one only what scaling may lose.
    EXPECT_EQ(fRound(2.4999, 0, 1e-3), 3.0);
    // In doubles 1.005 * 100 is 100.49999999999999, one step below the half, and that step still
    // counts as scaling loss when the tolerance is zero.
    EXPECT_EQ(fRound(1.005, 2, 0.0), 1.01);
}

TEST(KoMath, FracSqrAndLogarithms)
{
    EXPECT_EQ(frac(2.75), 0.75);
    // The fraction keeps the sign of its argument: -2.5 less its truncated part -2 leaves -0.5.
    EXPECT_EQ(frac(-2.5), -0.5);
    EXPECT_EQ(frac(inf), 0.0);
    EXPECT_TRUE(std::isnan(frac(nan)));
    EXPECT_EQ(sqr(-3.0), 9.0);
    // The square would be 1e400, beyond the largest double, so it becomes infinity and no
    // exception is raised.
    EXPECT_EQ(sqr(1e200), inf);
    EXPECT_EQ(ln(1.0), 0.0);
    EXPECT_EQ(ln(0.0), -inf);
    EXPECT_TRUE(std::isnan(ln(-1.0)));

    // Exact powers must give exact whole exponents. The plain quotient misses some of them:
    // log(1000) / log(10) comes out as 2.9999999999999996 in doubles.
    const struct {
        double x;
        double base;
        double expected;
    } logs[] = {
        {8.0, 2.0, 3.0},     {1000.0, 10.0, 3.0}, {0.001, 10.0, -3.0}, {125.0, 5.0, 3.0},
        {64.0, 4.0, 3.0},    {0.125, 2.0, -3.0},  {1.0, 7.0, 0.0},     {243.0, 3.0, 5.0},
    };
    for (const auto& c : logs)
        EXPECT_EQ(logN(c.x, c.base), c.expected) << c.x << " base " << c.base;
    // Not an exact power: the plain quotient.
    EXPECT_EQ(logN(2.0, 8.0), std::log(2.0) / std::log(8.0));
    // A neighbour of the exact power 125 must not be pulled to 3; the true value is about 3.005.
    EXPECT_EQ(logN(126.0, 5.0), std::log(126.0) / std::log(5.0));
}

TEST(KoMath, Angles)
{
    constexpr double pi = 3.141592653589793;
    EXPECT_EQ(radToDeg(pi / 2), 90.0);
    EXPECT_EQ(radToDeg(-pi), -180.0);
    EXPECT_EQ(degToRad(180.0), pi);
    EXPECT_EQ(degToRad(90.0), pi / 2);
    EXPECT_EQ(arcSin(1.0), pi / 2);
    EXPECT_EQ(arcCos(-1.0), pi);
    EXPECT_EQ(arctan(inf), pi / 2);
    // An argument just outside the domain answers NaN; it is not clamped to 1.
    EXPECT_TRUE(std::isnan(arcSin(1.0000001)));
}

TEST(KoMath, RandomStaysWithinItsBoundsAndCoversThem)
{
    // With 2000 draws from four values, the chance of missing one is negligible, so a set smaller
    // than four points to a generator that cannot reach some value.
    std::set<int32_t> seen;
    for (int i = 0; i < 2000; ++i) {
        const int32_t r = random(4);
        ASSERT_GE(r, 0);
        ASSERT_LT(r, 4);
        seen.insert(r);
    }
    EXPECT_EQ(seen.size(), 4u);
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(random(0), 0);
        EXPECT_EQ(random(-5), 0);
        // The smallest int32_t has no positive counterpart, so a limit handled by negating it
        // would overflow here.
        EXPECT_EQ(random(std::numeric_limits<int32_t>::min()), 0);
        EXPECT_EQ(random(1), 0);
        EXPECT_GE(random(std::numeric_limits<int32_t>::max()), 0);
    }
}

TEST(KoMath, RandomRangeTakesItsBoundsEitherWayRound)
{
    constexpr int32_t minI = std::numeric_limits<int32_t>::min();
    constexpr int32_t maxI = std::numeric_limits<int32_t>::max();
    // The lower bound is included and the higher one excluded, whichever is passed first: both
    // (-3, 3) and (3, -3) give -3 to 2. The two widest rows span 2^32 - 1 values, more than an
    // int32_t difference can hold.
    const struct {
        int32_t from, to, low, high;
    } cases[] = {
        {-3, 3, -3, 2}, {3, -3, -3, 2}, {10, 12, 10, 11}, {minI, maxI, minI, maxI - 1}, {maxI, minI, minI, maxI - 1},
    };
    for (const auto& c : cases) {
        std::set<int32_t> seen;
        for (int i = 0; i < 1000; ++i) {
            const int32_t r = randomRange(c.from, c.to);
            ASSERT_GE(r, c.low) << c.from << ".." << c.to;
            ASSERT_LE(r, c.high) << c.from << ".." << c.to;
            seen.insert(r);
        }
        // The width is taken in int64_t because the widest rows would overflow int32_t. A narrow
        // range must show all its values, six for -3 to 2; in a wide one 1000 draws should hardly
        // ever repeat.
        if (c.high - int64_t(c.low) < 10)
            EXPECT_EQ(int64_t(seen.size()), c.high - int64_t(c.low) + 1) << c.from << ".." << c.to;
        else
            EXPECT_GT(seen.size(), 990u);
    }
    // Equal bounds leave an empty half-open range, and the bound itself is the answer.
    EXPECT_EQ(randomRange(7, 7), 7);
    EXPECT_EQ(randomRange(minI, minI), minI);
}

TEST(KoMath, DRandomIsInTheUnitInterval)
{
    double low = 1.0, high = 0.0;
    for (int i = 0; i < 10000; ++i) {
        const double r = drandom();
        ASSERT_GE(r, 0.0);
        ASSERT_LT(r, 1.0);
        low = std::min(low, r);
        high = std::max(high, r);
    }
    // The chance that none of 10000 uniform draws falls below 0.01 is 0.99^10000, about 2e-44, so
    // this does not fail by bad luck.
    EXPECT_LT(low, 0.01);
    EXPECT_GT(high, 0.99);
}

// Several threads draw from the one generator at once: every draw stays in bounds and the
// threads do not all see one sequence (each draw advances the shared state once).
TEST(KoMath, ThreadsDrawFromTheSharedGeneratorAtOnce)
{
    constexpr int threadCount = 8;
    constexpr int draws = 20000;
    std::atomic<int> outOfBounds{0};
    // The outer vector gets its full size before any thread starts. Each thread then fills only
    // its own element, and no reallocation moves the elements under it.
    std::vector<std::vector<int32_t>> sequences(threadCount);
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t) {
        // The index is captured by value because the loop goes on changing t while the threads
        // run.
        threads.emplace_back([&, t] {
            std::vector<int32_t>& mine = sequences[t];
            mine.reserve(draws);
            for (int i = 0; i < draws; ++i) {
                const int32_t r = random(1000000);
                const int32_t s = randomRange(50, -50);
                const double d = drandom();
                if (r < 0 || r >= 1000000 || s < -50 || s >= 50 || d < 0.0 || d >= 1.0)
                    ++outOfBounds;
                mine.push_back(r);
            }
        });
    }
    // The sequences are plain vectors without a lock, so they may be read only after every thread
    // has been joined.
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(outOfBounds.load(), 0);
    for (int t = 1; t < threadCount; ++t)
        EXPECT_NE(sequences[t], sequences[0]);
    // A million values and 160000 independent draws give about 147900 distinct ones. If just two
    // threads shared a sequence, about 130600 would remain, which is below the limit.
    std::set<int32_t> distinct;
    for (const auto& sequence : sequences)
        distinct.insert(sequence.begin(), sequence.end());
    // 160000 draws from a million values: a healthy generator repeats a few percent of them.
    EXPECT_GT(distinct.size(), 140000u);
}

} // namespace
