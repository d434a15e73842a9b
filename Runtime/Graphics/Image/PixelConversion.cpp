/*
 * Converts rows of pixels from one texture format to another, and floats to and from 16-bit
 * halves. Integer formats decode into an 8-bit ARGB value and encode out of it, float formats do
 * the same over four floats; templates pair the two steps into row functions, and the Get
 * functions pick one at run time or return null. The two families meet only at ARGB32.
 * PixelConverter chains two integer row functions over ARGB32 when no direct one is offered, using
 * a buffer it owns. The half tables are built once and only read afterwards.
 */
#include "Runtime/Graphics/Image/PixelConversion.h"

#include "Runtime/Core/Memory/Memory.h"
#include "Runtime/Graphics/TextureFormat.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

namespace halfconv
{
    namespace
    {
        struct Tables
        {
            float halfToFloat[65536];
            // Indexed by the top nine bits of a float, its sign and exponent. An entry holds the
            // finished sign and exponent bits of the half, or 0 when FloatToHalf must take the
            // slower path; real entries start at 1 << 10, so 0 is free as a marker.
            uint16_t base[512];
            Tables()
            {
                for (uint32_t h = 0; h < 65536; ++h)
                {
                    const uint32_t sign = (h & 0x8000u) << 16;
                    const uint32_t exponent = (h >> 10) & 0x1F;
                    const uint32_t mantissa = h & 0x3FF;
                    uint32_t bits;
                    // Normal values only need the exponent bias moved from 15 to 127, hence + 112:
                    // 0x3C00 has exponent 15, which becomes 127, so the result is 1.0. Exponent 31
                    // marks infinity and NaN and gets the all-ones float exponent instead.
                    if (exponent == 0)
                    {
                        // Zero or a subnormal, worth mantissa * 2^-24 with no hidden bit, which a
                        // float holds exactly. The sign is added afterwards so that negative zero
                        // survives.
                        float v = std::ldexp((float)mantissa, -24);
                        memcpy(&bits, &v, 4);
                        bits |= sign;
                    }
                    else if (exponent == 31)
                        bits = sign | 0x7F800000u | (mantissa << 13);
                    else
                        bits = sign | ((exponent + 112) << 23) | (mantissa << 13);
                    memcpy(&halfToFloat[h], &bits, 4);
                }
                for (int i = 0; i < 512; ++i)
                {
                    const int e = i & 0xFF;
                    // Covers float exponents 113 to 141, which are half exponents 1 to 29. 142
                    // would fit too, but rounding up can carry it into exponent 31, so it is left
                    // to the path that detects overflow.
                    base[i] = (e >= 113 && e <= 141) ? (uint16_t)(((e - 112) << 10) | ((i & 0x100) ? 0x8000 : 0)) : 0;
                }
            }
        };
        // Built at program start, before any image operation.
        const Tables g_Tables;

        void RaiseOverflow()
        {
            // Repeated squaring leaves the float range at the second step (1e20, then 1e40), which
            // raises the floating-point overflow flag. volatile stops the compiler from dropping
            // the loop.
            volatile float v = 1e10f;
            for (int i = 0; i < 10; ++i)
                v = v * v;
        }
    }

    float HalfToFloat(uint16_t half) { return g_Tables.halfToFloat[half]; }

