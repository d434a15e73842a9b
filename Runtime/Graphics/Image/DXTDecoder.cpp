// DXT1, DXT3 and DXT5 blocks into RGBA32, for devices that cannot sample them. Interpolated
// colours and alphas truncate; drivers that round instead differ by at most one.
#include "Runtime/Graphics/Image/TextureDecompression.h"

#include "Runtime/Graphics/Image/BlockWalk.h"

// A namespace of its own: the ETC decoder's helpers share these names in unity builds.
namespace dxt
{
    using Block = DecodedBlock;

    // Built byte by byte, so the result does not depend on the host's byte order or on the
    // alignment of p.
    inline uint32_t LoadLE16(const uint8_t* p) { return (uint32_t)p[0] | (uint32_t)p[1] << 8; }
    inline uint32_t LoadLE32(const uint8_t* p) { return LoadLE16(p) | LoadLE16(p + 2) << 16; }

    // Repeats the top bits in the low ones so that full scale reaches 255: red 31 gives 248 | 7 =
    // 255, and red 16 gives 128 | 4 = 132.
    void Expand565(uint32_t c, int out[3])
    {
        const int r = (int)(c >> 11) & 31, g = (int)(c >> 5) & 63, b = (int)c & 31;
        out[0] = r << 3 | r >> 2;
        out[1] = g << 2 | g >> 4;
        out[2] = b << 3 | b >> 2;
    }

    // The colour half of every form. DXT1 picks its three-colour mode (index 3 black) when the
    // first endpoint is not the larger; the alpha forms always interpolate four colours.
    void DecodeColor(const uint8_t* p, bool alwaysFourColors, Block& out)
    {
        // Two 16-bit endpoints come first, then sixteen 2-bit indices.
        const uint32_t c0 = LoadLE16(p), c1 = LoadLE16(p + 2), indices = LoadLE32(p + 4);
        int e0[3], e1[3], palette[4][3];
        Expand565(c0, e0);
        Expand565(c1, e1);
        const bool four = alwaysFourColors || c0 > c1;
        for (int k = 0; k < 3; ++k)
        {
            palette[0][k] = e0[k];
            palette[1][k] = e1[k];
            // With endpoints 255 and 0, four-colour mode gives 170 and 85 for entries 2 and 3;
            // three-colour mode gives 127 and 0.
            palette[2][k] = four ? (2 * e0[k] + e1[k]) / 3 : (e0[k] + e1[k]) / 2;
            palette[3][k] = four ? (e0[k] + 2 * e1[k]) / 3 : 0;
        }
        for (int i = 0; i < 16; ++i)
        {
            // Indices start at the lowest bits in row order, so texel (1, 2) is i = 9 and uses
            // bits 18 and 19.
            const int* c = palette[(indices >> (2 * i)) & 3];
            out.rgba[i][0] = (uint8_t)c[0];
            out.rgba[i][1] = (uint8_t)c[1];
            out.rgba[i][2] = (uint8_t)c[2];
            // DXT1 keeps this alpha for index 3 as well; the alpha forms overwrite it afterwards.
            out.rgba[i][3] = 255;
        }
    }

    // Four bits per texel, low half of each byte first. Multiplying by 17 spreads 0..15 over
    // 0..255, so 8 becomes 136.
    void DecodeExplicitAlpha(const uint8_t* p, Block& out)
    {
        for (int i = 0; i < 16; ++i)
            out.rgba[i][3] = (uint8_t)(((p[i / 2] >> (4 * (i & 1))) & 15) * 17);
    }

    // The order of the two endpoints selects the palette. With 255 and 0, entry 2 is 6 * 255 / 7 =
    // 218 and entry 7 is 36.
    void DecodeInterpolatedAlpha(const uint8_t* p, Block& out)
    {
        const int a0 = p[0], a1 = p[1];
        int palette[8] = {a0, a1};
        if (a0 > a1)
            for (int k = 2; k < 8; ++k)
                palette[k] = ((8 - k) * a0 + (k - 1) * a1) / 7;
        else
        {
            // When the first endpoint is not larger, only four values are interpolated, leaving
            // room for exact 0 and 255. Endpoints 0 and 255 give 51, 102, 153 and 204.
            for (int k = 2; k < 6; ++k)
                palette[k] = ((6 - k) * a0 + (k - 1) * a1) / 5;
            palette[6] = 0;
            palette[7] = 255;
        }
        // The 3-bit indices cross byte borders (texel 5 uses bits 15 to 17), so the six bytes are
        // joined before any are taken out.
        uint64_t bits = 0;
        for (int b = 0; b < 6; ++b)
            bits |= (uint64_t)p[2 + b] << (8 * b);
        for (int i = 0; i < 16; ++i)
            out.rgba[i][3] = (uint8_t)palette[(bits >> (3 * i)) & 7];
    }

    enum Form { kDXT1, kDXT3, kDXT5 };

    void Walk(Form form, uint8_t* destination, const uint8_t* source, uint64_t sourceBytes, int width, int height, int dstWidth, int dstHeight)
    {
        WalkBlocks(destination, source, sourceBytes, width, height, dstWidth, dstHeight, form == kDXT1 ? 8 : 16,
                   [form](const uint8_t* p, Block& block) {
                       if (form == kDXT1)
                           DecodeColor(p, false, block);
                       else
                       {
                           // The alpha half is stored first but decoded second, because
                           // DecodeColor writes 255 into every alpha.
                           DecodeColor(p + 8, true, block);
                           if (form == kDXT3)
                               DecodeExplicitAlpha(p, block);
                           else
                               DecodeInterpolatedAlpha(p, block);
                       }
                   });
    }
}

// The source width sets the number of blocks per row and the destination width sets the output
// pitch: a width of 10 reads 3 blocks per row even when only 8 texels are written.
void DecodeDXT1(uint8_t* destination, const uint8_t* source, uint64_t sourceBytes, int width, int height, int destinationWidth, int destinationHeight)
{
    dxt::Walk(dxt::kDXT1, destination, source, sourceBytes, width, height, destinationWidth, destinationHeight);
}

void DecodeDXT3(uint8_t* destination, const uint8_t* source, uint64_t sourceBytes, int width, int height, int destinationWidth, int destinationHeight)
{
    dxt::Walk(dxt::kDXT3, destination, source, sourceBytes, width, height, destinationWidth, destinationHeight);
}

void DecodeDXT5(uint8_t* destination, const uint8_t* source, uint64_t sourceBytes, int width, int height, int destinationWidth, int destinationHeight)
{
    dxt::Walk(dxt::kDXT5, destination, source, sourceBytes, width, height, destinationWidth, destinationHeight);
}
