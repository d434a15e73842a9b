/*
 * Packs a rotation curve into bit streams and rebuilds it, losing some precision. Compressing
 * writes three streams: key times as steps in hundredths of a second, each rotation as one 32-bit
 * word, and slopes quantised over their own finite range. Decompressing checks the counts and
 * sizes of these streams first, then walks them in parallel, one key at a time. Both directions
 * share the bit order and the component widths below, so a change to either must be made on both
 * sides.
 */
#include "Runtime/Animation/AnimationClipCompression.h"

#include <algorithm>
#include <cmath>


namespace
{
namespace clipcompression
{
constexpr int kSlopeBits = 6;

// Bits go least significant first, byte after byte.
struct ClipBitWriter
{
    std::vector<uint8_t>& data;
    uint64_t at = 0;
    void Write(uint32_t value, int bits)
    {
        for (int i = 0; i < bits; ++i, ++at)
            if ((value >> i) & 1u)
                data[static_cast<size_t>(at >> 3)] |= static_cast<uint8_t>(1u << (at & 7));
    }
};
// Does no bounds checking, so callers test the stream with Holds first. A width of 0 reads nothing
// and gives 0.
struct ClipBitReader
{
    const std::vector<uint8_t>& data;
    uint64_t at = 0;
    uint32_t Read(int bits)
    {
        uint32_t value = 0;
        for (int i = 0; i < bits; ++i, ++at)
            if ((data[static_cast<size_t>(at >> 3)] >> (at & 7)) & 1u)
                value |= 1u << i;
        return value;
    }
};

// The width needed to store v: 100 takes 7 bits and 0 takes none.
int SignificantBits(uint32_t v)
{
    int bits = 0;
    while (v)
        ++bits, v >>= 1;
    return bits;
}

// The stored bytes hold every item at the stored width (checked in 64 bits).
bool Holds(const ClipPackedBits& p, uint64_t itemBits)
{
    return itemBits * p.m_NumItems <= static_cast<uint64_t>(p.m_Data.size()) * 8;
}

float Component(const Quaternionf& q, int i) { return i == 0 ? q.x : i == 1 ? q.y : i == 2 ? q.z : q.w; }

// The component after the dropped one, wrapping around, gets 9 bits so that the word fills
// exactly: 2 index + 1 sign + 9 + 10 + 10 = 32.
int ComponentBits(int largest, int i) { return i == (largest + 1) % 4 ? 9 : 10; }
} // namespace clipcompression
} // namespace


// Expects a unit quaternion: the largest component is left out, and reading recovers it from the
// other three.
uint32_t PackClipQuaternion(const Quaternionf& q)
{
    using namespace clipcompression;
    int largest = 0;
    for (int i = 1; i < 4; ++i)
        if (std::fabs(Component(q, i)) > std::fabs(Component(q, largest)))
            largest = i;
    // The index takes bits 0-1 and the sign bit 2, so a negative w as the largest gives 3 | 4 = 7.
    // Keeping the sign preserves q as given instead of turning it into -q.
    uint32_t word = static_cast<uint32_t>(largest) | (Component(q, largest) < 0 ? 4u : 0u);
    int shift = 3;
    for (int i = 0; i < 4; ++i)
    {
        if (i == largest)
            continue;
        const int bits = ComponentBits(largest, i);
        const float v = Component(q, i);
        // Maps -1..1 onto 0..1; a component that is not finite is stored as the middle, close to
        // 0.
        const float unit = std::isfinite(v) ? std::clamp((v + 1.0f) * 0.5f, 0.0f, 1.0f) : 0.5f;
        // The cast truncates: 0 in 10 bits becomes 511 of 1023 and reads back as about -0.001.
        word |= static_cast<uint32_t>(unit * static_cast<float>((1u << bits) - 1)) << shift;
        shift += bits;
    }
    return word;
}