    uint16_t FloatToHalf(float value)
    {
        // Negative zero compares equal as well, so both zeros give 0x0000.
        if (value == 0.0f)
            return 0;
        uint32_t bits;
        memcpy(&bits, &value, 4);
        const uint16_t base = g_Tables.base[bits >> 23];
        const uint32_t m = bits & 0x7FFFFF;
        // Adding 0x1000 rounds at the first dropped bit. A carry out of the mantissa runs into the
        // exponent, which is the right next value: the float just below 2.0 has m = 0x7FFFFF and
        // gives 0x3C00 + 0x400 = 0x4000, which is 2.0.
        if (base != 0)
            return (uint16_t)(base + ((m + 0x1000) >> 13));
        const int e = (int)((bits >> 23) & 0xFF);
        const uint16_t s = (uint16_t)((bits >> 16) & 0x8000);
        if (e <= 112)
        {
            // Exponents below 102 mean values under 2^-25, less than half the smallest subnormal,
            // so they round to 0.
            if (e < 102)
                return 0;
            // Restores the hidden bit and shifts it to the subnormal scale. For 2^-25, e is 102
            // and the shift of 11 gives 0x1000; the rounding bit is set, and 0x3000 >> 13 is 1,
            // the smallest subnormal.
            uint32_t shifted = (m | 0x800000) >> (113 - e);
            if (shifted & 0x1000)
                shifted += 0x2000;
            return (uint16_t)(s | (shifted >> 13));
        }
        // Infinity has m = 0 and becomes 0x7C00 plus its sign.
        if (e == 255)
            return (uint16_t)(s | 0x7C00 | (m >> 13));
        uint32_t mant = m;
        int halfExponent = e - 112;
        // Rounds by hand so that the carry can be seen. 65504 has no rounding bit and gives
        // 0x7BFF, the largest finite half; 65520 rounds up, carries into exponent 31 and ends as
        // infinity below.
        if (mant & 0x1000)
        {
            mant += 0x2000;
            if (mant & 0x800000)
            {
                mant = 0;
                ++halfExponent;
            }
        }
        if (halfExponent >= 31)
        {
            RaiseOverflow();
            return (uint16_t)(s | 0x7C00);
        }
        return (uint16_t)(s | (halfExponent << 10) | (mant >> 13));
    }
}

// Each product is truncated on its own before adding, so white gives 76 + 149 + 29 = 254.
int LuminanceFromRGB(int r, int g, int b)
{
    return (int)(r * 0.299f) + (int)(g * 0.587f) + (int)(b * 0.114f);
}

namespace
{
    // Common form between every integer Decode and Encode. The Decode functions fill it by
    // position, so the field order must stay a, r, g, b.
    struct ARGB
    {
        uint8_t a, r, g, b;
    };

    inline uint16_t PixelLoad16(const uint8_t* p) { return (uint16_t)(p[0] | (p[1] << 8)); }
    inline void PixelStore16(uint8_t* p, uint32_t v)
    {
        p[0] = (uint8_t)v;
        p[1] = (uint8_t)(v >> 8);
    }
    // Repeats the top bits in the low ones so that the maximum reaches 255: 31 gives 248 | 7, and
    // 63 gives 252 | 3.
    inline uint8_t Expand5(uint32_t v) { return (uint8_t)((v << 3) | (v >> 2)); }
    inline uint8_t Expand6(uint32_t v) { return (uint8_t)((v << 2) | (v >> 4)); }

