// ETC1 / ETC2 colour blocks and EAC alpha blocks, as OpenGL ES 3.0 defines them.
#include "Runtime/Graphics/Image/TextureDecompression.h"

#include "Runtime/Graphics/Image/BlockWalk.h"

namespace
{
    // The row is the block's 3-bit table number and the column is the texel's 2-bit index as
    // DecodeColor builds it: the high bit gives the sign, the low bit picks the larger step.
    const int kModifiers[8][4] = {{2, 8, -2, -8},     {5, 17, -5, -17},   {9, 29, -9, -29},   {13, 42, -13, -42},
                                  {18, 60, -18, -60}, {24, 80, -24, -80}, {33, 106, -33, -106}, {47, 183, -47, -183}};
    // Offsets for the T and H modes, added to and subtracted from colours already widened to
    // 0..255.
    const int kDistances[8] = {3, 6, 11, 16, 23, 32, 41, 64};
    // One row per 4-bit table number. The first four entries of a row are negative and the last
    // four are zero or more, so the top bit of a texel's 3-bit index gives the direction.
    const int kAlphaModifiers[16][8] = {
        {-3, -6, -9, -15, 2, 5, 8, 14}, {-3, -7, -10, -13, 2, 6, 9, 12}, {-2, -5, -8, -13, 1, 4, 7, 12},
        {-2, -4, -6, -13, 1, 3, 5, 12}, {-3, -6, -8, -12, 2, 5, 7, 11}, {-3, -7, -9, -11, 2, 6, 8, 10},
        {-4, -7, -8, -11, 3, 6, 7, 10}, {-3, -5, -8, -11, 2, 4, 7, 10}, {-2, -6, -8, -10, 1, 5, 7, 9},
        {-2, -5, -8, -10, 1, 4, 7, 9},  {-2, -4, -8, -10, 1, 3, 7, 9},  {-2, -5, -7, -10, 1, 4, 6, 9},
        {-3, -4, -7, -10, 2, 3, 6, 9},  {-1, -2, -3, -10, 0, 1, 2, 9},  {-4, -6, -8, -9, 3, 5, 7, 8},
        {-3, -5, -7, -9, 2, 4, 6, 8}};

    // The first byte ends up in bits 63 to 56; the bit positions used by both decoders count on
    // this order.
    inline uint64_t LoadBE64(const uint8_t* p)
    {
        uint64_t v = 0;
        for (int i = 0; i < 8; ++i)
            v = (v << 8) | p[i];
        return v;
    }
    // Both ends are inclusive: Bits(w, 63, 59) is a 5-bit value. The range must be narrower than
    // 64 bits, as a shift by 64 is undefined.
    inline uint32_t Bits(uint64_t w, int hi, int lo) { return (uint32_t)((w >> lo) & ((1ull << (hi - lo + 1)) - 1)); }
    inline int Clamp255(int v) { return v < 0 ? 0 : (v > 255 ? 255 : v); }
    // The Ext helpers widen 4, 5, 6 and 7 bits to 8 by repeating the top bits, so the largest
    // input gives 255: Ext5(16) is 128 | 4 = 132 and Ext7(64) is 128 | 1 = 129.
    inline int Ext4(int v) { return v * 17; }
    inline int Ext5(int v) { return (v << 3) | (v >> 2); }
    inline int Ext6(int v) { return (v << 2) | (v >> 4); }
    inline int Ext7(int v) { return (v << 1) | (v >> 6); }
    // Reads three bits as two's complement: 3 stays 3, 4 becomes -4 and 7 becomes -1.
    inline int SignExtend3(int v) { return v >= 4 ? v - 8 : v; }

    using Block = DecodedBlock;

