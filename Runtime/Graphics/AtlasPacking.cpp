/*
 * Packs rectangles into one atlas texture and picks its size and format. ComputeAtlasLayout first
 * reduces oversized inputs and settles the compression mode, then sorts by area and tries to
 * insert each input into a tree of free space. A failed round throws the tree away and retries
 * with a larger atlas or, once both sides are at the maximum, with smaller inputs. The nodes from
 * the successful round are then turned into texture coordinates and pixel slots, so they must
 * outlive that last step.
 */
#include "Runtime/Graphics/AtlasPacking.h"

#include "Runtime/Graphics/TextureFormat.h"

#include <algorithm>
#include <cmath>

AtlasNode::~AtlasNode()
{
    delete child[0];
    delete child[1];
}

void AtlasNode::Reset(float w, float h)
{
    delete child[0];
    delete child[1];
    child[0] = child[1] = nullptr;
    x = y = 0;
    width = w;
    height = h;
    used = false;
}

namespace
{
    // DXT data comes in 4x4 pixel blocks, so aligned cuts round up to a multiple of 4: 30 becomes
    // 32, and 32 stays 32.
    float AlignCut(float s, bool align4)
    {
        if (!align4)
            return s;
        const int v = (int)s;
        return (float)((v + 3) & ~3);
    }
}

// An inner node passes the request to its children, first child first. A free leaf that is large
// enough is split until one piece fits closely. For a 30x30 request with padding 2 in a 64x64
// leaf, the slacks tie, so the first cut is at height 32; the 64x32 piece is then cut at width 32,
// and the 32x32 piece is taken.
AtlasNode* AtlasNode::Insert(float w, float h, bool align4, float p)
{
    AtlasNode* node = this;
    for (;;)
    {
        if (node->child[0])
        {
            if (AtlasNode* found = node->child[0]->Insert(w, h, align4, p))
                return found;
            return node->child[1]->Insert(w, h, align4, p);
        }
        if (node->used)
            return nullptr;
        // Padding is charged once per axis, with half a pixel of tolerance: at padding 2, a 64
        // wide node accepts 62 but not 63. The negated form also refuses NaN.
        if (!(w <= node->width - p + 0.5f && h <= node->height - p + 0.5f))
            return nullptr;
        const float slackW = node->width - w, slackH = node->height - h;
        // The small floor absorbs float error when padding is 0.
        const float exact = std::max(2 * p, 0.00001f);
        if ((slackW <= exact && slackH <= exact) || (align4 && slackW < 4 && slackH < 4))
        {
            node->used = true;
            return node;
        }
        // A block-aligned cut can reach the node's own edge (padding not a multiple of 4);
        // splitting there would repeat forever, so the node is taken as it is.
        const float cut = slackW > slackH ? AlignCut(p + w, align4) : AlignCut(p + h, align4);
        if (cut >= (slackW > slackH ? node->width : node->height))
        {
            node->used = true;
            return node;
        }
        // The cut goes across the axis with more slack, so the second child keeps the larger
        // leftover in one piece for later inputs.
        AtlasNode* a = new AtlasNode();
        AtlasNode* b = new AtlasNode();
        if (slackW > slackH)
        {
            const float s = cut;
            a->x = node->x; a->y = node->y; a->width = s; a->height = node->height;
            b->x = node->x + s; b->y = node->y; b->width = node->width - s; b->height = node->height;
        }
        else
        {
            const float s = cut;
            a->x = node->x; a->y = node->y; a->width = node->width; a->height = s;
            b->x = node->x; b->y = node->y + s; b->width = node->width; b->height = node->height - s;
        }
        node->child[0] = a;
        node->child[1] = b;
        node = a;
    }
}

namespace
{
    // Gives 128 for 117, keeps exact powers, and gives 1 for zero or less. The bound at 1 << 30
    // stops the shift from overflowing.
    int NextPowerOfTwo(int v)
    {
        int p = 1;
        while (p < v && p < (1 << 30))
            p <<= 1;
        return p;
    }

    enum Compression { kNone, kDXT1, kDXT5 };
}