    // Declared without a body, so using a format that has no specialisation fails to build instead
    // of converting wrongly.
    template <int F> inline ARGB Decode(const uint8_t* p);
    template <> inline ARGB Decode<kTexFormatLuminance8>(const uint8_t* p) { return {255, p[0], p[0], p[0]}; }
    // Colour becomes black here, whereas TryReadColor in PixelAccess.cpp reads the same format as
    // white.
    template <> inline ARGB Decode<kTexFormatAlpha8>(const uint8_t* p) { return {p[0], 0, 0, 0}; }
    template <> inline ARGB Decode<kTexFormatRGB565>(const uint8_t* p)
    {
        const uint32_t v = PixelLoad16(p);
        return {255, Expand5(v >> 11), Expand6((v >> 5) & 63), Expand5(v & 31)};
    }
    template <> inline ARGB Decode<kTexFormatRGB24>(const uint8_t* p) { return {255, p[0], p[1], p[2]}; }
    template <> inline ARGB Decode<kTexFormatBGR24>(const uint8_t* p) { return {255, p[2], p[1], p[0]}; }
    template <> inline ARGB Decode<kTexFormatARGB4444>(const uint8_t* p)
    {
        const uint32_t v = PixelLoad16(p);
        return {(uint8_t)((v >> 12) * 17), (uint8_t)(((v >> 8) & 15) * 17), (uint8_t)(((v >> 4) & 15) * 17), (uint8_t)((v & 15) * 17)};
    }
    template <> inline ARGB Decode<kTexFormatRGBA4444>(const uint8_t* p)
    {
        const uint32_t v = PixelLoad16(p);
        return {(uint8_t)((v & 15) * 17), (uint8_t)((v >> 12) * 17), (uint8_t)(((v >> 8) & 15) * 17), (uint8_t)(((v >> 4) & 15) * 17)};
    }
    template <> inline ARGB Decode<kTexFormatARGB32>(const uint8_t* p) { return {p[0], p[1], p[2], p[3]}; }
    template <> inline ARGB Decode<kTexFormatABGR32>(const uint8_t* p) { return {p[0], p[3], p[2], p[1]}; }
    template <> inline ARGB Decode<kTexFormatBGRA32>(const uint8_t* p) { return {p[3], p[2], p[1], p[0]}; }
    template <> inline ARGB Decode<kTexFormatRGBA32>(const uint8_t* p) { return {p[3], p[0], p[1], p[2]}; }

    // Narrow channels are cut by shifting, which exactly undoes the widening in Decode: a 4-bit 9
    // becomes 153, and 153 >> 4 is 9 again.
    template <int F> inline void Encode(uint8_t* p, ARGB c);
    template <> inline void Encode<kTexFormatLuminance8>(uint8_t* p, ARGB c) { p[0] = (uint8_t)LuminanceFromRGB(c.r, c.g, c.b); }
    template <> inline void Encode<kTexFormatAlpha8>(uint8_t* p, ARGB c) { p[0] = c.a; }
    template <> inline void Encode<kTexFormatRGB565>(uint8_t* p, ARGB c) { PixelStore16(p, ((c.r >> 3) << 11) | ((c.g >> 2) << 5) | (c.b >> 3)); }
    template <> inline void Encode<kTexFormatRGB24>(uint8_t* p, ARGB c) { p[0] = c.r; p[1] = c.g; p[2] = c.b; }
    template <> inline void Encode<kTexFormatBGR24>(uint8_t* p, ARGB c) { p[0] = c.b; p[1] = c.g; p[2] = c.r; }
    template <> inline void Encode<kTexFormatARGB4444>(uint8_t* p, ARGB c) { PixelStore16(p, ((c.a >> 4) << 12) | ((c.r >> 4) << 8) | ((c.g >> 4) << 4) | (c.b >> 4)); }
    template <> inline void Encode<kTexFormatRGBA4444>(uint8_t* p, ARGB c) { PixelStore16(p, ((c.r >> 4) << 12) | ((c.g >> 4) << 8) | ((c.b >> 4) << 4) | (c.a >> 4)); }
    template <> inline void Encode<kTexFormatARGB32>(uint8_t* p, ARGB c) { p[0] = c.a; p[1] = c.r; p[2] = c.g; p[3] = c.b; }
    template <> inline void Encode<kTexFormatABGR32>(uint8_t* p, ARGB c) { p[0] = c.a; p[1] = c.b; p[2] = c.g; p[3] = c.r; }
    template <> inline void Encode<kTexFormatBGRA32>(uint8_t* p, ARGB c) { p[0] = c.b; p[1] = c.g; p[2] = c.r; p[3] = c.a; }
    template <> inline void Encode<kTexFormatRGBA32>(uint8_t* p, ARGB c) { p[0] = c.r; p[1] = c.g; p[2] = c.b; p[3] = c.a; }

    // Both formats are template arguments, so the loop does not branch on the format per pixel. A
    // count of 0 writes nothing.
    template <int S, int D>
    void ConvertRow(const RowConversion& row)
    {
        const int sb = GetBytesFromTextureFormat(S), db = GetBytesFromTextureFormat(D);
        const uint8_t* s = static_cast<const uint8_t*>(row.source);
        uint8_t* d = static_cast<uint8_t*>(row.destination);
        for (int i = 0; i < row.count; ++i, s += sb, d += db)
            Encode<D>(d, Decode<S>(s));
    }

