#pragma once
// Packing rectangles into a power-of-two atlas: a rectangle tree that splits free space in two,
// growing the atlas and then shrinking the inputs until everything fits.
#include <cstdint>
#include <vector>

struct AtlasNode
{
    AtlasNode* child[2] = {nullptr, nullptr};
    float x = 0, y = 0, width = 0, height = 0;
    bool used = false;

    AtlasNode() = default;
    AtlasNode(const AtlasNode&) = delete;
    AtlasNode& operator=(const AtlasNode&) = delete;
    ~AtlasNode();
    // The leaf that holds a w x h rectangle (plus padding), or null.
    AtlasNode* Insert(float w, float h, bool align4, float padding);
    void Reset(float w, float h);
};

struct AtlasInput
{
    int width = 0;
    int height = 0;
    int format = 0;
    bool hasMipMaps = false;
};

struct AtlasRect
{
    float x, y, width, height;   // texture coordinates, 0..1
};

struct AtlasLayout
{
    int width = 0;
    int height = 0;
    int format = 0;
    bool compressed = false;
    bool mipMaps = false;
    std::vector<int> order;                // inputs, largest area first
    std::vector<AtlasRect> rects;          // per input
    std::vector<int> sizes;                // per input: width, height after reduction (2 entries each)
    std::vector<AtlasRect> slots;          // per input: the placed node's rectangle, atlas pixels
};

// Device support of the 16-bit atlas formats; both false gives ARGB32.
struct AtlasFormatSupport
{
    bool argb4444 = false;
    bool rgba4444 = false;
};

// False after 100 shrink rounds.
bool ComputeAtlasLayout(const std::vector<AtlasInput>& inputs, int maximumSize, int padding, const AtlasFormatSupport& support, AtlasLayout& out);
