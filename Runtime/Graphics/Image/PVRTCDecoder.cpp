// PowerVR texture compression, version 1, 2 and 4 bits per texel.
#include "Runtime/Graphics/Image/TextureDecompression.h"
#include "Runtime/Graphics/TextureFormat.h"

#include <algorithm>
#include <vector>

namespace
{
    struct Color5
    {
        int r, g, b, a;   // 5-bit colour channels, 4-bit alpha
    };

    // The lower half of the colour word (colour A) holds a shortened blue and the mode bit.
    Color5 ColorA(uint32_t c)
    {
        // The top bit marks an opaque colour with 5-bit red and green and 4-bit blue. Short
        // channels are widened by repeating their top bits, so blue 9 (1001) becomes 19 (10011).
        if (c & 0x8000)
        {
            const int b = (c >> 1) & 0xF;
            return {(int)((c >> 10) & 31), (int)((c >> 5) & 31), (b << 1) | (b >> 3), 15};
        }
        const int r = (c >> 8) & 0xF, g = (c >> 4) & 0xF, b = (c >> 1) & 0x7;
        // The 3-bit alpha is only doubled, so this form reaches at most 14 of 15; full opacity
        // needs the opaque form.
        return {(r << 1) | (r >> 3), (g << 1) | (g >> 3), (b << 2) | (b >> 1), (int)((c >> 12) & 7) << 1};
    }

    // Takes the whole colour word and reads its upper half. No mode bit is stored there, so blue
    // keeps one bit more than in colour A.
    Color5 ColorB(uint32_t c)
    {
        if (c & 0x80000000u)
            return {(int)((c >> 26) & 31), (int)((c >> 21) & 31), (int)((c >> 16) & 31), 15};
        const int r = (c >> 24) & 0xF, g = (c >> 20) & 0xF, b = (c >> 16) & 0xF;
        return {(r << 1) | (r >> 3), (g << 1) | (g >> 3), (b << 1) | (b >> 3), (int)((c >> 28) & 7) << 1};
    }

    // Rounds up to the next power of two: 4 gives 2 and 5 gives 3.
    int Log2(int v)
    {
        int n = 0;
        while ((1 << n) < v)
            ++n;
        return n;
    }

    // Morton order, y bit below x bit; the longer side's surplus bits on top.
    uint32_t TwiddleIndex(int x, int y, int wordsX, int wordsY)
    {
        // With 8 x 4 words, x = 5 and y = 2 interleave their low two bits to 6; the remaining x
        // bit adds 16, giving word 22.
        const int minBits = std::min(Log2(wordsX), Log2(wordsY));
        uint32_t index = 0;
        for (int i = 0; i < minBits; ++i)
            index |= (uint32_t)(((y >> i) & 1) << (2 * i)) | (uint32_t)(((x >> i) & 1) << (2 * i + 1));
        const int rest = wordsX > wordsY ? (x >> minBits) : (y >> minBits);
        return index | ((uint32_t)rest << (2 * minBits));
    }
}