    // Order of the integer table; 0 marks the two places that match no format.
    const int kIntegerFormats[13] = {0, kTexFormatLuminance8, kTexFormatAlpha8, kTexFormatRGB565, kTexFormatRGB24, 0, kTexFormatARGB4444,
                                     kTexFormatARGB32, kTexFormatBGR24, kTexFormatABGR32, kTexFormatRGBA4444, kTexFormatBGRA32, kTexFormatRGBA32};

    int IntegerIndex(int format)
    {
        // Without this test, format 0 would match the placeholder at index 0 and count as
        // convertible.
        if (format == 0)
            return -1;
        for (int i = 0; i < 13; ++i)
            if (kIntegerFormats[i] == format)
                return i;
        return -1;
    }

    // Turns a run-time destination into a template instance for a fixed source. Every integer
    // destination is covered; the lists in GetDirectRowConverter decide which pairs are offered.
    template <int S>
    RowConverterFunction ToAny(int d)
    {
        switch (d)
        {
        case kTexFormatLuminance8: return &ConvertRow<S, kTexFormatLuminance8>;
        case kTexFormatAlpha8: return &ConvertRow<S, kTexFormatAlpha8>;
        case kTexFormatRGB565: return &ConvertRow<S, kTexFormatRGB565>;
        case kTexFormatRGB24: return &ConvertRow<S, kTexFormatRGB24>;
        case kTexFormatARGB4444: return &ConvertRow<S, kTexFormatARGB4444>;
        case kTexFormatARGB32: return &ConvertRow<S, kTexFormatARGB32>;
        case kTexFormatBGR24: return &ConvertRow<S, kTexFormatBGR24>;
        case kTexFormatABGR32: return &ConvertRow<S, kTexFormatABGR32>;
        case kTexFormatRGBA4444: return &ConvertRow<S, kTexFormatRGBA4444>;
        case kTexFormatBGRA32: return &ConvertRow<S, kTexFormatBGRA32>;
        case kTexFormatRGBA32: return &ConvertRow<S, kTexFormatRGBA32>;
        default: return nullptr;
        }
    }

    bool InList(int d, std::initializer_list<int> list)
    {
        for (int f : list)
            if (f == d)
                return true;
        return false;
    }

    // --- floating point ---
    const int kFloatFormats[8] = {kTexFormatRFloat, kTexFormatRGFloat, kTexFormatRGBFloat, kTexFormatRGBAFloat,
                                  kTexFormatARGBFloat, kTexFormatRHalf, kTexFormatRGHalf, kTexFormatRGBAHalf};

    struct RGBAf
    {
        float v[4];   // r, g, b, a
    };

    template <int F> inline RGBAf DecodeF(const uint8_t* p);
    template <int F> inline void EncodeF(uint8_t* p, const RGBAf& c);

    inline float PixelLoadF(const uint8_t* p, int i)
    {
        float f;
        memcpy(&f, p + 4 * i, 4);
        return f;
    }
    inline void PixelStoreF(uint8_t* p, int i, float f) { memcpy(p + 4 * i, &f, 4); }
    inline float PixelLoadH(const uint8_t* p, int i) { return halfconv::HalfToFloat(PixelLoad16(p + 2 * i)); }
    inline void PixelStoreH(uint8_t* p, int i, float f) { PixelStore16(p + 2 * i, halfconv::FloatToHalf(f)); }

