/*
 * Rounds, wraps, clamps, splits and draws numbers, and builds vectors, rotations and matrices,
 * keeping no state of its own. The in-place functions change their argument and return a reference
 * to it, which lets the by-value forms in the header be thin wrappers. The random functions and
 * the two ranges draw through GameRandom, and IntersectRayCircle hands its equation to
 * SolveQuadratic.
 */
#include "Game/Config/MathUtil.h"

#include <cmath>

#include "Game/Base/Errors.h"
#include "Game/Base/GameRandom.h"

namespace Game
{
using OrvanEngine::Vector2;
using OrvanEngine::Vector3;

float FloatRange::GetRandom() const { return GameRandom::Range(Min, Max); }
// RangeInt leaves out its upper bound, so the + 1 makes Max drawable; Max must stay below the
// largest int32_t or the sum overflows.
int32_t IntRange::GetRandom() const { return GameRandom::RangeInt(Min, Max + 1); }

Vector3& Core::MathUtil::ClampVectorInPlace(Vector3& v, float min, float max)
{
    v.x = v.x < min ? min : v.x > max ? max : v.x;
    v.y = v.y < min ? min : v.y > max ? max : v.y;
    v.z = v.z < min ? min : v.z > max ? max : v.z;
    return v;
}

Vector3& Core::MathUtil::ClampMagnitudeInPlace(Vector3& v, float min, float max)
{
    const float length = v.get_magnitude();
    const float clamped = length < min ? min : length > max ? max : length;
    v = v.get_normalized() * clamped;
    return v;
}

Vector2& Core::MathUtil::ClampVector2InPlace(Vector2& v, float min, float max)
{
    v.x = v.x < min ? min : v.x > max ? max : v.x;
    v.y = v.y < min ? min : v.y > max ? max : v.y;
    return v;
}

Vector2& Core::MathUtil::ClampMagnitude2InPlace(Vector2& v, float min, float max)
{
    const float length = std::sqrt(v.x * v.x + v.y * v.y);
    const float clamped = length < min ? min : length > max ? max : length;
    // A length of 1e-5 or less has no usable direction, so the vector becomes zero, even when min
    // is positive, instead of being divided by almost nothing.
    const float scale = length > 1e-5f ? clamped / length : 0.0f;
    v.x *= scale;
    v.y *= scale;
    return v;
}

Vector2& Core::MathUtil::Scale2InPlace(Vector2& v, float x, float y)
{
    v.x *= x;
    v.y *= y;
    return v;
}

Vector3& Core::MathUtil::ScaleInPlace(Vector3& v, float x, float y, float z)
{
    v.x *= x;
    v.y *= y;
    v.z *= z;
    return v;
}

Vector3 Core::MathUtil::RotateAroundPivot(const Vector3& point, const Vector3& pivot, const Vector3& euler)
{
    // The offset from the pivot is rotated and then moved back, so a point lying on the pivot
    // stays where it is.
    return pivot + OrvanEngine::Quaternion::Euler(euler) * (point - pivot);
}

float Core::MathUtil::RoundToDigits(int32_t digits, float value)
{
    const double power = std::pow(10.0, digits);
    const double x = static_cast<double>(value) * power;
    const double whole = std::trunc(x);
    double rounded;
    if (std::fabs(x - whole) == 0.5)
        rounded = std::fmod(whole, 2.0) == 0.0 ? whole : whole + (x > 0 ? 1.0 : -1.0);
    else
        rounded = std::round(x);
    return static_cast<float>(rounded / power);
}

double Core::MathUtil::RoundToSignificant(int32_t digits, double value)
{
    if (value == 0)
        return 0;
    // b is the power of ten just above the value, so value / b lies in [0.1, 1) and digits counts
    // from the first significant figure. 1234 with 2 digits: b = 10000, 0.1234 becomes 12 / 100,
    // result 1200. Zero returned earlier because its logarithm is not finite.
    const double b = std::pow(10.0, std::floor(std::log10(std::fabs(value))) + 1);
    const double power = std::pow(10.0, digits);
    return b * (std::nearbyint(value / b * power) / power);
}

float Core::MathUtil::SnapOutOfRange(float value, float low, float high)
{
    if (value <= low || value >= high)
        return value;
    // Only values strictly between the bounds move, to the nearer one; a tie goes to high. With 2
    // and 10, 5 becomes 2 and 6 becomes 10.
    return value - low < high - value ? low : high;
}

int32_t Core::MathUtil::Wrap(int32_t value, int32_t min, int32_t max)
{
    if (max == min)
        return min;
    if (max < min)
        ThrowArgument("The maximum of a wrap range is below its minimum.");
    // The span is max - min, not the count of integers, and 64 bits keep the differences from
    // overflowing. In [0, 10], 23 becomes 3, 20 becomes 10 rather than 0, and -3 becomes 7. Equal
    // bounds returned earlier, which avoids a modulo by zero.
    const int64_t span = static_cast<int64_t>(max) - min;
    int64_t v = value;
    if (v > max)
        v = min + ((v - min) % span == 0 ? span : (v - min) % span);
    else if (v < min)
        v = max - ((static_cast<int64_t>(min) - v) % span);
    return static_cast<int32_t>(v);
}

int32_t Core::MathUtil::WrapCount(int32_t min, int32_t max, int32_t value)
{
    // Here both ends count, and value is an offset from min, not a number already in the range:
    // with 1 to 5, the offset 7 gives 1 + 7 % 5 = 3.
    const int32_t span = max - min + 1;
    return span == 0 ? min : min + value % span;
}

int32_t Core::MathUtil::PositiveModulo(int32_t value, int32_t divisor)
{
    if (divisor == 0)
        return value;
    // The remainder of the smallest int32_t by -1 overflows, so -1 is answered directly. A
    // negative remainder is shifted up: -1 by 5 gives 4.
    const int32_t r = divisor == -1 ? 0 : value % divisor;
    return r < 0 ? r + divisor : r;
}

void Core::MathUtil::SplitEvenly(std::vector<double>& shares, int32_t count, double total)
{
    if (count <= 0)
        return;
    shares.clear();
    // Shares are whole numbers and the last one takes the whole part of what is left: 10.7 over 3
    // gives 3, 3, 4. A count of zero or less leaves the list as it was.
    const double share = std::floor(total / count);
    shares.assign(static_cast<size_t>(count), share);
    const double rest = std::floor(total - count * share);
    // An infinite total makes the rest infinity minus infinity, which is NaN; the check keeps it
    // out of the last share.
    if (!std::isnan(rest))
        shares.back() += rest;
}

void Core::MathUtil::SplitEvenlyInt(std::vector<int32_t>& shares, int32_t count, int32_t total)
{
    if (count <= 0)
        return;
    shares.assign(static_cast<size_t>(count), total / count);
    // The remainder has the sign of the total, so the shares still add up: -7 over 3 gives -2, -2,
    // -3.
    shares.back() += total % count;
}

float Core::MathUtil::RandomSign() { return GameRandom::RangeInt(0, 2) == 1 ? -1.0f : 1.0f; }

float Core::MathUtil::RandomNormal(float mean, float deviation)
{
    const float u1 = GameRandom::Value();
    const float u2 = GameRandom::Value();
    // The Box-Muller transform turns two uniform draws into one normal value; 6.2831855 is two pi.
    return std::sqrt(-2.0f * std::log(u1)) * std::sin(6.2831855f * u2) * deviation + mean;
}

int32_t Core::MathUtil::PickWeighted(const std::vector<int32_t>& weights)
{
    int64_t sum = 0;
    for (int32_t w : weights)
        sum += w;
    const int64_t c = GameRandom::RangeInt(0, static_cast<int32_t>(sum));
    int64_t running = 0;
    for (size_t i = 0; i < weights.size(); ++i)
    {
        // The first running sum above the draw wins. Weights 1, 3, 2 draw from 0 to 5: 0 picks
        // index 0, 1 to 3 index 1, 4 and 5 index 2. The strict comparison means a zero weight is
        // not picked.
        running += weights[i];
        if (running > c)
            return static_cast<int32_t>(i);
    }
    return static_cast<int32_t>(weights.size()) - 1;
}

uint32_t Core::MathUtil::NextPowerOfTwo(uint32_t n)
{
    if (n == 0)
        return 0;
    // Subtracting first keeps exact powers: 8 becomes 7 and returns to 8, while 9 becomes 8, fills
    // to 15 and gives 16. Above 2^31 the final + 1 wraps to 0.
    --n;
    n |= n >> 1;
    n |= n >> 2;
    n |= n >> 4;
    n |= n >> 8;
    n |= n >> 16;
    return n + 1;
}

uint32_t Core::MathUtil::PreviousPowerOfTwo(uint32_t n)
{
    if (n == 0)
        return 0;
    uint32_t p = 1;
    // Comparing with n / 2 instead of doubling p first keeps the shift from overflowing; 9 stops
    // at 8.
    while (p <= n / 2)
        p <<= 1;
    return p;
}

uint64_t Core::MathUtil::Binomial(uint64_t n, uint64_t k)
{
    if (n < k)
        return 0;
    if (k == 0)
        return 1;
    uint64_t result = 1;
    // After step i the result is itself a binomial coefficient, so the division leaves no
    // remainder: 5 over 2 goes 5, then 5 * 4 / 2 = 10. The product before the division has to fit
    // 64 bits.
    for (uint64_t i = 1; i <= k; ++i, --n)
        result = result * n / i;
    return result;
}

OrvanEngine::Quaternion& Core::MathUtil::NormalizeQuaternion(OrvanEngine::Quaternion& q)
{
    const float sq = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
    if (!(sq > 0.9999f && sq < 1.0001f))
    {
        const float length = std::sqrt(sq);
        q.x /= length;
        q.y /= length;
        q.z /= length;
        q.w /= length;
    }
    return q;
}

bool Core::MathUtil::SolveQuadratic(float a, float b, float c, float& x1, float& x2)
{
    // A negative discriminant returns false and leaves x1 and x2 untouched. a must not be zero;
    // with a positive a, x1 is the smaller root: 1, -5, 6 gives 2 and 3.
    const float d = b * b - 4 * a * c;
    if (d < 0)
        return false;
    const float root = std::sqrt(d);
    x1 = (-b - root) / (2 * a);
    x2 = (root - b) / (2 * a);
    return true;
}

bool Core::MathUtil::IntersectRayCircle(const Vector2& origin, const Vector2& direction, const Vector2& centre, float radius, float& x1, float& x2)
{
    auto dot = [](const Vector2& p, const Vector2& q) { return p.x * q.x + p.y * q.y; };
    const Vector2 rel(origin.x - centre.x, origin.y - centre.y);
    // The roots are multiples of direction, and a negative one lies behind the origin yet still
    // counts as a hit. From (0, 0) along (1, 0), a circle at (5, 0) of radius 2 gives 3 and 7.
    return SolveQuadratic(dot(direction, direction), 2 * dot(direction, rel),
                          dot(origin, origin) + dot(centre, centre) - 2 * dot(origin, centre) - radius * radius, x1, x2);
}

// Column i is the image of unit vector i, so the matrix reproduces the map only if the map is
// linear.
OrvanEngine::Matrix4x4 Core::MathUtil::MatrixFromMap4(const std::function<OrvanEngine::Vector4(const OrvanEngine::Vector4&)>& map)
{
    OrvanEngine::Matrix4x4 m{};
    m.SetColumn(0, map(OrvanEngine::Vector4(1, 0, 0, 0)));
    m.SetColumn(1, map(OrvanEngine::Vector4(0, 1, 0, 0)));
    m.SetColumn(2, map(OrvanEngine::Vector4(0, 0, 1, 0)));
    m.SetColumn(3, map(OrvanEngine::Vector4(0, 0, 0, 1)));
    return m;
}

OrvanEngine::Matrix4x4 Core::MathUtil::MatrixFromMap3(const std::function<Vector3(const Vector3&)>& map)
{
    OrvanEngine::Matrix4x4 m{};
    for (int i = 0; i < 3; ++i)
    {
        const Vector3 v = map(Vector3(i == 0 ? 1.0f : 0.0f, i == 1 ? 1.0f : 0.0f, i == 2 ? 1.0f : 0.0f));
        m.SetColumn(i, OrvanEngine::Vector4(v.x, v.y, v.z, 0));
    }
    // The last column carries no translation, and w passes through unchanged.
    m.SetColumn(3, OrvanEngine::Vector4(0, 0, 0, 1));
    return m;
}
} // namespace Game
