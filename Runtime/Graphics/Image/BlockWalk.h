#pragma once
// The walk the 4 x 4 block decoders share: blocks in stored row order; a block that
// reaches past the data decodes from a zero-filled copy of what is there; each block
// is written clipped to the destination, so a smaller destination is never overrun.
#include <algorithm>
#include <cstdint>
#include <cstring>

struct DecodedBlock
{
    uint8_t rgba[16][4]; // texel (x, y) at index y * 4 + x
};

// decode(const uint8_t* blockBytes, DecodedBlock& out)
template <class Decode>
void WalkBlocks(uint8_t* destination, const uint8_t* source, uint64_t sourceBytes, int width, int height, int dstWidth, int dstHeight,
                uint64_t blockBytes, Decode decode)
{
    if (width <= 0 || height <= 0 || dstWidth <= 0 || dstHeight <= 0)
        return;
    const int cols = (width + 3) / 4, rows = (height + 3) / 4;
    DecodedBlock block;
    uint64_t offset = 0;
    uint8_t partial[16];
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c, offset += blockBytes)
        {
            const int x0 = 4 * c, y0 = 4 * r;
            if (x0 >= dstWidth || y0 >= dstHeight)
                continue;
            const uint8_t* p = source + offset;
            if (offset + blockBytes > sourceBytes)
            {
                memset(partial, 0, sizeof(partial));
                if (offset < sourceBytes)
                    memcpy(partial, source + offset, (size_t)(sourceBytes - offset));
                p = partial;
            }
            decode(p, block);
            const int w = std::min(4, dstWidth - x0), h = std::min(4, dstHeight - y0);
            for (int y = 0; y < h; ++y)
                memcpy(destination + ((size_t)(y0 + y) * dstWidth + x0) * 4, block.rgba[y * 4], (size_t)w * 4);
        }
}