    // Channels a format lacks are filled with 1, so widening RFloat to RGBAFloat gives (r, 1, 1,
    // 1).
    template <> inline RGBAf DecodeF<kTexFormatRFloat>(const uint8_t* p) { return {{PixelLoadF(p, 0), 1, 1, 1}}; }
    template <> inline RGBAf DecodeF<kTexFormatRGFloat>(const uint8_t* p) { return {{PixelLoadF(p, 0), PixelLoadF(p, 1), 1, 1}}; }
    template <> inline RGBAf DecodeF<kTexFormatRGBFloat>(const uint8_t* p) { return {{PixelLoadF(p, 0), PixelLoadF(p, 1), PixelLoadF(p, 2), 1}}; }
    template <> inline RGBAf DecodeF<kTexFormatRGBAFloat>(const uint8_t* p) { return {{PixelLoadF(p, 0), PixelLoadF(p, 1), PixelLoadF(p, 2), PixelLoadF(p, 3)}}; }
    template <> inline RGBAf DecodeF<kTexFormatARGBFloat>(const uint8_t* p) { return {{PixelLoadF(p, 1), PixelLoadF(p, 2), PixelLoadF(p, 3), PixelLoadF(p, 0)}}; }
    template <> inline RGBAf DecodeF<kTexFormatRHalf>(const uint8_t* p) { return {{PixelLoadH(p, 0), 1, 1, 1}}; }
    template <> inline RGBAf DecodeF<kTexFormatRGHalf>(const uint8_t* p) { return {{PixelLoadH(p, 0), PixelLoadH(p, 1), 1, 1}}; }
    template <> inline RGBAf DecodeF<kTexFormatRGBAHalf>(const uint8_t* p) { return {{PixelLoadH(p, 0), PixelLoadH(p, 1), PixelLoadH(p, 2), PixelLoadH(p, 3)}}; }

    template <> inline void EncodeF<kTexFormatRFloat>(uint8_t* p, const RGBAf& c) { PixelStoreF(p, 0, c.v[0]); }
    template <> inline void EncodeF<kTexFormatRGFloat>(uint8_t* p, const RGBAf& c) { PixelStoreF(p, 0, c.v[0]); PixelStoreF(p, 1, c.v[1]); }
    template <> inline void EncodeF<kTexFormatRGBFloat>(uint8_t* p, const RGBAf& c) { for (int i = 0; i < 3; ++i) PixelStoreF(p, i, c.v[i]); }
    template <> inline void EncodeF<kTexFormatRGBAFloat>(uint8_t* p, const RGBAf& c) { for (int i = 0; i < 4; ++i) PixelStoreF(p, i, c.v[i]); }
    template <> inline void EncodeF<kTexFormatARGBFloat>(uint8_t* p, const RGBAf& c)
    {
        PixelStoreF(p, 0, c.v[3]); PixelStoreF(p, 1, c.v[0]); PixelStoreF(p, 2, c.v[1]); PixelStoreF(p, 3, c.v[2]);
    }
    template <> inline void EncodeF<kTexFormatRHalf>(uint8_t* p, const RGBAf& c) { PixelStoreH(p, 0, c.v[0]); }
    template <> inline void EncodeF<kTexFormatRGHalf>(uint8_t* p, const RGBAf& c) { PixelStoreH(p, 0, c.v[0]); PixelStoreH(p, 1, c.v[1]); }
    template <> inline void EncodeF<kTexFormatRGBAHalf>(uint8_t* p, const RGBAf& c) { for (int i = 0; i < 4; ++i) PixelStoreH(p, i, c.v[i]); }

    // Same-kind copies keep the bits (NaN payloads, signed zeros), as a copy must.
    template <int S, int D>
    void ConvertFloatRow(const RowConversion& row)
    {
        const int sb = GetBytesFromTextureFormat(S), db = GetBytesFromTextureFormat(D);
        const uint8_t* s = static_cast<const uint8_t*>(row.source);
        uint8_t* d = static_cast<uint8_t*>(row.destination);
        constexpr bool halfToHalf = IsHalfFormat(S) && IsHalfFormat(D);
        for (int i = 0; i < row.count; ++i, s += sb, d += db)
        {
            if constexpr (halfToHalf)
            {
                // 0x3C00 is 1.0 as a half. The source overwrites the leading entries and the rest
                // stay 1, then as many bytes as the destination holds are copied: RGHalf to
                // RGBAHalf gives (r, g, 1, 1). This relies on the half formats sharing the r, g,
                // b, a order.
                const uint16_t one = 0x3C00;
                uint16_t in[4] = {one, one, one, one};
                memcpy(in, s, (size_t)sb);
                memcpy(d, in, (size_t)db);
            }
            else
                EncodeF<D>(d, DecodeF<S>(s));
        }
    }