    // punchThrough: the RGBA1 form (bit 33 is the opaque flag instead of the differential flag).
    void DecodeColor(uint64_t w, Block& out, bool punchThrough)
    {
        const bool diffOrOpaque = (w >> 33) & 1;
        // The RGBA1 form has no individual mode, as its flag bit is taken by opacity, so it is
        // decoded as differential.
        const bool differential = punchThrough || diffOrOpaque;
        const bool opaque = !punchThrough || diffOrOpaque;
        const uint32_t msbs = Bits(w, 31, 16), lsbs = Bits(w, 15, 0);
        // Index bits run down the columns, with the high and low bits in separate 16-bit halves.
        // Texel (1, 2) uses bit 6 of each half.
        auto index = [&](int x, int y) {
            const int bit = x * 4 + y;
            return (int)((((msbs >> bit) & 1) << 1) | ((lsbs >> bit) & 1));
        };
        // Colours are clamped here, so callers may pass sums below 0 or above 255. Alpha is stored
        // as given.
        auto put = [&](int x, int y, int r, int g, int b, int a) {
            uint8_t* t = out.rgba[y * 4 + x];
            t[0] = (uint8_t)Clamp255(r);
            t[1] = (uint8_t)Clamp255(g);
            t[2] = (uint8_t)Clamp255(b);
            t[3] = (uint8_t)a;
        };

        int base[2][3];
        if (!differential)
        {
            // Individual mode: two independent colours with four bits per channel, one for each
            // half of the block.
            base[0][0] = Ext4(Bits(w, 63, 60)); base[1][0] = Ext4(Bits(w, 59, 56));
            base[0][1] = Ext4(Bits(w, 55, 52)); base[1][1] = Ext4(Bits(w, 51, 48));
            base[0][2] = Ext4(Bits(w, 47, 44)); base[1][2] = Ext4(Bits(w, 43, 40));
        }
        else
        {
            const int r = Bits(w, 63, 59), g = Bits(w, 55, 51), b = Bits(w, 47, 43);
            // The second colour is the first plus a signed 3-bit difference. A sum outside 0..31
            // is no valid colour and signals another mode instead. Red is tested first, then
            // green, then blue, and this order is part of the format: red 30 with difference 3
            // gives 33 and selects T mode whatever green and blue hold.
            const int r2 = r + SignExtend3(Bits(w, 58, 56)), g2 = g + SignExtend3(Bits(w, 50, 48)), b2 = b + SignExtend3(Bits(w, 42, 40));
            // Red is split around bit 58, because that bit and bits 63 to 61 are only there to
            // force the red overflow.
            if (r2 < 0 || r2 > 31)
            {
                // T mode.
                const int c1[3] = {Ext4((int)((Bits(w, 60, 59) << 2) | Bits(w, 57, 56))), Ext4(Bits(w, 55, 52)), Ext4(Bits(w, 51, 48))};
                const int c2[3] = {Ext4(Bits(w, 47, 44)), Ext4(Bits(w, 43, 40)), Ext4(Bits(w, 39, 36))};
                // Bit 33 is the flag bit, so the distance number skips it: bits 35 and 34 holding
                // 2 and bit 32 holding 1 give 5, a distance of 32.
                const int d = kDistances[(Bits(w, 35, 34) << 1) | Bits(w, 32, 32)];
                // The first colour is used plain; the second gives three shades, brighter, plain
                // and darker.
                const int paint[4][3] = {{c1[0], c1[1], c1[2]}, {c2[0] + d, c2[1] + d, c2[2] + d}, {c2[0], c2[1], c2[2]}, {c2[0] - d, c2[1] - d, c2[2] - d}};
                for (int y = 0; y < 4; ++y)
                    for (int x = 0; x < 4; ++x)
                    {
                        const int i = index(x, y);
                        // In a block without the opaque flag, index 2 means a fully transparent
                        // black texel instead of its paint colour.
                        if (!opaque && i == 2)
                            put(x, y, 0, 0, 0, 0);
                        else
                            put(x, y, paint[i][0], paint[i][1], paint[i][2], 255);
                    }
                return;
            }
            if (g2 < 0 || g2 > 31)
            {
                // H mode.
                const int r1 = Bits(w, 62, 59), g1 = (int)((Bits(w, 58, 56) << 1) | Bits(w, 52, 52));
                const int b1 = (int)((Bits(w, 51, 51) << 3) | Bits(w, 49, 47));
                const int rr2 = Bits(w, 46, 43), gg2 = Bits(w, 42, 39), bb2 = Bits(w, 38, 35);
                const int v1 = (r1 << 8) | (g1 << 4) | b1, v2 = (rr2 << 8) | (gg2 << 4) | bb2;
                // The lowest bit of the distance number is not stored but follows from the order
                // of the two packed colours, equal ones counting as 1. With bit 34 set, bit 32
                // clear and v1 = v2, the number is 5 and the distance 32.
                const int d = kDistances[(Bits(w, 34, 34) << 2) | (Bits(w, 32, 32) << 1) | (v1 >= v2 ? 1 : 0)];
                const int c1[3] = {Ext4(r1), Ext4(g1), Ext4(b1)}, c2[3] = {Ext4(rr2), Ext4(gg2), Ext4(bb2)};
                const int paint[4][3] = {{c1[0] + d, c1[1] + d, c1[2] + d}, {c1[0] - d, c1[1] - d, c1[2] - d},
                                         {c2[0] + d, c2[1] + d, c2[2] + d}, {c2[0] - d, c2[1] - d, c2[2] - d}};
                for (int y = 0; y < 4; ++y)
                    for (int x = 0; x < 4; ++x)
                    {
                        const int i = index(x, y);
                        if (!opaque && i == 2)
                            put(x, y, 0, 0, 0, 0);
                        else
                            put(x, y, paint[i][0], paint[i][1], paint[i][2], 255);
                    }
                return;
            }
            if (b2 < 0 || b2 > 31)
            {
                // Planar mode; always opaque.
                const int ro = Ext6(Bits(w, 62, 57));
                // Green has seven bits and red and blue six. The origin fields are split around
                // the bits that steer the overflow tests, here bit 55.
                const int go = Ext7((int)((Bits(w, 56, 56) << 6) | Bits(w, 54, 49)));
                const int bo = Ext6((int)((Bits(w, 48, 48) << 5) | (Bits(w, 44, 43) << 3) | Bits(w, 41, 39)));
                const int rh = Ext6((int)((Bits(w, 38, 34) << 1) | Bits(w, 32, 32)));
                const int gh = Ext7(Bits(w, 31, 25));
                const int bh = Ext6(Bits(w, 24, 19));
                const int rv = Ext6(Bits(w, 18, 13));
                const int gv = Ext7(Bits(w, 12, 6));
                const int bv = Ext6(Bits(w, 5, 0));
                // The three colours belong to (0, 0), (4, 0) and (0, 4), the last two just outside
                // the block. Adding 2 before the shift rounds: red 0 at the origin and 255 across
                // gives (765 + 2) >> 2 = 191 at x = 3. The far corner can go beyond either colour,
                // which put clamps.
                for (int y = 0; y < 4; ++y)
                    for (int x = 0; x < 4; ++x)
                        put(x, y, (x * (rh - ro) + y * (rv - ro) + 4 * ro + 2) >> 2, (x * (gh - go) + y * (gv - go) + 4 * go + 2) >> 2,
                            (x * (bh - bo) + y * (bv - bo) + 4 * bo + 2) >> 2, 255);
                return;
            }
            // The range tests above have passed, so both colours fit in five bits.
            base[0][0] = Ext5(r); base[1][0] = Ext5(r2);
            base[0][1] = Ext5(g); base[1][1] = Ext5(g2);
            base[0][2] = Ext5(b); base[1][2] = Ext5(b2);
        }
        const int table[2] = {(int)Bits(w, 39, 37), (int)Bits(w, 36, 34)};
        // Set, the halves lie one above the other, each 4 wide and 2 high; clear, they stand side
        // by side. Each half has its own base colour and modifier table.
        const bool flip = w & (1ull << 32);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
            {
                const int sub = flip ? (y >= 2) : (x >= 2);
                const int i = index(x, y);
                if (!opaque && i == 2)
                {
                    put(x, y, 0, 0, 0, 0);
                    continue;
                }
                // Without the opaque flag the small modifiers are zero.
                const int m = (!opaque && (i & 1) == 0) ? 0 : kModifiers[table[sub]][i];
                // The same step goes to all three channels, so it changes brightness: base 132
                // with table 2 and index 3 gives 132 - 29 = 103.
                put(x, y, base[sub][0] + m, base[sub][1] + m, base[sub][2] + m, 255);
            }
    }