// Works in two stages: modulation weights are unpacked for the whole grid, then each texel blends
// colours A and B from the four surrounding words and mixes them by its weight. destinationWidth
// is the row pitch in pixels, 4 bytes each. Words beyond sourceBytes read as zero instead of
// failing.
void DecodePVRTC(int format, uint8_t* destination, const uint8_t* source, uint64_t sourceBytes, int width, int height, int destinationWidth)
{
    if (width <= 0 || height <= 0 || !destination || !source)
        return;
    const bool twoBpp = format == kTexFormatPVRTC_RGB2 || format == kTexFormatPVRTC_RGBA2;
    const int wordW = twoBpp ? 8 : 4, wordH = 4;
    // At least two words per side are used, so a 4 x 4 image at 4 bits per texel still reads four
    // words, 32 bytes.
    const int wordsX = std::max(2, width / wordW), wordsY = std::max(2, height / wordH);
    // The texel grid the words cover (at least the image, a power of two per side).
    const int gridW = wordsX * wordW, gridH = wordsY * wordH;

    auto word = [&](int wx, int wy, uint32_t& modulation, uint32_t& colors) {
        // Coordinates wrap around the image. The blend asks for word -1 at the left and top edges,
        // and since % keeps the sign, the added wordsX turns -1 into the last column.
        wx = ((wx % wordsX) + wordsX) % wordsX;
        wy = ((wy % wordsY) + wordsY) % wordsY;
        const uint64_t offset = (uint64_t)TwiddleIndex(wx, wy, wordsX, wordsY) * 8;
        if (offset + 8 > sourceBytes)
        {
            modulation = colors = 0;   // words past the data (sizes that are not powers of two)
            return;
        }
        const uint8_t* p = source + offset;
        modulation = (uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) | ((uint32_t)p[3] << 24);
        colors = (uint32_t)p[4] | ((uint32_t)p[5] << 8) | ((uint32_t)p[6] << 16) | ((uint32_t)p[7] << 24);
    };

    // Modulation weights (eighths towards colour B) for the whole grid; -1 marks punch-through.
    std::vector<int8_t> weights((size_t)gridW * gridH);
    std::vector<uint8_t> interpolationMode;   // 2 bpp: per word, 0 direct, 1 average, 2 horizontal, 3 vertical
    if (twoBpp)
        interpolationMode.assign((size_t)wordsX * wordsY, 0);
    // In punch-through words, value 2 means the halfway colour with zero alpha.
    static const int8_t kWeights4[4] = {0, 3, 5, 8};
    static const int8_t kPunch4[4] = {0, 4, -1, 8};
    for (int wy = 0; wy < wordsY; ++wy)
        for (int wx = 0; wx < wordsX; ++wx)
        {
            uint32_t mod, col;
            word(wx, wy, mod, col);
            // The same bit selects the punch-through table at 4 bits per texel and interpolated
            // weights at 2 bits per texel.
            const bool modeBit = col & 1;
            int8_t* base = &weights[(size_t)(wy * wordH) * gridW + wx * wordW];
            if (!twoBpp)
            {
                for (int y = 0; y < 4; ++y)
                    for (int x = 0; x < 4; ++x)
                    {
                        const int v = (mod >> (2 * (y * 4 + x))) & 3;
                        base[y * gridW + x] = modeBit ? kPunch4[v] : kWeights4[v];
                    }
                continue;
            }
            if (!modeBit)
            {
                for (int y = 0; y < 4; ++y)
                    for (int x = 0; x < 8; ++x)
                        base[y * gridW + x] = ((mod >> (y * 8 + x)) & 1) ? 8 : 0;
                continue;
            }
            // Here 32 bits hold sixteen 2-bit samples for half of the texels. Bit 0, the low bit
            // of the first sample, chooses between the four-neighbour average and a single axis;
            // bit 20, the low bit of the sample at x = 4, y = 2, then chooses the axis. Each
            // borrowed bit is refilled from its sample's high bit, leaving those samples with
            // weight 0 or 8.
            int mode = 1;
            if (mod & 1)
            {
                mode = (mod & (1u << 20)) ? 3 : 2;
                mod = (mod & (1u << 21)) ? (mod | (1u << 20)) : (mod & ~(1u << 20));
            }
            mod = (mod & 2) ? (mod | 1u) : (mod & ~1u);
            interpolationMode[(size_t)wy * wordsX + wx] = (uint8_t)mode;
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 8; ++x)
                {
                    // Only texels with even x + y carry a sample; the rest are filled in below.
                    // Word sides are even, so parity within a word equals parity in the grid.
                    if (((x ^ y) & 1) != 0)
                        continue;
                    base[y * gridW + x] = kWeights4[mod & 3];
                    mod >>= 2;
                }
        }
    if (twoBpp)
    {
        // This pass has to wait until every word is unpacked, because neighbours may lie in
        // adjacent words or wrap to the opposite edge.
        auto at = [&](int x, int y) {
            x = ((x % gridW) + gridW) % gridW;
            y = ((y % gridH) + gridH) % gridH;
            return (int)weights[(size_t)y * gridW + x];
        };
        std::vector<int8_t> filled = weights;
        for (int y = 0; y < gridH; ++y)
            for (int x = 0; x < gridW; ++x)
            {
                const int mode = interpolationMode[(size_t)(y / 4) * wordsX + x / 8];
                if (mode == 0 || ((x ^ y) & 1) == 0)
                    continue;
                int v;
                // Added halves round to nearest: neighbours 8, 5, 3 and 0 give 18 / 4 = 4, and a
                // pair of 8 and 3 gives 12 / 2 = 6.
                if (mode == 1)
                    v = (at(x, y - 1) + at(x, y + 1) + at(x - 1, y) + at(x + 1, y) + 2) / 4;
                else if (mode == 2)
                    v = (at(x - 1, y) + at(x + 1, y) + 1) / 2;
                else
                    v = (at(x, y - 1) + at(x, y + 1) + 1) / 2;
                filled[(size_t)y * gridW + x] = (int8_t)v;
            }
        weights.swap(filled);
    }

    // The four blend weights sum to 16 or 32, the texels in a word. These shifts bring either sum
    // to the same scale: colour 31 becomes 248 and alpha 15 becomes 240.
    const int colorShift = twoBpp ? 2 : 1, alphaShift = twoBpp ? 1 : 0;
    // Neighbouring texels in a row mostly share their four words, so the colours are reloaded only
    // when the word pair changes. INT32_MIN forces the first load.
    int cachedX = INT32_MIN, cachedY = INT32_MIN;
    Color5 a[4], b[4];
    for (int y = 0; y < height; ++y)
    {
        // A word's colours apply at its centre, hence the half-word offset. The division must
        // round down: y = 0 gives py = -2, word -1 and v = 2, where plain truncation would give
        // word 0 and a negative v.
        const int py = y - wordH / 2;
        const int wy0 = (py >= 0 ? py : py - wordH + 1) / wordH;
        const int v = py - wy0 * wordH;
        for (int x = 0; x < width; ++x)
        {
            const int px = x - wordW / 2;
            const int wx0 = (px >= 0 ? px : px - wordW + 1) / wordW;
            const int h = px - wx0 * wordW;
            if (wx0 != cachedX || wy0 != cachedY)
            {
                for (int i = 0; i < 4; ++i)
                {
                    uint32_t mod, col;
                    // Bit 0 of i steps right and bit 1 steps down, matching the order of w00, w10,
                    // w01 and w11 in blend.
                    word(wx0 + (i & 1), wy0 + (i >> 1), mod, col);
                    a[i] = ColorA(col & 0xFFFF);
                    b[i] = ColorB(col);
                }
                cachedX = wx0;
                cachedY = wy0;
            }
            const int w00 = (wordW - h) * (wordH - v), w10 = h * (wordH - v), w01 = (wordW - h) * v, w11 = h * v;
            auto blend = [&](const Color5* c, int Color5::*field) {
                return c[0].*field * w00 + c[1].*field * w10 + c[2].*field * w01 + c[3].*field * w11;
            };
            int ca[4], cb[4];
            int Color5::*const fields[4] = {&Color5::r, &Color5::g, &Color5::b, &Color5::a};
            for (int ch = 0; ch < 3; ++ch)
            {
                int va = blend(a, fields[ch]) >> colorShift, vb = blend(b, fields[ch]) >> colorShift;
                // Repeating the top bits stretches the range to 255: 248 + 7 for colour, and 240 +
                // 15 for alpha below.
                ca[ch] = va + (va >> 5);
                cb[ch] = vb + (vb >> 5);
            }
            {
                int va = blend(a, &Color5::a) >> alphaShift, vb = blend(b, &Color5::a) >> alphaShift;
                ca[3] = va + (va >> 4);
                cb[3] = vb + (vb >> 4);
            }
            int weight = weights[(size_t)(y % gridH) * gridW + (x % gridW)];
            const bool punch = weight < 0;
            // The -1 marker must be replaced before mixing; 4 of 8 gives the even mix of both
            // colours, and alpha is cleared afterwards.
            if (punch)
                weight = 4;
            uint8_t* out = destination + ((size_t)y * destinationWidth + x) * 4;
            for (int ch = 0; ch < 4; ++ch)
                out[ch] = (uint8_t)((ca[ch] * (8 - weight) + cb[ch] * weight) / 8);
            if (punch)
                out[3] = 0;
        }
    }
}