bool ComputeAtlasLayout(const std::vector<AtlasInput>& inputs, int maximumSize, int padding, const AtlasFormatSupport& support, AtlasLayout& out)
{
    const int maximum = std::max(maximumSize, 8);
    const size_t n = inputs.size();
    out = AtlasLayout();
    out.sizes.assign(n * 2, 0);
    Compression mode = kDXT1;
    bool sixteenBit = true;
    bool anyMips = false, allMips = true;
    for (size_t i = 0; i < n; ++i)
    {
        int w = inputs[i].width, h = inputs[i].height;
        bool reduced = false;
        // Halves a side until it is within the maximum: 3000 with a maximum of 1024 goes through
        // 1500 to 750. Width and height are reduced separately, so the aspect ratio can change.
        auto reduce = [&](int v) {
            if (v > maximum && v > 4)
            {
                int half = v;
                do
                {
                    const int from = half;
                    half = from / 2;
                    if (half <= maximum || from <= 9)
                        break;
                } while (true);
                reduced = true;
                return half;
            }
            return v;
        };
        w = reduce(w);
        h = reduce(h);
        if (reduced)
            mode = kNone;
        // The mode only moves from DXT1 to DXT5 to none. One resized or otherwise formatted input
        // therefore rules out compression for the whole atlas, whatever follows it.
        const int f = inputs[i].format;
        if (f == kTexFormatDXT5 && mode == kDXT1)
            mode = kDXT5;
        else if (f != kTexFormatDXT1 && f != kTexFormatDXT5)
            mode = kNone;
        if (f != kTexFormatARGB4444 && f != kTexFormatRGBA4444)
            sixteenBit = false;
        anyMips |= inputs[i].hasMipMaps;
        allMips &= inputs[i].hasMipMaps;
        out.sizes[2 * i] = w;
        out.sizes[2 * i + 1] = h;
    }
    if (anyMips && !allMips)
        mode = kNone;
    out.mipMaps = anyMips;

    out.order.resize(n);
    for (size_t i = 0; i < n; ++i)
        out.order[i] = (int)i;
    // The products are 64-bit so that large areas compare correctly.
    std::sort(out.order.begin(), out.order.end(), [&](int a, int b) {
        return (int64_t)out.sizes[2 * a] * out.sizes[2 * a + 1] > (int64_t)out.sizes[2 * b] * out.sizes[2 * b + 1];
    });

    uint32_t total = 0;
    for (size_t i = 0; i < n; ++i)
        total += (uint32_t)(out.sizes[2 * i] * out.sizes[2 * i + 1]);
    // The first guess comes from the total area: three 100x100 inputs give 30000, whose root 173
    // rounds up to W = 256, and 30000 / 256 = 117 rounds up to H = 128.
    int W = std::min(maximum, NextPowerOfTwo((int)std::sqrt((float)total)));
    int H = std::min(maximum, NextPowerOfTwo((int)(total / (uint32_t)std::max(W, 1))));

    std::vector<AtlasNode*> placed(n, nullptr);
    AtlasNode root;
    int shrinks = 0;
    for (;;)
    {
        // Reset frees the previous round's nodes, so pointers in placed are valid only after a
        // round that placed every input.
        root.Reset((float)W, (float)H);
        bool ok = true;
        for (int index : out.order)
        {
            placed[index] = root.Insert((float)out.sizes[2 * index], (float)out.sizes[2 * index + 1], mode != kNone, (float)padding);
            if (!placed[index])
            {
                ok = false;
                break;
            }
        }
        if (ok)
            break;
        // Growth doubles the shorter side, or the height on a tie, so 256x128 becomes 256x256. At
        // full size the inputs shrink to three quarters instead, 100 to 75, and later rounds pack
        // without block alignment.
        if (W == maximum && H == maximum)
        {
            for (size_t i = 0; i < n; ++i)
                if (out.sizes[2 * i] >= 5 && out.sizes[2 * i + 1] >= 5)
                {
                    out.sizes[2 * i] = out.sizes[2 * i] * 3 / 4;
                    out.sizes[2 * i + 1] = out.sizes[2 * i + 1] * 3 / 4;
                }
            mode = kNone;
            if (++shrinks >= 100)
                return false;
        }
        else if (W == maximum)
            H *= 2;
        else if (H == maximum)
            W *= 2;
        else if (W < H)
            W *= 2;
        else
            H *= 2;
    }

    out.width = W;
    out.height = H;
    out.rects.resize(n);
    out.slots.resize(n);
    for (size_t i = 0; i < n; ++i)
    {
        const AtlasNode* node = placed[i];
        const float w = (float)out.sizes[2 * i], h = (float)out.sizes[2 * i + 1];
        // The texture rectangle covers the input without its padding, while the slot covers the
        // whole node. A 30 pixel input at x = 32 in a 64 wide atlas gets x 0.5 and width 0.46875.
        out.rects[i] = {node->x / W, node->y / H, (node->x + w) / W - node->x / W, (node->y + h) / H - node->y / H};
        out.slots[i] = {node->x, node->y, node->width, node->height};
    }
    out.compressed = mode != kNone;
    if (mode == kDXT1)
        out.format = kTexFormatDXT1;
    else if (mode == kDXT5)
        out.format = kTexFormatDXT5;
    else if (sixteenBit && n > 0)
        out.format = support.argb4444 ? kTexFormatARGB4444 : (support.rgba4444 ? kTexFormatRGBA4444 : kTexFormatARGB32);
    else
        out.format = kTexFormatARGB32;
    return true;
}