Quaternionf UnpackClipQuaternion(uint32_t word)
{
    using namespace clipcompression;
    const int largest = static_cast<int>(word & 3u);
    const bool negative = (word & 4u) != 0;
    float c[4] = {0, 0, 0, 0};
    float sum = 0;
    int shift = 3;
    for (int i = 0; i < 4; ++i)
    {
        if (i == largest)
            continue;
        const int bits = ComponentBits(largest, i);
        const uint32_t q = (word >> shift) & ((1u << bits) - 1);
        shift += bits;
        // Inverse of the packing scale: 0 gives -1, and the highest code, such as 1023 in 10 bits,
        // gives 1.
        c[i] = static_cast<float>(q) / (static_cast<float>((1u << bits) - 1) * 0.5f) - 1.0f;
        sum += c[i] * c[i];
    }
    // Damaged words may sum past 1: the dropped component is then 0, never NaN.
    c[largest] = std::sqrt(std::max(0.0f, 1.0f - sum));
    if (negative)
        c[largest] = -c[largest];
    return Quaternionf(c[0], c[1], c[2], c[3]);
}

void CompressRotationCurve(const core::string& path, const AnimationCurveQuat& curve, CompressedAnimationCurve& out)
{
    using namespace clipcompression;
    out = CompressedAnimationCurve();
    out.m_Path = path;
    out.m_PreInfinity = curve.m_PreInfinity;
    out.m_PostInfinity = curve.m_PostInfinity;
    const size_t n = curve.m_Curve.size();

    // Starting from 0 means that only negative times move the curve. The shift is not stored, so
    // keys at -0.5, 0 and 1 read back as 0, 0.5 and 1.5.
    float earliest = 0;
    for (const KeyframeTpl<Quaternionf>& k : curve.m_Curve)
        earliest = std::min(earliest, k.time);
    std::vector<uint32_t> steps(n);
    uint32_t previous = 0, widest = 0;
    for (size_t i = 0; i < n; ++i)
    {
        const float hundredths = (curve.m_Curve[i].time - earliest) * 100.0f;
        // The cap is the largest float below 2^32, which keeps the cast in range.
        const uint32_t at = std::isfinite(hundredths) && hundredths > 0 ? static_cast<uint32_t>(std::min(hundredths, 4294967040.0f)) : 0u;
        // A key earlier than its predecessors gets step 0, since the unsigned subtraction would
        // wrap. Times 0, 50 and 150 give steps 0, 50 and 100, so 7 bits each and 3 bytes in all.
        steps[i] = at >= previous ? at - previous : 0;
        previous = std::max(previous, at);
        widest = std::max(widest, steps[i]);
    }
    out.m_Times.m_NumItems = static_cast<uint32_t>(n);
    out.m_Times.m_BitSize = static_cast<uint8_t>(SignificantBits(widest));
    out.m_Times.m_Data.assign((n * out.m_Times.m_BitSize + 7) / 8, 0);
    ClipBitWriter times{out.m_Times.m_Data};
    for (uint32_t s : steps)
        times.Write(s, out.m_Times.m_BitSize);

    out.m_Values.m_NumItems = static_cast<uint32_t>(n);
    out.m_Values.m_Data.assign(n * 4, 0);
    ClipBitWriter values{out.m_Values.m_Data};
    for (const KeyframeTpl<Quaternionf>& k : curve.m_Curve)
        values.Write(PackClipQuaternion(k.value), 32);

    // One set of slopes when every key's sides agree, else all in-slopes then all out-slopes.
    bool split = false;
    for (const KeyframeTpl<Quaternionf>& k : curve.m_Curve)
        for (int c = 0; c < 4; ++c)
            split = split || !(Component(k.inSlope, c) == Component(k.outSlope, c));
    std::vector<float> slopes;
    for (const KeyframeTpl<Quaternionf>& k : curve.m_Curve)
        for (int c = 0; c < 4; ++c)
            slopes.push_back(Component(k.inSlope, c));
    if (split)
        for (const KeyframeTpl<Quaternionf>& k : curve.m_Curve)
            for (int c = 0; c < 4; ++c)
                slopes.push_back(Component(k.outSlope, c));
    // A step (an infinite slope) cannot be quantised: it is kept as the widest finite slope.
    float lo = 0, hi = 0;
    bool any = false;
    for (float v : slopes)
        if (std::isfinite(v))
        {
            lo = any ? std::min(lo, v) : v;
            hi = any ? std::max(hi, v) : v;
            any = true;
        }
    out.m_Slopes.m_NumItems = static_cast<uint32_t>(slopes.size());
    out.m_Slopes.m_Start = lo;
    out.m_Slopes.m_Range = hi - lo;
    // When all finite slopes are equal, or there are none, no bits are written and m_Start alone
    // stands for every slope.
    out.m_Slopes.m_BitSize = out.m_Slopes.m_Range > 0 ? kSlopeBits : 0;
    out.m_Slopes.m_Data.assign((slopes.size() * out.m_Slopes.m_BitSize + 7) / 8, 0);
    ClipBitWriter packed{out.m_Slopes.m_Data};
    const float top = static_cast<float>((1u << kSlopeBits) - 1);
    if (out.m_Slopes.m_BitSize)
        for (float v : slopes)
        {
            // Infinities clamp to the ends of the range and NaN takes the lowest slope. With
            // slopes from -1 to 2, a slope of 0 becomes 21 of 63 and reads back as 0.
            const float unit = std::isnan(v) ? 0.0f : std::clamp((v - lo) / out.m_Slopes.m_Range, 0.0f, 1.0f);
            packed.Write(static_cast<uint32_t>(std::lround(unit * top)), kSlopeBits);
        }
}