    inline uint8_t FloatToByteClamped(float x)
    {
        // Written as a negated comparison so that NaN, which fails x > 0, gives 0 instead of
        // reaching the integer cast, where the result is undefined.
        if (!(x > 0.0f))
            return 0;
        if (x > 1.0f)
            return 255;
        return (uint8_t)(unsigned)(x * 255.0f + 0.5f);
    }

    template <int S>
    void FloatToARGB32Row(const RowConversion& row)
    {
        const int sb = GetBytesFromTextureFormat(S);
        const TextureFormatLayout& layout = GetTextureFormatLayout(S);
        const uint8_t* s = static_cast<const uint8_t*>(row.source);
        uint8_t* d = static_cast<uint8_t*>(row.destination);
        for (int i = 0; i < row.count; ++i, s += sb, d += 4)
        {
            const RGBAf c = DecodeF<S>(s);
            // A, R, G, B; a channel the format lacks becomes 255.
            const float values[4] = {c.v[3], c.v[0], c.v[1], c.v[2]};
            // The layout table decides whether a channel is present, and its rows are read in the
            // same A, R, G, B order as values.
            for (int ch = 0; ch < 4; ++ch)
                d[ch] = layout.channels[ch][0] ? FloatToByteClamped(values[ch]) : 255;
        }
    }

    template <int D>
    void ARGB32ToFloatRow(const RowConversion& row)
    {
        const int db = GetBytesFromTextureFormat(D);
        const uint8_t* s = static_cast<const uint8_t*>(row.source);
        uint8_t* d = static_cast<uint8_t*>(row.destination);
        // 1/255 at float precision; 255 * k rounds to exactly 1.0, so full channels stay full.
        const float k = 0.003921569f;
        // Source bytes are A, R, G, B while RGBAf is r, g, b, a, so byte 0 goes last.
        for (int i = 0; i < row.count; ++i, s += 4, d += db)
            EncodeF<D>(d, RGBAf{{s[1] * k, s[2] * k, s[3] * k, s[0] * k}});
    }

    template <int S>
    RowConverterFunction FloatToAny(int d)
    {
        switch (d)
        {
        case kTexFormatRFloat: return &ConvertFloatRow<S, kTexFormatRFloat>;
        case kTexFormatRGFloat: return &ConvertFloatRow<S, kTexFormatRGFloat>;
        case kTexFormatRGBFloat: return &ConvertFloatRow<S, kTexFormatRGBFloat>;
        case kTexFormatRGBAFloat: return &ConvertFloatRow<S, kTexFormatRGBAFloat>;
        case kTexFormatARGBFloat: return &ConvertFloatRow<S, kTexFormatARGBFloat>;
        case kTexFormatRHalf: return &ConvertFloatRow<S, kTexFormatRHalf>;
        case kTexFormatRGHalf: return &ConvertFloatRow<S, kTexFormatRGHalf>;
        case kTexFormatRGBAHalf: return &ConvertFloatRow<S, kTexFormatRGBAHalf>;
        default: return nullptr;
        }
    }
}

bool IsIntegerConverterFormat(int format) { return IntegerIndex(format) >= 0; }

bool IsFloatConverterFormat(int format)
{
    for (int f : kFloatFormats)
        if (f == format)
            return true;
    return false;
}

