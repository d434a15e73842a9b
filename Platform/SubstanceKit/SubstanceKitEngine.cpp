/*
 * Loads a linked block into a handle and renders its outputs on the CPU. The parser fills maps
 * keyed by UID, input pushes overwrite values or images in them, output pushes queue UIDs, and a
 * start takes the queue and computes each pixel from the node behind each channel. The pixels lie
 * in memory from the context's malloc callback and go to its output callback. A handle keeps a
 * plain pointer to its context, so the context must outlive every start.
 */
#include "Platform/SubstanceKit/SubstanceKit.h"
#include "Platform/SubstanceKit/SubstanceKitGraph.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <sstream>
#include <vector>

using namespace SubstanceKitGraph;

struct SubstanceContext
{
    SubstanceMallocCallback malloc = nullptr;
    SubstanceOutputCallback output = nullptr;
};

namespace
{
struct EngineOutput
{
    uint32_t uid = 0;
    uint32_t format = 0;
    int32_t mipmaps = 1;
    SubstanceChannelTable table{};
};

struct EngineValue
{
    uint32_t type = 0;
    // Integer inputs are held as floats too; a pushed image goes to the handle's images instead.
    float v[4] = {0, 0, 0, 0};
};

// Largest side a rendered output may have: 2^12.
constexpr int kMaxOutputLog2 = 12;
}

struct SubstanceHandle
{
    SubstanceContext* context = nullptr;
    void* userData = nullptr;
    std::vector<uint32_t> inputs;          // pushable inputs by index
    std::map<uint32_t, EngineValue> values; // every input and constant by UID
    std::map<uint32_t, Node> nodes;
    std::map<uint32_t, EngineOutput> outputs;
    // UIDs waiting for the next start, in push order and without duplicates.
    std::vector<uint32_t> pushed;
    struct Image
    {
        uint32_t width = 0, height = 0;
        std::vector<uint8_t> pixels;   // RGBA rows from the top, packed
    };
    std::map<uint32_t, Image> images;  // image inputs' pushed pixels by UID
    // Set stores the record here; it counts as applied only once Apply has copied it to the next
    // field.
    uint8_t pendingHardware[kSubstanceHardwareRecordSize] = {};
    uint8_t appliedHardware[kSubstanceHardwareRecordSize] = {};
    uint32_t starts = 0;
    uint32_t rendered = 0;

    // Never null: a UID without a value reads as four zeros, so rendering needs no check of a
    // node's references.
    const float* Value(uint32_t uid) const
    {
        static const float kZero[4] = {0, 0, 0, 0};
        auto it = values.find(uid);
        return it == values.end() ? kZero : it->second.v;
    }
};