// Returns null on success, otherwise the reason for refusing. On a refusal the curve is left empty
// and path is untouched.
const char* DecompressRotationCurve(const CompressedAnimationCurve& in, core::string& path, AnimationCurveQuat& curve)
{
    using namespace clipcompression;
    curve.m_Curve.clear();
    curve.InvalidateCache();
    const uint32_t n = in.m_Times.m_NumItems;
    if (in.m_Values.m_NumItems != n)
        return "the times and values disagree in count";
    // The width limit comes first because the reader assembles a 32-bit value and cannot shift
    // further than that.
    if (in.m_Times.m_BitSize > 32 || !Holds(in.m_Times, in.m_Times.m_BitSize) || !Holds(in.m_Values, 32))
        return "the packed data is shorter than its items";
    // Eight slopes a key means separate in and out sets, four means one shared set. The products
    // are 64-bit so that a large n cannot wrap into a match.
    const bool split = static_cast<uint64_t>(in.m_Slopes.m_NumItems) == static_cast<uint64_t>(n) * 8;
    if (!split && static_cast<uint64_t>(in.m_Slopes.m_NumItems) != static_cast<uint64_t>(n) * 4)
        return "the slopes are neither four nor eight a key";
    if (in.m_Slopes.m_BitSize > 32 || !Holds(in.m_Slopes, in.m_Slopes.m_BitSize))
        return "the packed data is shorter than its items";
    if (!std::isfinite(in.m_Slopes.m_Start) || !std::isfinite(in.m_Slopes.m_Range))
        return "the slope range is not finite";

    // Filled with the range's start, which is already the final value when the slopes have no
    // bits.
    std::vector<float> slopes(in.m_Slopes.m_NumItems, in.m_Slopes.m_Start);
    if (in.m_Slopes.m_BitSize)
    {
        ClipBitReader r{in.m_Slopes.m_Data};
        const double top = in.m_Slopes.m_BitSize == 32 ? 4294967295.0 : static_cast<double>((1ull << in.m_Slopes.m_BitSize) - 1);
        for (float& v : slopes)
            v = static_cast<float>(in.m_Slopes.m_Start + static_cast<double>(r.Read(in.m_Slopes.m_BitSize)) * in.m_Slopes.m_Range / top);
    }
    ClipBitReader times{in.m_Times.m_Data};
    ClipBitReader values{in.m_Values.m_Data};
    // Steps are summed as whole hundredths in 64 bits and scaled only per key, so rounding does
    // not build up along the curve.
    uint64_t hundredths = 0;
    curve.m_Curve.reserve(n);
    for (uint32_t i = 0; i < n; ++i)
    {
        hundredths += times.Read(in.m_Times.m_BitSize);
        const float* s = &slopes[static_cast<size_t>(i) * 4];
        // Out-slopes follow all n in-slopes: with 3 keys, key 1 has its in-slope at index 4 and
        // its out-slope at 16.
        const float* o = split ? &slopes[(static_cast<size_t>(n) + i) * 4] : s;
        curve.m_Curve.push_back(KeyframeTpl<Quaternionf>(static_cast<float>(static_cast<double>(hundredths) * 0.01), UnpackClipQuaternion(values.Read(32)),
                                                         Quaternionf(s[0], s[1], s[2], s[3]), Quaternionf(o[0], o[1], o[2], o[3])));
    }
    path = in.m_Path;
    curve.m_PreInfinity = in.m_PreInfinity;
    curve.m_PostInfinity = in.m_PostInfinity;
    curve.InvalidateCache();
    return nullptr;
}