// Null means no single-step conversion, not that the pair is impossible. Every other integer
// source lists ARGB32, and ARGB32 reaches every other integer format; PixelConverter depends on
// both to bridge the missing pairs, so keep them when changing the lists.
RowConverterFunction GetDirectRowConverter(int s, int d)
{
    if (!IsIntegerConverterFormat(s) || !IsIntegerConverterFormat(d))
        return nullptr;
    switch (s)
    {
    case kTexFormatLuminance8:
        return InList(d, {kTexFormatRGB565, kTexFormatRGB24, kTexFormatARGB4444, kTexFormatARGB32}) ? ToAny<kTexFormatLuminance8>(d) : nullptr;
    case kTexFormatAlpha8:
        return d == kTexFormatARGB32 ? ToAny<kTexFormatAlpha8>(d) : nullptr;
    case kTexFormatRGB565:
        return InList(d, {kTexFormatLuminance8, kTexFormatRGB24, kTexFormatARGB4444, kTexFormatARGB32, kTexFormatBGR24}) ? ToAny<kTexFormatRGB565>(d) : nullptr;
    case kTexFormatRGB24:
        return InList(d, {kTexFormatLuminance8, kTexFormatRGB565, kTexFormatARGB4444, kTexFormatARGB32}) ? ToAny<kTexFormatRGB24>(d) : nullptr;
    case kTexFormatARGB4444:
        return InList(d, {kTexFormatLuminance8, kTexFormatRGB565, kTexFormatRGB24, kTexFormatARGB32, kTexFormatABGR32}) ? ToAny<kTexFormatARGB4444>(d) : nullptr;
    case kTexFormatARGB32:
        return d != kTexFormatARGB32 ? ToAny<kTexFormatARGB32>(d) : nullptr;
    case kTexFormatBGR24:
        return d == kTexFormatARGB32 ? ToAny<kTexFormatBGR24>(d) : nullptr;
    case kTexFormatABGR32:
        return d == kTexFormatARGB32 ? ToAny<kTexFormatABGR32>(d) : nullptr;
    case kTexFormatRGBA4444:
        return InList(d, {kTexFormatARGB32, kTexFormatABGR32}) ? ToAny<kTexFormatRGBA4444>(d) : nullptr;
    case kTexFormatBGRA32:
        return InList(d, {kTexFormatARGB32, kTexFormatABGR32}) ? ToAny<kTexFormatBGRA32>(d) : nullptr;
    case kTexFormatRGBA32:
        return InList(d, {kTexFormatARGB32, kTexFormatABGR32}) ? ToAny<kTexFormatRGBA32>(d) : nullptr;
    default:
        return nullptr;
    }
}

RowConverterFunction GetFloatFormatConverter(int s, int d)
{
    // Equal formats give null too, so a null result does not by itself mean an unsupported format.
    if (s == d || !IsFloatConverterFormat(s) || !IsFloatConverterFormat(d))
        return nullptr;
    switch (s)
    {
    case kTexFormatRFloat: return FloatToAny<kTexFormatRFloat>(d);
    case kTexFormatRGFloat: return FloatToAny<kTexFormatRGFloat>(d);
    case kTexFormatRGBFloat: return FloatToAny<kTexFormatRGBFloat>(d);
    case kTexFormatRGBAFloat: return FloatToAny<kTexFormatRGBAFloat>(d);
    case kTexFormatARGBFloat: return FloatToAny<kTexFormatARGBFloat>(d);
    case kTexFormatRHalf: return FloatToAny<kTexFormatRHalf>(d);
    case kTexFormatRGHalf: return FloatToAny<kTexFormatRGHalf>(d);
    case kTexFormatRGBAHalf: return FloatToAny<kTexFormatRGBAHalf>(d);
    default: return nullptr;
    }
}

