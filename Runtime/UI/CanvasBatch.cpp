/*
 * Groups the drawable sub-meshes of a canvas's entries into batches and draw calls, and writes
 * their transformed vertices and 16-bit indices into shared buffers. A rebuild runs in fixed
 * stages: list the instructions, give them depths by overlap and sort them, form draw calls with
 * one record per instruction, then write geometry from those records. Each stage reads what the
 * one before left in a Scratch and a BatchRun. GenerateCanvasBatches runs the stages on the
 * calling thread; ScheduleCanvasBatchJobs runs them as chained jobs, or in place for a small
 * canvas, and is paired with WaitForCanvasBatchJobs. Entries are pointed to, not copied, so they
 * must stay put until the rebuild ends.
 */
#include "Runtime/UI/CanvasBatch.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <utility>

#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/Core/Math/SRGB.h"
#include "Runtime/Objects/BaseObject.h"

// One interleaved stream. Each offset is the previous one plus that channel's size: 12 bytes for
// three floats, 4 for the colour, 8 for each pair of coordinates, so the tangent starts at 44 and
// a vertex ends at 60. The fields of UIVertex, which WriteGeometry fills, must keep to these
// offsets.
ChannelLayout GetUIVertexChannelLayout()
{
    ChannelLayout layout;
    auto set = [&](int channel, uint8_t offset, uint8_t format, uint8_t dimension) {
        layout.channels[channel].stream = 0;
        layout.channels[channel].offset = offset;
        layout.channels[channel].format = format;
        layout.channels[channel].dimension = dimension;
    };
    set(kShaderChannelVertex, 0, kChannelFormatFloat, 3);
    set(kShaderChannelNormal, 12, kChannelFormatFloat, 3);
    set(kShaderChannelColor, 24, kChannelFormatColor, 4);
    set(kShaderChannelTexCoord0, 28, kChannelFormatFloat, 2);
    set(kShaderChannelTexCoord1, 36, kChannelFormatFloat, 2);
    set(kShaderChannelTangent, 44, kChannelFormatFloat, 4);
    return layout;
}

// The maxima are stored negated so that one kind of comparison covers both sides of each axis:
// a.packedMin[l] < b.packedMax[l] in all four lanes means a and b overlap with some area. Lane 2,
// for instance, reads -a.max.x < -b.min.x, which is b.min.x < a.max.x. Compared with itself, a
// rect passes only when its width and height are above zero.
void CanvasRect::Set(const MinMaxAABB& b)
{
    packedMin[0] = b.m_Min.x, packedMin[1] = b.m_Min.y, packedMin[2] = -b.m_Max.x, packedMin[3] = -b.m_Max.y;
    packedMax[0] = b.m_Max.x, packedMax[1] = b.m_Max.y, packedMax[2] = -b.m_Min.x, packedMax[3] = -b.m_Min.y;
}

// Derives bounds, rect and flat from localBounds and matrix, so it has to run again after either
// of them changes and before the next rebuild.
void CanvasEntry::UpdateBounds()
{
    bounds = MinMaxAABB();
    // An inverted box means there is nothing to enclose; bounds then keeps its initial empty state
    // instead of being stretched around meaningless corners.
    if (localBounds.m_Min.x <= localBounds.m_Max.x)
        for (int i = 0; i < 8; ++i)
        {
            // The three low bits of i pick minimum or maximum per axis, so 0 to 7 visits each
            // corner once: i = 5 takes max x, min y, max z. All eight are needed because a
            // rotation can make any corner the extreme one.
            const Vector3f corner((i & 1) ? localBounds.m_Max.x : localBounds.m_Min.x, (i & 2) ? localBounds.m_Max.y : localBounds.m_Min.y,
                                  (i & 4) ? localBounds.m_Max.z : localBounds.m_Min.z);
            bounds.Encapsulate(matrix.MultiplyPoint3(corner));
        }
    rect.Set(bounds);
    // An entry counts as lying in the canvas plane while its depth stays within 0.001 of zero.
    // Others take no part in the overlap grid and get a depth of their own in AssignDepths.
    flat = std::fabs(bounds.m_Min.z) <= 0.001f && std::fabs(bounds.m_Max.z) <= 0.001f;
}

// The entry owns one reference to its mesh. Null is accepted and gives the current reference up.
void CanvasEntry::SetMesh(SharedMeshData* data)
{
    if (data == mesh)
        return;
    // The new reference is taken before the old one is released, so data is already held if that
    // release has side effects.
    if (data)
        data->AddRef();
    if (mesh)
        mesh->Release();
    mesh = data;
}

// Unlike BeginRun, which leaves the geometry buffers at their last size, this empties the vertices
// and indices as well.
void CanvasBatchOutput::Clear()
{
    batches.clear();
    drawCalls.clear();
    bounds = MinMaxAABB();
    vertices.clear();
    indices.clear();
    sortedDepths.clear();
}

float CanvasSRGBToLinear(float v)
{
    return SRGBToLinear(v);
}