    // Writes only the alpha bytes and leaves the colours of the block alone.
    void DecodeAlpha(uint64_t w, Block& out)
    {
        const int base = (int)Bits(w, 63, 56), multiplier = (int)Bits(w, 55, 52);
        const int* modifiers = kAlphaModifiers[Bits(w, 51, 48)];
        for (int x = 0; x < 4; ++x)
            for (int y = 0; y < 4; ++y)
            {
                // Indices run down the columns from the top bits: texel (0, 0) uses bits 47 to 45
                // and texel (3, 3) bits 2 to 0.
                const int bit = 45 - 3 * (x * 4 + y);
                // Base 128, multiplier 4 and table 0 give 128 + 14 * 4 = 184 for index 7 and 128 -
                // 15 * 4 = 68 for index 3. A multiplier of 0 makes the block's alpha uniform.
                out.rgba[y * 4 + x][3] = (uint8_t)Clamp255(base + modifiers[(w >> bit) & 7] * multiplier);
            }
    }

    enum Form { kRGB, kRGBA1, kRGBA8 };

    void Walk(Form form, uint8_t* destination, const uint8_t* source, uint64_t sourceBytes, int width, int height, int dstWidth, int dstHeight)
    {
        WalkBlocks(destination, source, sourceBytes, width, height, dstWidth, dstHeight, form == kRGBA8 ? 16 : 8,
                   [form](const uint8_t* p, Block& block) {
                       if (form == kRGBA8)
                       {
                           // The colour is in the second eight bytes. It goes first because
                           // DecodeColor sets alpha to 255, which would wipe out the decoded
                           // alpha.
                           DecodeColor(LoadBE64(p + 8), block, false);
                           DecodeAlpha(LoadBE64(p), block);
                       }
                       else
                           DecodeColor(LoadBE64(p), block, form == kRGBA1);
                   });
    }
}

// Valid ETC1 blocks decode here too: their second colour stays in range, so they do not reach the
// T, H or planar modes.
void DecodeETC2RGB(uint8_t* destination, const uint8_t* source, uint64_t sourceBytes, int width, int height, int destinationWidth, int destinationHeight)
{
    Walk(kRGB, destination, source, sourceBytes, width, height, destinationWidth, destinationHeight);
}

void DecodeETC2RGBA1(uint8_t* destination, const uint8_t* source, uint64_t sourceBytes, int width, int height, int destinationWidth, int destinationHeight)
{
    Walk(kRGBA1, destination, source, sourceBytes, width, height, destinationWidth, destinationHeight);
}

void DecodeETC2RGBA8(uint8_t* destination, const uint8_t* source, uint64_t sourceBytes, int width, int height, int destinationWidth, int destinationHeight)
{
    Walk(kRGBA8, destination, source, sourceBytes, width, height, destinationWidth, destinationHeight);
}