namespace
{
// Fills the handle line by line and may leave it partly filled on failure, so the caller must
// discard it then. Blank lines are skipped; an unknown word, a short line, or a type, kind or
// channel out of range fails the whole block.
bool ParseLinkedBlock(const uint8_t* bytes, size_t size, SubstanceHandle& h)
{
    if (!bytes || size == 0)
        return false;
    std::istringstream in(std::string(reinterpret_cast<const char*>(bytes), size));
    std::string line;
    if (!std::getline(in, line) || line != "sbslnk 1")
        return false;
    while (std::getline(in, line))
    {
        std::istringstream words(line);
        std::string word;
        if (!(words >> word))
            continue;
        if (word == "input" || word == "const")
        {
            uint32_t uid = 0;
            EngineValue v;
            if (!(words >> uid >> v.type >> v.v[0] >> v.v[1] >> v.v[2] >> v.v[3]) || !IsValidInputType(v.type))
                return false;
            h.values[uid] = v;
            // A constant gets a value but no index, so it cannot be pushed; the order of the input
            // lines gives the indices.
            if (word == "input")
                h.inputs.push_back(uid);
        }
        else if (word == "node")
        {
            Node n;
            if (!(words >> n.uid >> n.kind >> n.refs[0] >> n.refs[1] >> n.refs[2] >> n.sizeInput) || n.kind > kImage)
                return false;
            h.nodes[n.uid] = n;
        }
        else if (word == "out")
        {
            EngineOutput o;
            if (!(words >> o.uid >> o.format >> o.mipmaps))
                return false;
            for (SubstanceChannel& c : o.table.channels)
                if (!(words >> c.sourceUID >> c.sourceChannel >> c.levelAt0 >> c.levelAt1) || c.sourceChannel > 3)
                    return false;
            if (!(words >> o.table.levelsUsed))
                return false;
            h.outputs[o.uid] = o;
        }
        else
            return false;
    }
    // Checked after the loop, so an out line may come before its nodes. Start looks nodes up with
    // operator[], which would insert an empty node for an unknown UID.
    for (const auto& o : h.outputs)
        for (const SubstanceChannel& c : o.second.table.channels)
            if (!h.nodes.count(c.sourceUID))
                return false;
    return !h.outputs.empty();
}

void OutputSize(const SubstanceHandle& h, const Node& n, int& width, int& height)
{
    // Log2 of the sides, so a graph without a size input renders at 256 x 256.
    int lw = 8, lh = 8;
    if (n.sizeInput != 0)
    {
        const float* v = h.Value(n.sizeInput);
        lw = (int)v[0];
        lh = (int)v[1];
    }
    // The clamp keeps the shift in range: 10 gives 1024, -3 gives 1, and 20 gives 4096, which
    // still fits the delivered image's 16-bit sides.
    width = 1 << std::clamp(lw, 0, kMaxOutputLog2);
    height = 1 << std::clamp(lh, 0, kMaxOutputLog2);
}

// The colour of a node at a pixel, four floats.
void NodeColour(const SubstanceHandle& h, const Node& n, int x, int y, int width, int height, float out[4])
{
    if (n.kind == kImage)
    {
        static const float kNone[4] = {0, 0, 0, 0};
        auto it = h.images.find(n.refs[0]);
        if (it == h.images.end() || it->second.pixels.empty())
        {
            std::memcpy(out, kNone, sizeof(kNone));
            return;
        }
        const SubstanceHandle::Image& image = it->second;
        // Outputs run from the bottom row, images pushed from the top row: turned over here.
        const size_t ix = (size_t)((int64_t)x * image.width / width), iy = (size_t)((int64_t)(height - 1 - y) * image.height / height);
        // With a 4 x 4 output and a 2 x 2 image, x = 3 and y = 0 give ix = 3 * 2 / 4 = 1 and iy =
        // 3 * 2 / 4 = 1: the image's bottom right pixel, at byte (1 * 2 + 1) * 4 = 12.
        const uint8_t* p = &image.pixels[(iy * image.width + ix) * 4];
        for (int k = 0; k < 4; ++k)
            out[k] = p[k] / 255.0f;
        return;
    }
    const float* c = h.Value(n.refs[0]);
    if (n.kind == kChecker)
    {
        const int cells = std::max(1, (int)h.Value(n.refs[0])[0]);
        // The products are 64-bit, so a large cell count does not overflow before the division. At
        // width 256 with 4 cells, x = 64 gives column 1; in row 0 the sum is odd and the second
        // colour is taken.
        const int column = (int)((int64_t)x * cells / width), row = (int)((int64_t)y * cells / height);
        c = h.Value((column + row) % 2 == 0 ? n.refs[1] : n.refs[2]);
    }
    std::memcpy(out, c, sizeof(float) * 4);
}

// Rounds to the nearest byte after clamping: 0.5 gives 127.5 and so 128, 1.7 gives 255.
uint8_t ToByte(float v) { return (uint8_t)std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f); }
}

uint32_t substanceContextInit(SubstanceContext** context, SubstanceMallocCallback malloc, SubstanceOutputCallback output)
{
    if (!context || !malloc || !output)
        return kSubstanceBadArgument;
    *context = new SubstanceContext{malloc, output};
    return kSubstanceOK;
}