namespace
{
// One drawable sub-mesh of an entry (or a nested-canvas placeholder); the rest is read from the entry.
struct Instruction
{
    // Points into the caller's entry array, which therefore must not move or be freed during a
    // rebuild.
    const CanvasEntry* entry;
    const SubMesh* subMesh;   // null: the empty record
    int32_t material;
    // Place of this instruction in its list. AssignDepths and BuildBatches look instructions up by
    // it, so it must match the real position.
    int32_t index;
    uint32_t VertexCount() const { return subMesh ? subMesh->vertexCount : 0; }
    uint32_t IndexCount() const { return subMesh ? subMesh->indexCount : 0; }
};

// One key per instruction. The fields are filled by AssignDepths; the two packed words are derived
// from them just before the sort.
struct SortKey
{
    int32_t index;
    int32_t depth;
    int32_t material;
    uint32_t texture;
    // The order below packed into two words (set by PackSortKey before sorting).
    uint64_t high;
    uint64_t low;
};

// Signed values flipped into unsigned order.
uint64_t OrderBits(int32_t v) { return uint64_t(uint32_t(v) ^ 0x80000000u); }
// Comparing high first and low second gives the same result as comparing depth, material, texture
// and index in turn. Flipping the sign bit is what makes this work for negative values: -1 becomes
// 0x7FFFFFFF and 0 becomes 0x80000000, so -1 still sorts first.
void PackSortKey(SortKey& k)
{
    k.high = OrderBits(k.depth) << 32 | OrderBits(k.material);
    k.low = uint64_t(k.texture) << 32 | OrderBits(k.index);
}


// The tolerance applies to each component by itself, so clip rects that differ only by rounding do
// not split a draw call.
bool SameClip(const Vector4f& a, const Vector4f& b)
{
    return std::fabs(a.x - b.x) <= 1e-6f && std::fabs(a.y - b.y) <= 1e-6f && std::fabs(a.z - b.z) <= 1e-6f && std::fabs(a.w - b.w) <= 1e-6f;
}

// Whether N may share a batch with the earlier E (the alpha texture is not compared).
bool CanShare(const Instruction& n, const Instruction& e)
{
    const CanvasEntry& a = *n.entry;
    const CanvasEntry& b = *e.entry;
    // The earlier instruction needs no such test, because AssignDepths never puts nested or
    // non-flat entries into the grid.
    if (!a.flat || a.nested)
        return false;
    // Equal material and texture matter beyond the render state: at the same depth they leave the
    // index to decide the sort, so the later instruction is still drawn over the earlier one.
    if (n.material != e.material || a.clipping != b.clipping || a.texture != b.texture || a.alphaOnly != b.alphaOnly)
        return false;
    if (a.clipping && !SameClip(a.clipRect, b.clipRect))
        return false;
    return true;
}

// Whether a later instruction may join the draw call that started with first.
bool JoinsDrawCall(const Instruction& first, const Instruction& i)
{
    const CanvasEntry& f = *first.entry;
    const CanvasEntry& e = *i.entry;
    // Compares with the first instruction of the call and not with the previous one, so small clip
    // differences cannot add up along a run. Flatness is not tested: candidates are neighbours in
    // sorted order, and joining them keeps that order.
    return !e.nested && i.material == first.material && e.clipping == f.clipping && e.texture == f.texture && e.alphaOnly == f.alphaOnly &&
           (!f.clipping || SameClip(f.clipRect, e.clipRect));
}

// floor and ceil for cell coordinates, without the library call.
int32_t FloorToInt(float v)
{
    // The cast truncates towards zero, which is one too high for negative fractions: -0.5 becomes
    // 0, 0 > -0.5, and the result is -1. The value must fit an int32_t.
    const int32_t i = int32_t(v);
    return i - (float(i) > v ? 1 : 0);
}
int32_t CeilToInt(float v)
{
    // Truncation is one too low for positive fractions: 2.5 becomes 2, 2 < 2.5, and the result is
    // 3.
    const int32_t i = int32_t(v);
    return i + (float(i) < v ? 1 : 0);
}

bool DefaultMaterialCheck(int32_t id) { return id != 0 && FindObjectByInstanceID(id) != nullptr; }

struct GridCell
{
    // Runs parallel to rects: entry r of both describes the same instruction. The depth is
    // relative to the current base depth, not the final one.
    std::vector<std::pair<int32_t, int32_t>> keys;   // instruction index, relative depth
    std::vector<CanvasRect> rects;
    // Clearing the vectors keeps their memory, so a reused dense cell seldom allocates.
    void Clear()
    {
        keys.clear();
        rects.clear();
    }
};

// What WriteGeometry needs to know about one instruction, stored at its sorted position. The mesh
// and matrix are borrowed from the entry; no reference is taken.
struct DrawRecord
{
    const SharedMeshData* mesh = nullptr;
    int32_t firstVertex = 0, vertexCount = 0, firstIndexByte = 0, indexCount = 0;
    const Matrix4x4f* matrix = nullptr;
    ColorRGBAf color;
    // Place in the output of the first vertex of the draw call this record belongs to; the written
    // indices count from there.
    int32_t drawCallVertexStart = 0;
    // Stays false for nested placeholders and for instructions dropped by BuildBatches. These take
    // no room in the buffers.
    bool valid = false;
};

// Per-thread memory of the rebuilds, kept between them.
// The two words of a sort key; the low word's bottom half is the instruction index.
struct PackedSortKey
{
    uint64_t high;
    uint64_t low;
};

// The synchronous path uses one of these per thread. Each CanvasBatchJob has its own, since the
// stages of a scheduled rebuild may run on different threads and must still see the same data.
struct Scratch
{
    std::vector<PackedSortKey> packed;
    std::vector<SortKey> unsortedKeys;
    std::vector<Instruction> list;
    std::vector<SortKey> keys;
    std::vector<DrawRecord> records;
    // Dense grid, which grows but never shrinks. Cells are expected to be empty whenever
    // AssignDepths starts, and touched lists the ones that may need clearing.
    std::vector<GridCell> cells;
    std::vector<int32_t> touched;
    std::map<std::pair<int32_t, int32_t>, GridCell> sparse;
};
Scratch& GetScratch()
{
    thread_local Scratch scratch;
    return scratch;
}

// check(entry index, sub-mesh index, material instance ID): whether the material resolves.
template <class Check>
void GenerateInstructions(const CanvasEntry* entries, int firstEntry, int entryEnd, bool screenSpace, const Check& check, std::vector<Instruction>& out,
                          int& vertexTotal, int& indexTotal, MinMaxAABB& bounds)
{
    // Replaces the contents of out, but adds to vertexTotal, indexTotal and bounds, so the caller
    // has to reset those beforehand.
    out.clear();
    out.reserve(size_t(entryEnd - firstEntry));
    for (int e = firstEntry; e < entryEnd; ++e)
    {
        const CanvasEntry& entry = entries[e];
        bool nonEmpty = true;
        // In screen space an entry whose rect has no width or no height is skipped. The negated
        // comparison also rejects a rect holding NaN. Without screenSpace such entries are kept.
        if (screenSpace)
            for (int l = 0; l < 4; ++l)
                if (!(entry.rect.packedMin[l] < entry.rect.packedMax[l]))
                    nonEmpty = false;
        const bool drawable = nonEmpty && entry.mesh && !entry.culled && entry.groupAlpha > 0.0f && entry.color.a > 0.0f;
        // The body runs at least once, so a nested canvas with no sub-meshes still yields its
        // placeholder. An ordinary entry without sub-meshes gets a null subMesh here, counts zero
        // vertices and is dropped below.
        for (int k = 0; k == 0 || k < entry.subMeshCount; ++k)
        {
            Instruction in;
            in.entry = &entry;
            in.subMesh = k < entry.subMeshCount ? &entry.subMeshes[k] : nullptr;
            in.material = k < entry.subMeshCount ? entry.materials[k] : 0;
            // A placeholder passes unconditionally, even when culled or transparent. For the rest
            // the material check comes last, so it is not called for sub-meshes that are already
            // ruled out.
            const bool renderable = entry.nested || (drawable && in.VertexCount() != 0 && in.IndexCount() != 0 && check(e, k, in.material));
            if (!renderable)
                continue;
            // Numbered from zero within this list; when groups are generated separately,
            // CombineGroupsJob numbers them again.
            in.index = int32_t(out.size());
            out.push_back(in);
            if (!entry.nested)
            {
                vertexTotal += int(in.VertexCount());
                indexTotal += int(in.IndexCount());
            }
            bounds.Encapsulate(entry.bounds.m_Min);
            bounds.Encapsulate(entry.bounds.m_Max);
        }
    }
}

// Depths by overlap on a grid; the placeholders and renderers out of the canvas plane
// separate what comes before them from what comes after.
void AssignDepths(const std::vector<Instruction>& list, const MinMaxAABB& listBounds, int cellSize, Scratch& scratch)
{
    std::vector<SortKey>& keys = scratch.keys;
    keys.resize(list.size());
    // At least 1, which keeps the divisions below away from zero.
    const float c = float(std::max(cellSize, 1));
    // A dense grid over the list's bounds when it is small enough, else a sparse one.
    int32_t gx0 = 0, gy0 = 0, gnx = 0, gny = 0;
    bool dense = false;
    if (listBounds.m_Min.x <= listBounds.m_Max.x)
    {
        // Worked out in double and checked before the casts, so huge bounds select the sparse grid
        // instead of overflowing. With cells of 100 and x from -50 to 250 this gives 3 - (-1) + 1
        // = 5 columns, numbered -1 to 3.
        const double nx = std::ceil(double(listBounds.m_Max.x) / c) - std::floor(double(listBounds.m_Min.x) / c) + 1;
        const double ny = std::ceil(double(listBounds.m_Max.y) / c) - std::floor(double(listBounds.m_Min.y) / c) + 1;
        if (nx > 0 && ny > 0 && nx * ny <= 4096.0)
        {
            dense = true;
            gx0 = int32_t(std::floor(listBounds.m_Min.x / c));
            gy0 = int32_t(std::floor(listBounds.m_Min.y / c));
            gnx = int32_t(nx);
            gny = int32_t(ny);
            if (scratch.cells.size() < size_t(gnx) * size_t(gny))
                scratch.cells.resize(size_t(gnx) * size_t(gny));
        }
    }
    scratch.touched.clear();
    scratch.sparse.clear();
    auto cellAt = [&](int32_t x, int32_t y) -> GridCell& {
        if (dense)
        {
            const int32_t i = (y - gy0) * gnx + (x - gx0);
            GridCell& cell = scratch.cells[size_t(i)];
            // An empty cell is noted on lookup because the caller may be about to fill it. The
            // search and the insertion below can both list the same cell; clearing it twice does
            // no harm.
            if (cell.keys.empty())
                scratch.touched.push_back(i);
            return cell;
        }
        return scratch.sparse[{x, y}];
    };
    auto clearGrid = [&] {
        for (int32_t i : scratch.touched)
            scratch.cells[size_t(i)].Clear();
        scratch.touched.clear();
        scratch.sparse.clear();
    };
    // runningDepth is the greatest depth handed out so far; baseDepth is added to the relative
    // depths found since the last separator.
    int32_t runningDepth = 0, baseDepth = 0;
    bool inRun = false;
    for (size_t i = 0; i < list.size(); ++i)
    {
        const Instruction& in = list[i];
        const CanvasEntry& e = *in.entry;
        SortKey& key = keys[i];
        key.index = in.index;
        key.material = in.material;
        key.texture = uint32_t(e.texture);
        if (e.nested || !e.flat)
        {
            // Each separator gets a depth above everything before it. After flat depths 0 and 1, a
            // placeholder gets 2, a second one in a row gets 3, and the next flat instruction
            // starts at 4.
            key.depth = ++runningDepth;
            inRun = true;
            continue;
        }
        if (inRun)
        {
            // Everything already in the grid lies below the new base depth, so it can no longer
            // affect the result. The stored relative depths would also be wrong against the new
            // base.
            clearGrid();
            baseDepth = runningDepth + 1;
            inRun = false;
        }
        // The upper cell is the ceiling minus one, so an edge that lies exactly on a border does
        // not reach into the next cell. With cells of 100, x from 0 to 100 covers cell 0 alone,
        // and x from 130 to 250 covers cells 1 and 2.
        int32_t x0 = FloorToInt(e.bounds.m_Min.x / c), x1 = CeilToInt(e.bounds.m_Max.x / c) - 1;
        int32_t y0 = FloorToInt(e.bounds.m_Min.y / c), y1 = CeilToInt(e.bounds.m_Max.y / c) - 1;
        if (dense)
        {
            // The clamp keeps the index computed by cellAt inside the dense array, even if
            // rounding here differs from rounding when the grid was sized.
            x0 = std::max(x0, gx0), y0 = std::max(y0, gy0);
            x1 = std::min(x1, gx0 + gnx - 1), y1 = std::min(y1, gy0 + gny - 1);
        }
        int32_t relative = 0;
        for (int32_t x = x0; x <= x1; ++x)
            for (int32_t y = y0; y <= y1; ++y)
            {
                GridCell& cell = cellAt(x, y);
                int32_t greatest = -1;
                // True while the instruction can share with each overlapping one at the greatest
                // depth. With overlaps at depths 0, 1 and 1 it gets 1 if it can share with both at
                // depth 1, and 2 if either refuses.
                bool shares = true;
                for (size_t r = 0; r < cell.keys.size(); ++r)
                {
                    if (!CanvasRect::Overlap(cell.rects[r], e.rect))
                        continue;
                    const int32_t d = cell.keys[r].second;
                    if (d > greatest)
                    {
                        greatest = d;
                        // A greater depth starts the answer afresh; whether lower ones could be
                        // shared with no longer matters.
                        shares = CanShare(in, list[size_t(cell.keys[r].first)]);
                    }
                    else if (d == greatest && shares)
                        shares = CanShare(in, list[size_t(cell.keys[r].first)]);
                }
                const int32_t cellDepth = greatest < 0 ? 0 : (shares ? greatest : greatest + 1);
                // The most demanding cell wins, since the instruction must lie above what it
                // covers in any of them.
                relative = std::max(relative, cellDepth);
            }
        // Recorded in a second pass, because the depth is final only after all the cells have been
        // searched.
        for (int32_t x = x0; x <= x1; ++x)
            for (int32_t y = y0; y <= y1; ++y)
            {
                GridCell& cell = cellAt(x, y);
                cell.keys.push_back({in.index, relative});
                cell.rects.push_back(e.rect);
            }
        key.depth = baseDepth + relative;
        runningDepth = std::max(runningDepth, key.depth);
    }
    // Leaves the cells empty for the next rebuild that uses this scratch.
    clearGrid();
}

ColorRGBAf RecordColor(const ColorRGBAf& canvas, const CanvasEntry& e, bool linear)
{
    ColorRGBAf c;
    // In linear space both factors are converted before they are multiplied; converting the
    // product instead would give another colour. Alpha is never converted.
    if (linear)
    {
        c.r = CanvasSRGBToLinear(canvas.r) * CanvasSRGBToLinear(e.color.r);
        c.g = CanvasSRGBToLinear(canvas.g) * CanvasSRGBToLinear(e.color.g);
        c.b = CanvasSRGBToLinear(canvas.b) * CanvasSRGBToLinear(e.color.b);
    }
    else
    {
        c.r = canvas.r * e.color.r;
        c.g = canvas.g * e.color.g;
        c.b = canvas.b * e.color.b;
    }
    c.a = canvas.a * e.color.a * e.groupAlpha;
    return c;
}

// Walks the sorted instructions once. A new batch begins at a placeholder or a change of material,
// and within a batch a new draw call begins when JoinsDrawCall refuses or the vertex limit is
// reached. No geometry is touched here; a record per instruction tells WriteGeometry what to copy.
void BuildBatches(const std::vector<Instruction>& list, const std::vector<SortKey>& order, const ColorRGBAf& canvasColor, bool linear, CanvasBatchOutput& out,
                  std::vector<DrawRecord>& records)
{
    // Only the valid flag needs resetting: a valid record is written whole.
    records.resize(order.size());
    for (DrawRecord& r : records)
        r.valid = false;
    auto at = [&](size_t i) -> const Instruction& { return list[size_t(order[i].index)]; };
    // Vertices and indices placed so far over all draw calls. WriteGeometry repeats this count
    // with P and Q, and the two must advance alike or the ranges point at the wrong data.
    uint32_t V = 0, I = 0;
    size_t i = 0;
    while (i < order.size())
    {
        CanvasBatch batch;
        const Instruction& head = at(i);
        if (head.entry->nested)
        {
            // A placeholder becomes a batch of its own with no draw calls; firstDrawCall marks
            // where in the order the nested canvas belongs.
            batch.nested = true;
            batch.firstDrawCall = int32_t(out.drawCalls.size());
            out.batches.push_back(batch);
            ++i;
            continue;
        }
        batch.material = head.material;
        batch.firstDrawCall = int32_t(out.drawCalls.size());
        while (i < order.size() && !at(i).entry->nested && at(i).material == batch.material)
        {
            const Instruction& first = at(i);
            const CanvasEntry& fe = *first.entry;
            CanvasDrawCall call;
            call.properties.texture = fe.texture;
            call.properties.alphaTexture = fe.alphaTexture;
            call.properties.texelSize = fe.texelSize;
            call.properties.textureSampleAdd = fe.alphaOnly ? Vector4f(1, 1, 1, 0) : Vector4f(0, 0, 0, 0);
            call.properties.useClipRect = fe.clipping ? 1.0f : 0.0f;
            // The entry stores position and size, the draw call two corners: (10, 20, 100, 50)
            // becomes (10, 20, 110, 70). An unclipped call gets infinite limits.
            call.properties.clipRect = fe.clipping ? Vector4f(fe.clipRect.x, fe.clipRect.y, fe.clipRect.x + fe.clipRect.z, fe.clipRect.y + fe.clipRect.w)
                                                   : Vector4f(-INFINITY, -INFINITY, INFINITY, INFINITY);
            call.range.topology = kPrimitiveTriangles;
            // Two bytes per index. If earlier calls placed 8 vertices and 12 indices, this one
            // starts at byte 24 with base vertex 8.
            call.range.firstIndexByte = 2 * I;
            call.range.baseVertex = V;
            call.range.firstVertex = 0;
            const uint32_t start = V;
            size_t taken = 0;
            while (i < order.size() && JoinsDrawCall(first, at(i)))
            {
                const Instruction& in = at(i);
                const CanvasEntry& e = *in.entry;
                // Indices are 16-bit and count from the start of the draw call, which is why its
                // vertices are limited. Reaching the limit ends the call but not the batch: the
                // outer loop opens another call with the same material.
                if ((V - start) + in.VertexCount() > uint32_t(kMaxCanvasDrawCallVertices))
                {
                    // An instruction no draw call can hold is dropped, so the builder moves on.
                    if (taken == 0)
                    {
                        ++i;
                        continue;
                    }
                    break;
                }
                DrawRecord& r = records[i];
                r.mesh = e.mesh;
                r.firstVertex = int32_t(in.subMesh->firstVertex);
                r.vertexCount = int32_t(in.subMesh->vertexCount);
                r.firstIndexByte = int32_t(in.subMesh->firstByte);
                r.indexCount = int32_t(in.subMesh->indexCount);
                r.matrix = &e.matrix;
                r.color = RecordColor(canvasColor, e, linear);
                r.drawCallVertexStart = int32_t(start);
                r.valid = true;
                V += in.VertexCount();
                I += in.IndexCount();
                out.bounds.Encapsulate(e.bounds.m_Min);
                out.bounds.Encapsulate(e.bounds.m_Max);
                ++taken;
                ++i;
            }
            // Each instruction looked at was dropped, so no empty draw call is added; i has
            // already moved past them.
            if (taken == 0)
                continue;
            call.range.vertexCount = V - call.range.baseVertex;
            call.range.indexCount = I - call.range.firstIndexByte / 2;
            out.drawCalls.push_back(call);
            ++batch.drawCallCount;
        }
        // A batch whose instructions were all dropped is left out as well.
        if (batch.drawCallCount > 0)
            out.batches.push_back(batch);
    }
}

template <class T>
const uint8_t* Channel(const VertexData& vd, int channel, int format, int dimension, uint32_t& stride)
{
    // Without a pointer the stride is zero, so callers test the pointer before reading.
    const uint8_t* p = vd.GetChannelPointer(channel, format, dimension);
    stride = p ? vd.GetChannelStride(channel) : 0;
    return p;
}

uint8_t PackUnit(float v)
{
    // Clamping first keeps the cast within a byte. Adding 0.5 rounds to nearest: 0.5 gives 127.5 +
    // 0.5 = 128, and 1.0 gives 255.5, cut to 255.
    v = std::min(std::max(v, 0.0f), 1.0f);
    return uint8_t(v * 255.0f + 0.5f);
}

void WriteGeometry(const std::vector<DrawRecord>& records, bool linear, UIVertex* vertices, size_t vertexCapacity, uint16_t* indices, size_t indexCapacity)
{
    // Next free vertex and index in the output. Both advance for every valid record, including one
    // whose source range is missing, so later records land where their draw calls expect them.
    size_t P = 0, Q = 0;
    // Worked out again only when they change from one record to the next: the
    // channels of the mesh, the normal matrix with what missing channels read as,
    // and the record colour's packing.
    const SharedMeshData* lastMesh = nullptr;
    uint32_t sp = 0, sn = 0, sc = 0, s0 = 0, s1 = 0, st = 0;
    const uint8_t *pos = nullptr, *nrm = nullptr, *col = nullptr, *uv0 = nullptr, *uv1 = nullptr, *tan = nullptr;
    bool haveLinear = false;
    float lastLinear[9] = {};
    Matrix4x4f normalMatrix = Matrix4x4f::identity;
    Vector3f fixedNormal(0, 0, -1), fixedTangent(1, 0, 0);
    bool haveColor = false;
    ColorRGBAf lastColor(0, 0, 0, 0);
    ColorRGBA32 fixedColor;
    bool keepColors = false;
    for (const DrawRecord& r : records)
    {
        if (!r.valid)
            continue;
        const VertexData& vd = r.mesh->m_VertexData;
        const uint32_t meshVertices = vd.GetVertexCount();
        const size_t meshIndices = r.mesh->m_IndexBuffer.size() / 2;
        // Ranges that the mesh data does not hold are left out rather than read past its end.
        if (uint64_t(r.firstVertex) + uint64_t(r.vertexCount) > meshVertices || uint64_t(r.firstIndexByte / 2) + uint64_t(r.indexCount) > meshIndices ||
            P + size_t(r.vertexCount) > vertexCapacity || Q + size_t(r.indexCount) > indexCapacity)
        {
            // The gap is filled with blank vertices and zero indices. Triangles whose three
            // indices are equal have no area, so nothing is drawn for this record.
            for (int32_t v = 0; v < r.vertexCount && P + size_t(v) < vertexCapacity; ++v)
                vertices[P + size_t(v)] = UIVertex{};
            for (int32_t j = 0; j < r.indexCount && Q + size_t(j) < indexCapacity; ++j)
                indices[Q + size_t(j)] = 0;
            P += size_t(r.vertexCount);
            Q += size_t(r.indexCount);
            continue;
        }
        // Neighbouring records often share a mesh, in which case the channel pointers and strides
        // found earlier still hold.
        if (r.mesh != lastMesh)
        {
            lastMesh = r.mesh;
            pos = Channel<float>(vd, kShaderChannelVertex, kChannelFormatFloat, 3, sp);
            nrm = Channel<float>(vd, kShaderChannelNormal, kChannelFormatFloat, 3, sn);
            col = Channel<uint8_t>(vd, kShaderChannelColor, kChannelFormatColor, 4, sc);
            uv0 = Channel<float>(vd, kShaderChannelTexCoord0, kChannelFormatFloat, 2, s0);
            uv1 = Channel<float>(vd, kShaderChannelTexCoord1, kChannelFormatFloat, 2, s1);
            tan = Channel<float>(vd, kShaderChannelTangent, kChannelFormatFloat, 4, st);
        }
        const Matrix4x4f& m = *r.matrix;
        // The upper 3x3 part alone. Elements 12 to 14 are left out of the comparison, so records
        // that differ only in position share one normal matrix.
        const float linearPart[9] = {m.m_Data[0], m.m_Data[1], m.m_Data[2], m.m_Data[4], m.m_Data[5], m.m_Data[6], m.m_Data[8], m.m_Data[9], m.m_Data[10]};
        if (!haveLinear || std::memcmp(linearPart, lastLinear, sizeof(lastLinear)) != 0)
        {
            haveLinear = true;
            std::memcpy(lastLinear, linearPart, sizeof(lastLinear));
            normalMatrix = m;
            const float len = std::sqrt(m.m_Data[0] * m.m_Data[0] + m.m_Data[1] * m.m_Data[1] + m.m_Data[2] * m.m_Data[2]);
            // Takes the scale out of normals and tangents by dividing by the length of the first
            // axis: a uniform scale of 2 gives back unit vectors. A length near zero is left alone
            // to avoid dividing by it.
            if (len > 1e-6f && len != 1.0f)
            {
                const float inverse = 1.0f / len;
                for (int c = 0; c < 3; ++c)
                    for (int row = 0; row < 3; ++row)
                        normalMatrix.Get(row, c) *= inverse;
            }
            // What a missing channel reads as is the same for every vertex of the record.
            fixedNormal = normalMatrix.MultiplyVector3(Vector3f(0, 0, -1));
            fixedTangent = normalMatrix.MultiplyVector3(Vector3f(1, 0, 0));
        }
        // The record's colour is already linear when linear is set, so the vertex colour is
        // converted before the two are multiplied. Alpha is simply scaled: 128 with a record alpha
        // of 0.5 gives 64.
        auto packColor = [&](const ColorRGBA32& c) {
            float cr = c.r / 255.0f, cg = c.g / 255.0f, cb = c.b / 255.0f;
            if (linear)
                cr = CanvasSRGBToLinear(cr), cg = CanvasSRGBToLinear(cg), cb = CanvasSRGBToLinear(cb);
            return ColorRGBA32(PackUnit(cr * r.color.r), PackUnit(cg * r.color.g), PackUnit(cb * r.color.b), PackUnit(c.a / 255.0f * r.color.a));
        };
        if (!haveColor || !(r.color.r == lastColor.r && r.color.g == lastColor.g && r.color.b == lastColor.b && r.color.a == lastColor.a))
        {
            haveColor = true;
            lastColor = r.color;
            // A mesh without a colour channel reads as white, so each of its vertices gets the
            // record's colour itself.
            fixedColor = packColor(ColorRGBA32(255, 255, 255, 255));
            // A white, opaque record in gamma space leaves vertex colours as they are.
            keepColors = !linear && r.color.r == 1.0f && r.color.g == 1.0f && r.color.b == 1.0f && r.color.a == 1.0f;
        }
        // The usual image and text vertex (position, colour, one set of coordinates, kept
        // colours): the same values as the general loop below, without its tests.
        if (pos && col && uv0 && !nrm && !uv1 && !tan && keepColors)
        {
            const Vector4f tangent(fixedTangent.x, fixedTangent.y, fixedTangent.z, -1.0f);
            for (int32_t v = 0; v < r.vertexCount; ++v)
            {
                const size_t src = size_t(r.firstVertex + v);
                UIVertex& out = vertices[P + size_t(v)];
                Vector3f p;
                // Channels are addressed as bytes at an arbitrary stride; memcpy reads them
                // without relying on alignment.
                std::memcpy(&p, pos + src * sp, sizeof(p));
                out.position = m.MultiplyPoint3(p);
                out.normal = fixedNormal;
                std::memcpy(&out.color, col + src * sc, sizeof(out.color));
                std::memcpy(&out.uv0, uv0 + src * s0, sizeof(out.uv0));
                out.uv1 = Vector2f(0, 0);
                out.tangent = tangent;
            }
        }
        else
        for (int32_t v = 0; v < r.vertexCount; ++v)
        {
            const size_t src = size_t(r.firstVertex + v);
            UIVertex& out = vertices[P + size_t(v)];
            // Without a position channel the vertices all fall on the entry's origin.
            Vector3f p(0, 0, 0);
            if (pos)
                std::memcpy(&p, pos + src * sp, sizeof(p));
            out.position = m.MultiplyPoint3(p);
            if (nrm)
            {
                Vector3f n;
                std::memcpy(&n, nrm + src * sn, sizeof(n));
                out.normal = normalMatrix.MultiplyVector3(n);
            }
            else
                out.normal = fixedNormal;
            if (col)
            {
                ColorRGBA32 c;
                std::memcpy(&c, col + src * sc, sizeof(c));
                out.color = keepColors ? c : packColor(c);
            }
            else
                out.color = fixedColor;
            if (uv0)
                std::memcpy(&out.uv0, uv0 + src * s0, sizeof(out.uv0));
            else
                out.uv0 = Vector2f(0, 0);
            if (uv1)
                std::memcpy(&out.uv1, uv1 + src * s1, sizeof(out.uv1));
            else
                out.uv1 = Vector2f(0, 0);
            if (tan)
            {
                Vector4f tg;
                std::memcpy(&tg, tan + src * st, sizeof(tg));
                const Vector3f tv = normalMatrix.MultiplyVector3(Vector3f(tg.x, tg.y, tg.z));
                // The fourth component is carried over as it is; only the direction is
                // transformed.
                out.tangent = Vector4f(tv.x, tv.y, tv.z, tg.w);
            }
            else
                out.tangent = Vector4f(fixedTangent.x, fixedTangent.y, fixedTangent.z, -1.0f);
        }
        const uint16_t* source = r.mesh->GetIndices() + r.firstIndexByte / 2;
        // Moves an index from the mesh's numbering to the draw call's. For a sub-mesh whose first
        // vertex is 4, written at P = 108 in a call starting at 100, the shift is 108 - 100 - 4 =
        // 4, so source index 5 becomes 9, which is output vertex 109, the second of this record.
        // The shift can be negative, hence the signed arithmetic.
        const int32_t shift = int32_t(P) - r.drawCallVertexStart - r.firstVertex;
        for (int32_t j = 0; j < r.indexCount; ++j)
            indices[Q + size_t(j)] = uint16_t(int32_t(source[j]) + shift);
        P += size_t(r.vertexCount);
        Q += size_t(r.indexCount);
    }
}
// What the stages of one rebuild share.
struct BatchRun
{
    // Borrowed from the caller, as is out. Both must outlive the rebuild, including its jobs.
    const CanvasEntry* entries = nullptr;
    int entryCount = 0;
    int vertexTotal = 0;
    int indexTotal = 0;
    CanvasBatchInfo info;
    ColorRGBAf canvasColor;
    bool linear = false;
    CanvasBatchOutput* out = nullptr;
    // Of the kept instructions.
    int vertices = 0;
    int indices = 0;
    MinMaxAABB listBounds;
};

// Empties the output; false when there is nothing to build.
bool BeginRun(BatchRun& r, const CanvasEntry* entries, int entryCount, int vertexTotal, int indexTotal, const CanvasBatchInfo& info, float canvasAlpha,
              bool linear, CanvasBatchOutput& out)
{
    // The output is emptied before the early return, so a canvas with nothing to build does not
    // keep its old batches. Vertices and indices stay as they were, and no draw call refers to
    // them.
    out.batches.clear();
    out.drawCalls.clear();
    out.bounds = MinMaxAABB();
    out.sortedDepths.clear();
    r = BatchRun();
    r.out = &out;
    if (entryCount <= 0 || vertexTotal <= 0 || indexTotal <= 0)
        return false;
    // The canvas alpha is rounded to one of 256 steps and turned back: 0.5 becomes 128, then 128 /
    // 255, about 0.502.
    const uint8_t a = uint8_t(std::min(std::max(std::trunc(canvasAlpha * 255.0f + 0.5f), 0.0f), 255.0f));
    r.entries = entries;
    r.entryCount = entryCount;
    r.vertexTotal = vertexTotal;
    r.indexTotal = indexTotal;
    r.info = info;
    r.canvasColor = ColorRGBAf(1.0f, 1.0f, 1.0f, a / 255.0f);
    r.linear = linear;
    return true;
}

// Leaves scratch.keys in drawing order for BuildBatches, and the matching depths in the output.
void SortStage(BatchRun& r, Scratch& scratch)
{
    const std::vector<Instruction>& list = scratch.list;
    if (list.empty())
        return;
    const MinMaxAABB& b = r.listBounds;
    const float extent = b.m_Min.x <= b.m_Max.x ? std::max(b.m_Max.x - b.m_Min.x, b.m_Max.y - b.m_Min.y) : 0.0f;
    // Cells grow with the larger side of the list's bounds: a bucketSize of 0.25 over an extent of
    // 1000 gives 250, unless the minimum is higher.
    const int cellSize = std::max(r.info.minimumCellSize, int(std::trunc(r.info.bucketSize * extent)));
    AssignDepths(list, b, cellSize, scratch);
    // Depth, then material (signed), then texture (unsigned), then index: sorted as
    // pairs of words (moved and compared cheaply), then the keys gathered in that order.
    std::vector<PackedSortKey>& packed = scratch.packed;
    packed.resize(scratch.keys.size());
    for (size_t i = 0; i < scratch.keys.size(); ++i)
    {
        PackSortKey(scratch.keys[i]);
        packed[i] = PackedSortKey{scratch.keys[i].high, scratch.keys[i].low};
    }
    // The index makes every key distinct, so the unstable sort still gives one fixed order.
    std::sort(packed.begin(), packed.end(), [](const PackedSortKey& x, const PackedSortKey& y) { return x.high != y.high ? x.high < y.high : x.low < y.low; });
    scratch.unsortedKeys.swap(scratch.keys);
    scratch.keys.resize(packed.size());
    // Undoing the sign flip on the lower half of the low word gives back the instruction index,
    // which is also the key's place before sorting.
    for (size_t i = 0; i < packed.size(); ++i)
        scratch.keys[i] = scratch.unsortedKeys[size_t(uint32_t(packed[i].low) ^ 0x80000000u)];
    r.out->sortedDepths.reserve(scratch.keys.size());
    for (const SortKey& k : scratch.keys)
        r.out->sortedDepths.push_back(k.depth);
}

void BuildStage(BatchRun& r, Scratch& scratch)
{
    if (!scratch.list.empty())
        BuildBatches(scratch.list, scratch.keys, r.canvasColor, r.linear, *r.out, scratch.records);
}

void GeometryStage(BatchRun& r, Scratch& scratch)
{
    // BuildStage skips an empty list too, so the records would still be those of an earlier
    // rebuild.
    if (scratch.list.empty())
        return;
    // The buffers hold what the entries announced; what the instructions kept fits inside.
    CanvasBatchOutput& out = *r.out;
    // Dropped or filtered sub-meshes leave a tail that is not written in this rebuild; the draw
    // call ranges end before it.
    out.vertices.resize(size_t(std::max(r.vertexTotal, r.vertices)));
    out.indices.resize(size_t(std::max(r.indexTotal, r.indices)));
    WriteGeometry(scratch.records, r.linear, out.vertices.data(), out.vertices.size(), out.indices.data(), out.indices.size());
}
} // namespace