// Together with GetFloatToARGB32Converter this links the float and integer families.
// PixelConverter uses neither, as it asks only for integer converters.
RowConverterFunction GetARGB32ToFloatConverter(int d)
{
    switch (d)
    {
    case kTexFormatRFloat: return &ARGB32ToFloatRow<kTexFormatRFloat>;
    case kTexFormatRGFloat: return &ARGB32ToFloatRow<kTexFormatRGFloat>;
    case kTexFormatRGBFloat: return &ARGB32ToFloatRow<kTexFormatRGBFloat>;
    case kTexFormatRGBAFloat: return &ARGB32ToFloatRow<kTexFormatRGBAFloat>;
    case kTexFormatARGBFloat: return &ARGB32ToFloatRow<kTexFormatARGBFloat>;
    case kTexFormatRHalf: return &ARGB32ToFloatRow<kTexFormatRHalf>;
    case kTexFormatRGHalf: return &ARGB32ToFloatRow<kTexFormatRGHalf>;
    case kTexFormatRGBAHalf: return &ARGB32ToFloatRow<kTexFormatRGBAHalf>;
    default: return nullptr;
    }
}

RowConverterFunction GetFloatToARGB32Converter(int s)
{
    switch (s)
    {
    case kTexFormatRFloat: return &FloatToARGB32Row<kTexFormatRFloat>;
    case kTexFormatRGFloat: return &FloatToARGB32Row<kTexFormatRGFloat>;
    case kTexFormatRGBFloat: return &FloatToARGB32Row<kTexFormatRGBFloat>;
    case kTexFormatRGBAFloat: return &FloatToARGB32Row<kTexFormatRGBAFloat>;
    case kTexFormatARGBFloat: return &FloatToARGB32Row<kTexFormatARGBFloat>;
    case kTexFormatRHalf: return &FloatToARGB32Row<kTexFormatRHalf>;
    case kTexFormatRGHalf: return &FloatToARGB32Row<kTexFormatRGHalf>;
    case kTexFormatRGBAHalf: return &FloatToARGB32Row<kTexFormatRGBAHalf>;
    default: return nullptr;
    }
}

PixelConverter::PixelConverter(int sourceFormat, int destinationFormat)
{
    m_First = GetDirectRowConverter(sourceFormat, destinationFormat);
    if (m_First)
        return;
    // RGB24 to RGBA32, for example, has no direct converter and runs as RGB24 to ARGB32, then
    // ARGB32 to RGBA32. No integer format here has more than 8 bits per channel, so the middle
    // step is wide enough.
    m_First = GetDirectRowConverter(sourceFormat, kTexFormatARGB32);
    m_Second = GetDirectRowConverter(kTexFormatARGB32, destinationFormat);
    // Both steps or neither: Run tests m_First alone, so a lone first step must not remain. Run
    // then does nothing, as for float formats or for ARGB32 to itself.
    if (!m_First || !m_Second)
    {
        m_First = m_Second = nullptr;
        return;
    }
    m_TwoStep = true;
    m_IntermediateBytesPerPixel = 4;
}

PixelConverter::~PixelConverter()
{
    if (m_Intermediate)
        ORVAN_FREE(kMemTempAlloc, m_Intermediate);
}

// Two-step runs write to the member buffer, so one converter object must not run on two threads at
// once.
void PixelConverter::Run(const RowConversion& row)
{
    if (!m_First)
        return;
    if (!m_TwoStep)
    {
        m_First(row);
        return;
    }
    // The buffer only grows and is reused by later rows. Its old contents are not needed, so it is
    // freed before the new allocation instead of being copied. Capacity counts pixels, not bytes.
    if (m_IntermediateCapacity < row.count)
    {
        if (m_Intermediate)
            ORVAN_FREE(kMemTempAlloc, m_Intermediate);
        m_IntermediateCapacity = row.count + 1;
        m_Intermediate = static_cast<uint8_t*>(ORVAN_MALLOC(kMemTempAlloc, (size_t)m_IntermediateCapacity * m_IntermediateBytesPerPixel));
    }
    // The initialisers are positional: destination, source, count. The first step fills the buffer
    // that the second one reads, so their order is fixed.
    m_First({m_Intermediate, row.source, row.count});
    m_Second({row.destination, m_Intermediate, row.count});
}