uint32_t substanceContextRelease(SubstanceContext* context)
{
    delete context;
    return kSubstanceOK;
}

uint32_t substanceHandleInit(SubstanceHandle** handle, SubstanceContext* context, const uint8_t* bytes, size_t size, void* userData)
{
    if (!handle || !context)
        return kSubstanceBadArgument;
    SubstanceHandle* h = new SubstanceHandle();
    h->context = context;
    h->userData = userData;
    // The caller's pointer is set only once the whole block has parsed; on failure it is left as
    // it was.
    if (!ParseLinkedBlock(bytes, size, *h))
    {
        delete h;
        return kSubstanceBadData;
    }
    *handle = h;
    return kSubstanceOK;
}

uint32_t substanceHandleGetInputDesc(SubstanceHandle* handle, uint32_t index, SubstanceInputDescriptor* descriptor)
{
    if (!handle || !descriptor)
        return kSubstanceBadArgument;
    if (index >= handle->inputs.size())
        return kSubstanceIndexOutOfRange;
    descriptor->uid = handle->inputs[index];
    descriptor->type = handle->values[descriptor->uid].type;
    return kSubstanceOK;
}

uint32_t substanceHandlePushSetInput(SubstanceHandle* handle, uint32_t flags, uint32_t index, uint32_t type, const void* value, void*)
{
    if (!handle)
        return kSubstanceBadArgument;
    if (index >= handle->inputs.size())
        return kSubstanceIndexOutOfRange;
    EngineValue& v = handle->values[handle->inputs[index]];
    // Comes before the hint flag is looked at, so a hint must name the right type as well.
    if (type != v.type)
        return kSubstanceTypeMismatch;
    if (flags & kSubstanceFlagHint)
        return kSubstanceOK;
    if (!value)
        return kSubstanceBadArgument;
    if (type == 5)
    {
        SubstanceKitInputImage d;
        // Copied out rather than cast, so the value needs no particular alignment.
        std::memcpy(&d, value, sizeof(d));
        if (!d.pixels && d.width == 0 && d.height == 0)
        {
            handle->images.erase(handle->inputs[index]);   // no image: the input is empty again
            return kSubstanceOK;
        }
        // The width limit is tested before d.width * 4 is computed, so that product cannot
        // overflow. Rows may be padded.
        if (!d.pixels || d.width == 0 || d.height == 0 || d.width > 4096 || d.height > 4096 || d.rowBytes < d.width * 4 || d.format != 0)
            return kSubstanceBadArgument;
        SubstanceHandle::Image& image = handle->images[handle->inputs[index]];
        image.width = d.width, image.height = d.height;
        image.pixels.resize((size_t)d.width * d.height * 4);
        // Row by row, to drop the padding: with width 3 and rowBytes 16, the second row is read
        // from byte 16 and stored at byte 12.
        for (uint32_t row = 0; row < d.height; ++row)
            std::memcpy(&image.pixels[(size_t)row * d.width * 4], static_cast<const uint8_t*>(d.pixels) + (size_t)row * d.rowBytes, (size_t)d.width * 4);
        return kSubstanceOK;
    }
    // Components beyond the type's own count keep what the block gave them.
    const uint32_t n = ComponentCount(type);
    for (uint32_t k = 0; k < n; ++k)
    {
        // Integer types arrive as 32-bit integers and are converted here, so rendering deals in
        // floats alone.
        if (type == 4 || type >= 8)
        {
            int32_t i = 0;
            std::memcpy(&i, static_cast<const uint8_t*>(value) + k * 4, 4);
            v.v[k] = (float)i;
        }
        else
            std::memcpy(&v.v[k], static_cast<const uint8_t*>(value) + k * 4, 4);
    }
    return kSubstanceOK;
}