void GenerateCanvasBatches(const CanvasEntry* entries, int entryCount, int vertexTotal, int indexTotal, const CanvasBatchInfo& info, float canvasAlpha,
                           bool linearColorSpace, CanvasBatchOutput& out, CanvasMaterialCheck materialCheck)
{
    BatchRun run;
    Scratch& scratch = GetScratch();
    scratch.list.clear();
    if (!BeginRun(run, entries, entryCount, vertexTotal, indexTotal, info, canvasAlpha, linearColorSpace, out))
        return;
    const CanvasMaterialCheck check = materialCheck ? materialCheck : &DefaultMaterialCheck;
    // The indices GenerateInstructions passes are ignored here; materials are checked directly by
    // instance ID, on this thread.
    GenerateInstructions(entries, 0, entryCount, info.screenSpace, [check](int, int, int32_t id) { return check(id); }, scratch.list, run.vertices, run.indices,
                         run.listBounds);
    SortStage(run, scratch);
    BuildStage(run, scratch);
    GeometryStage(run, scratch);
}

// ---- the chain on the job system

struct CanvasBatchJob
{
    BatchRun run;
    Scratch scratch;
    // Bit k of entry e: material k of that entry resolved when the rebuild was scheduled.
    std::vector<uint8_t> materialResolves;
    struct Group
    {
        int begin = 0;
        int end = 0;
        std::vector<Instruction> list;
        int vertices = 0;
        int indices = 0;
        MinMaxAABB bounds;
    };
    // Each group is written by a single GenerateGroupJob, so the parallel part needs no locking.
    // The lists keep their memory between rebuilds.
    Group groups[kMaxJobRanges];
    unsigned groupCount = 0;
};

namespace
{
void GenerateGroupJob(void* user, unsigned g)
{
    CanvasBatchJob& job = *static_cast<CanvasBatchJob*>(user);
    CanvasBatchJob::Group& group = job.groups[g];
    // Groups are reused and GenerateInstructions adds to these values, so they start from zero
    // here.
    group.vertices = group.indices = 0;
    group.bounds = MinMaxAABB();
    const uint8_t* resolves = job.materialResolves.data();
    // Reads the bits gathered at scheduling time, so no object lookup happens inside a job.
    GenerateInstructions(job.run.entries, group.begin, group.end, job.run.info.screenSpace,
                         [resolves](int e, int k, int32_t) { return (resolves[e] >> k & 1) != 0; }, group.list, group.vertices, group.indices,
                         group.bounds);
}

// The groups' kept instructions, in group order, renumbered to their places.
void CombineGroupsJob(void* user)
{
    CanvasBatchJob& job = *static_cast<CanvasBatchJob*>(user);
    std::vector<Instruction>& list = job.scratch.list;
    list.clear();
    for (unsigned g = 0; g < job.groupCount; ++g)
    {
        const CanvasBatchJob::Group& group = job.groups[g];
        list.insert(list.end(), group.list.begin(), group.list.end());
        job.run.vertices += group.vertices;
        job.run.indices += group.indices;
        // A group that kept nothing has inverted bounds, which must not be merged in.
        if (group.bounds.m_Min.x <= group.bounds.m_Max.x)
        {
            job.run.listBounds.Encapsulate(group.bounds.m_Min);
            job.run.listBounds.Encapsulate(group.bounds.m_Max);
        }
    }
    // The groups each numbered from zero. Without this step the lookups by index in AssignDepths
    // and BuildBatches would find the wrong instructions.
    for (size_t i = 0; i < list.size(); ++i)
        list[i].index = int32_t(i);
}

void SortJob(void* user)
{
    CanvasBatchJob& job = *static_cast<CanvasBatchJob*>(user);
    SortStage(job.run, job.scratch);
}

void BuildJob(void* user)
{
    CanvasBatchJob& job = *static_cast<CanvasBatchJob*>(user);
    BuildStage(job.run, job.scratch);
}

void GeometryJob(void* user)
{
    CanvasBatchJob& job = *static_cast<CanvasBatchJob*>(user);
    GeometryStage(job.run, job.scratch);
}
} // namespace