uint32_t substanceHandlePushOutputs(SubstanceHandle* handle, uint32_t flags, const uint32_t* uids, uint32_t count, uint32_t)
{
    if (!handle || (!uids && count != 0))
        return kSubstanceBadArgument;
    // Every UID is checked before the first is queued, so a failing call changes nothing.
    for (uint32_t i = 0; i < count; ++i)
        if (!handle->outputs.count(uids[i]))
            return kSubstanceUnknownUID;
    if (flags & kSubstanceFlagHint)
        return kSubstanceOK;
    for (uint32_t i = 0; i < count; ++i)
        if (std::find(handle->pushed.begin(), handle->pushed.end(), uids[i]) == handle->pushed.end())
            handle->pushed.push_back(uids[i]);
    return kSubstanceOK;
}

uint32_t substanceHandleStart(SubstanceHandle* handle, uint32_t)
{
    if (!handle)
        return kSubstanceBadArgument;
    ++handle->starts;
    std::vector<uint32_t> work;
    // Empties the queue before rendering: a second start renders nothing until outputs are pushed
    // again, and a push made by the output callback is left for the next start.
    work.swap(handle->pushed);
    for (uint32_t uid : work)
    {
        const EngineOutput& o = handle->outputs[uid];
        // The output takes the size of its red channel's source.
        const Node& sizing = handle->nodes[o.table.channels[0].sourceUID];
        int width = 0, height = 0;
        OutputSize(*handle, sizing, width, height);
        const size_t bytes = (size_t)width * (size_t)height * 4;
        uint8_t* pixels = static_cast<uint8_t*>(handle->context->malloc(bytes, 16));
        if (!pixels)
            return kSubstanceOutOfMemory;
        float colour[4];
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                uint8_t* p = pixels + ((size_t)y * (size_t)width + (size_t)x) * 4;
                for (int c = 0; c < 4; ++c)
                {
                    const SubstanceChannel& ch = o.table.channels[c];
                    // Each channel may read a different node, so a node is evaluated for every
                    // channel, at the output's size rather than its own graph's.
                    NodeColour(*handle, handle->nodes[ch.sourceUID], x, y, width, height, colour);
                    float v = colour[ch.sourceChannel];
                    // Levels map 0..1 linearly: with levelAt0 = 1 and levelAt1 = 0 the channel is
                    // inverted, so 0.25 becomes 0.75 and is stored as 191.
                    if (o.table.levelsUsed)
                        v = ch.levelAt0 + (ch.levelAt1 - ch.levelAt0) * v;
                    p[c] = ToByte(v);
                }
            }
        SubstanceKitImage image{pixels, (uint16_t)width, (uint16_t)height, 0, 0, 1, 0};
        ++handle->rendered;
        handle->context->output(handle, uid, image, handle->userData);
    }
    return kSubstanceOK;
}

uint32_t substanceHandleEndBatch(SubstanceHandle* handle)
{
    if (!handle)
        return kSubstanceBadArgument;
    // Drops outputs pushed but not started; started ones have already left the queue.
    handle->pushed.clear();
    return kSubstanceOK;
}

uint32_t substanceHandleSetHardwareResources(SubstanceHandle* handle, const uint8_t record[kSubstanceHardwareRecordSize])
{
    if (!handle || !record)
        return kSubstanceBadArgument;
    std::memcpy(handle->pendingHardware, record, kSubstanceHardwareRecordSize);
    return kSubstanceOK;
}

uint32_t substanceHandleApplyHardwareResources(SubstanceHandle* handle)
{
    if (!handle)
        return kSubstanceBadArgument;
    std::memcpy(handle->appliedHardware, handle->pendingHardware, kSubstanceHardwareRecordSize);
    return kSubstanceOK;
}

uint32_t substanceHandleRelease(SubstanceHandle* handle)
{
    delete handle;
    return kSubstanceOK;
}

const uint8_t* substanceHandleAppliedHardwareResources(const SubstanceHandle* handle) { return handle ? handle->appliedHardware : nullptr; }
uint32_t substanceHandleStartCount(const SubstanceHandle* handle) { return handle ? handle->starts : 0; }
uint32_t substanceHandleRenderedCount(const SubstanceHandle* handle) { return handle ? handle->rendered : 0; }