void ScheduleCanvasBatchJobs(CanvasBatchJobs& jobs, const CanvasEntry* entries, int entryCount, int vertexTotal, int indexTotal, const CanvasBatchInfo& info,
                             float canvasAlpha, bool linearColorSpace, CanvasBatchOutput& out, CanvasMaterialCheck materialCheck)
{
    // A rebuild still in flight uses the same job memory, so it has to finish before that memory
    // is reset.
    WaitForCanvasBatchJobs(jobs);
    if (!jobs.job)
        jobs.job = new CanvasBatchJob();
    CanvasBatchJob& job = *jobs.job;
    job.scratch.list.clear();
    // Set before the early returns, so WaitForCanvasBatchJobs returns true after each schedule,
    // even when nothing was built or the work was done in place.
    jobs.running = true;
    if (!BeginRun(job.run, entries, entryCount, vertexTotal, indexTotal, info, canvasAlpha, linearColorSpace, out))
        return;

    const CanvasMaterialCheck check = materialCheck ? materialCheck : &DefaultMaterialCheck;
    job.materialResolves.assign(size_t(entryCount), 0);
    // The material check runs here, on the calling thread; the jobs see only its result as bits.
    // Entries without a mesh keep zero bits, and placeholders are never checked.
    for (int e = 0; e < entryCount; ++e)
    {
        const CanvasEntry& entry = entries[e];
        if (entry.nested || !entry.mesh)
            continue;
        uint8_t bits = 0;
        for (int k = 0; k < std::min(entry.subMeshCount, int(kMaxCanvasSubMeshes)); ++k)
            if (check(entry.materials[k]))
                bits = uint8_t(bits | (1u << k));
        job.materialResolves[size_t(e)] = bits;
    }

    // A small canvas is batched in place: scheduling its four jobs cost more than the work and
    // allocated on every rebuild (a canvas of bars following moving characters rebuilds each frame).
    constexpr int kInlineCanvasEntries = 256;
    const bool threaded = JobSystemExists() && entryCount >= kInlineCanvasEntries;
    const int groups = threaded ? std::max(1, std::min(GetJobQueue().ComputeJobRangeCount(uint32_t(entryCount), 1024), int(kMaxJobRanges))) : 1;
    job.groupCount = unsigned(groups);
    // The last group takes the remainder: 1000 entries in 3 groups give 0 to 333, 333 to 666 and
    // 666 to 1000.
    const int per = entryCount / groups;
    for (int g = 0; g < groups; ++g)
    {
        job.groups[g].begin = g * per;
        job.groups[g].end = g + 1 == groups ? entryCount : (g + 1) * per;
    }
    if (!threaded)
    {
        // The same functions in the same order as the jobs below, so both paths give the same
        // output.
        GenerateGroupJob(&job, 0);
        CombineGroupsJob(&job);
        SortJob(&job);
        BuildJob(&job);
        GeometryJob(&job);
        return;
    }
    // Each job depends on the fence of the one before. Only the last fence is kept in jobs, which
    // is enough because GeometryJob cannot start until the rest are done.
    JobFence generated, sorted, built;
    ScheduleJobForEach(generated, &GenerateGroupJob, &job, job.groupCount, &CombineGroupsJob);
    ScheduleJobDepends(sorted, &SortJob, &job, generated);
    ScheduleJobDepends(built, &BuildJob, &job, sorted);
    ScheduleJobDepends(jobs.fence, &GeometryJob, &job, built);
}

// Returns true once per schedule, when there was a rebuild to finish; further calls return false
// until the next one. After it returns, the output can be read and the entries changed.
bool WaitForCanvasBatchJobs(CanvasBatchJobs& jobs)
{
    if (!jobs.running)
        return false;
    SyncFence(jobs.fence);
    jobs.running = false;
    return true;
}

void DestroyCanvasBatchJobs(CanvasBatchJobs& jobs)
{
    // The jobs work inside this memory, so they must be done before it is deleted. The null
    // pointer lets a later schedule allocate a new one.
    WaitForCanvasBatchJobs(jobs);
    delete jobs.job;
    jobs.job = nullptr;
}
