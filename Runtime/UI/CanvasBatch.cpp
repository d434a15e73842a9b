#include "Runtime/UI/CanvasBatch.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <utility>

#include "Runtime/Objects/BaseObject.h"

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

void CanvasRect::Set(const MinMaxAABB& b)
{
    packedMin[0] = b.m_Min.x, packedMin[1] = b.m_Min.y, packedMin[2] = -b.m_Max.x, packedMin[3] = -b.m_Max.y;
    packedMax[0] = b.m_Max.x, packedMax[1] = b.m_Max.y, packedMax[2] = -b.m_Min.x, packedMax[3] = -b.m_Min.y;
}

void CanvasEntry::UpdateBounds()
{
    bounds = MinMaxAABB();
    if (localBounds.m_Min.x <= localBounds.m_Max.x)
        for (int i = 0; i < 8; ++i)
        {
            const Vector3f corner((i & 1) ? localBounds.m_Max.x : localBounds.m_Min.x, (i & 2) ? localBounds.m_Max.y : localBounds.m_Min.y,
                                  (i & 4) ? localBounds.m_Max.z : localBounds.m_Min.z);
            bounds.Encapsulate(matrix.MultiplyPoint3(corner));
        }
    rect.Set(bounds);
    flat = std::fabs(bounds.m_Min.z) <= 0.001f && std::fabs(bounds.m_Max.z) <= 0.001f;
}

void CanvasEntry::SetMesh(SharedMeshData* data)
{
    if (data == mesh)
        return;
    if (data)
        data->AddRef();
    if (mesh)
        mesh->Release();
    mesh = data;
}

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
    if (v <= 0.04045f)
        return v / 12.92f;
    if (v < 1.0f)
        return std::pow((v + 0.055f) / 1.055f, 2.4f);
    if (v == 1.0f)
        return 1.0f;
    return std::pow(v, 2.2f);
}

namespace
{
struct Instruction
{
    int32_t material;
    int32_t texture;
    int32_t alphaTexture;
    Vector4f texelSize;
    const SharedMeshData* mesh;
    SubMesh subMesh;
    int32_t index;
    const Matrix4x4f* matrix;
    CanvasRect rect;
    MinMaxAABB bounds;
    ColorRGBAf color;
    float groupAlpha;
    Vector4f clipRect;
    bool alphaOnly, clipping, nested, flat, culled;
};

struct SortKey
{
    int32_t index;
    int32_t depth;
    int32_t material;
    uint32_t texture;
};

bool SortKeyLess(const SortKey& a, const SortKey& b)
{
    if (a.depth != b.depth)
        return a.depth < b.depth;
    if (a.material != b.material)
        return a.material < b.material;
    if (a.texture != b.texture)
        return a.texture < b.texture;
    return a.index < b.index;
}

bool SameClip(const Vector4f& a, const Vector4f& b)
{
    return std::fabs(a.x - b.x) <= 1e-6f && std::fabs(a.y - b.y) <= 1e-6f && std::fabs(a.z - b.z) <= 1e-6f && std::fabs(a.w - b.w) <= 1e-6f;
}

// Whether N may share a batch with the earlier E (the alpha texture is not compared).
bool CanShare(const Instruction& n, const Instruction& e)
{
    if (!n.flat || n.nested)
        return false;
    if (n.material != e.material || n.clipping != e.clipping || n.texture != e.texture || n.alphaOnly != e.alphaOnly)
        return false;
    if (n.clipping && !SameClip(n.clipRect, e.clipRect))
        return false;
    return true;
}

// Whether a later instruction may join the draw call that started with first.
bool JoinsDrawCall(const Instruction& first, const Instruction& i)
{
    return !i.nested && i.material == first.material && i.clipping == first.clipping && i.texture == first.texture && i.alphaOnly == first.alphaOnly &&
           (!first.clipping || SameClip(first.clipRect, i.clipRect));
}

bool DefaultMaterialCheck(int32_t id) { return id != 0 && FindObjectByInstanceID(id) != nullptr; }

struct GridCell
{
    std::vector<std::pair<int32_t, int32_t>> keys;   // instruction index, relative depth
    std::vector<CanvasRect> rects;
};

struct DrawRecord
{
    const SharedMeshData* mesh = nullptr;
    int32_t firstVertex = 0, vertexCount = 0, firstIndexByte = 0, indexCount = 0;
    const Matrix4x4f* matrix = nullptr;
    ColorRGBAf color;
    int32_t drawCallVertexStart = 0;
    bool valid = false;
};

void GenerateInstructions(const CanvasEntry* entries, int entryCount, bool screenSpace, CanvasMaterialCheck check, std::vector<Instruction>& out,
                          int& vertexTotal, int& indexTotal, MinMaxAABB& bounds)
{
    out.reserve(size_t(entryCount) * 2);
    for (int e = 0; e < entryCount; ++e)
    {
        const CanvasEntry& entry = entries[e];
        for (int k = 0; k == 0 || k < entry.subMeshCount; ++k)
        {
            Instruction in;
            in.material = k < entry.subMeshCount ? entry.materials[k] : 0;
            in.texture = entry.texture;
            in.alphaTexture = entry.alphaTexture;
            in.texelSize = entry.texelSize;
            in.mesh = entry.mesh;
            in.subMesh = k < entry.subMeshCount ? entry.subMeshes[k] : SubMesh();
            if (k >= entry.subMeshCount)
            {
                in.subMesh.localAABB = AABB::zero;
                in.subMesh.indexCount = in.subMesh.vertexCount = 0;
            }
            in.matrix = &entry.matrix;
            in.rect = entry.rect;
            in.bounds = entry.bounds;
            in.color = entry.color;
            in.groupAlpha = entry.groupAlpha;
            in.clipRect = entry.clipRect;
            in.alphaOnly = entry.alphaOnly, in.clipping = entry.clipping, in.nested = entry.nested, in.flat = entry.flat, in.culled = entry.culled;
            bool renderable = in.nested;
            if (!renderable)
            {
                bool nonEmpty = true;
                if (screenSpace)
                    for (int l = 0; l < 4; ++l)
                        if (!(in.rect.packedMin[l] < in.rect.packedMax[l]))
                            nonEmpty = false;
                renderable = nonEmpty && in.mesh && in.subMesh.vertexCount != 0 && in.subMesh.indexCount != 0 && !in.culled && in.groupAlpha > 0.0f &&
                             in.color.a > 0.0f && check(in.material);
            }
            if (!renderable)
                continue;
            in.index = int32_t(out.size());
            out.push_back(in);
            if (!in.nested)
            {
                vertexTotal += int(in.subMesh.vertexCount);
                indexTotal += int(in.subMesh.indexCount);
            }
            bounds.Encapsulate(in.bounds.m_Min);
            bounds.Encapsulate(in.bounds.m_Max);
        }
    }
}

// Depths by overlap on a grid; the placeholders and renderers out of the canvas plane
// separate what comes before them from what comes after.
void AssignDepths(const std::vector<Instruction>& list, int cellSize, std::vector<SortKey>& keys)
{
    keys.resize(list.size());
    std::map<std::pair<int32_t, int32_t>, GridCell> grid;
    int32_t runningDepth = 0, baseDepth = 0;
    bool inRun = false;
    const float c = float(std::max(cellSize, 1));
    for (size_t i = 0; i < list.size(); ++i)
    {
        const Instruction& in = list[i];
        SortKey& key = keys[i];
        key.index = in.index;
        key.material = in.material;
        key.texture = uint32_t(in.texture);
        if (in.nested || !in.flat)
        {
            key.depth = ++runningDepth;
            inRun = true;
            continue;
        }
        if (inRun)
        {
            grid.clear();
            baseDepth = runningDepth + 1;
            inRun = false;
        }
        const int32_t x0 = int32_t(std::floor(in.bounds.m_Min.x / c)), x1 = int32_t(std::ceil(in.bounds.m_Max.x / c)) - 1;
        const int32_t y0 = int32_t(std::floor(in.bounds.m_Min.y / c)), y1 = int32_t(std::ceil(in.bounds.m_Max.y / c)) - 1;
        int32_t relative = 0;
        for (int32_t x = x0; x <= x1; ++x)
            for (int32_t y = y0; y <= y1; ++y)
            {
                GridCell& cell = grid[{x, y}];
                int32_t greatest = -1;
                for (size_t r = 0; r < cell.keys.size(); ++r)
                    if (CanvasRect::Overlap(cell.rects[r], in.rect))
                        greatest = std::max(greatest, cell.keys[r].second);
                int32_t cellDepth = 0;
                if (greatest >= 0)
                {
                    cellDepth = greatest;
                    for (size_t r = 0; r < cell.keys.size(); ++r)
                        if (cell.keys[r].second == greatest && CanvasRect::Overlap(cell.rects[r], in.rect) && !CanShare(in, list[size_t(cell.keys[r].first)]))
                        {
                            cellDepth = greatest + 1;
                            break;
                        }
                }
                relative = std::max(relative, cellDepth);
            }
        for (int32_t x = x0; x <= x1; ++x)
            for (int32_t y = y0; y <= y1; ++y)
            {
                GridCell& cell = grid[{x, y}];
                cell.keys.push_back({in.index, relative});
                cell.rects.push_back(in.rect);
            }
        key.depth = baseDepth + relative;
        runningDepth = std::max(runningDepth, key.depth);
    }
}

ColorRGBAf RecordColor(const ColorRGBAf& canvas, const Instruction& in, bool linear)
{
    ColorRGBAf c;
    if (linear)
    {
        c.r = CanvasSRGBToLinear(canvas.r) * CanvasSRGBToLinear(in.color.r);
        c.g = CanvasSRGBToLinear(canvas.g) * CanvasSRGBToLinear(in.color.g);
        c.b = CanvasSRGBToLinear(canvas.b) * CanvasSRGBToLinear(in.color.b);
    }
    else
    {
        c.r = canvas.r * in.color.r;
        c.g = canvas.g * in.color.g;
        c.b = canvas.b * in.color.b;
    }
    c.a = canvas.a * in.color.a * in.groupAlpha;
    return c;
}

void BuildBatches(const std::vector<Instruction>& sorted, const ColorRGBAf& canvasColor, bool linear, CanvasBatchOutput& out, std::vector<DrawRecord>& records)
{
    records.assign(sorted.size(), DrawRecord());
    uint32_t V = 0, I = 0;
    size_t i = 0;
    while (i < sorted.size())
    {
        CanvasBatch batch;
        const Instruction& head = sorted[i];
        if (head.nested)
        {
            batch.nested = true;
            batch.firstDrawCall = int32_t(out.drawCalls.size());
            out.batches.push_back(batch);
            ++i;
            continue;
        }
        batch.material = head.material;
        batch.firstDrawCall = int32_t(out.drawCalls.size());
        while (i < sorted.size() && !sorted[i].nested && sorted[i].material == batch.material)
        {
            const Instruction& first = sorted[i];
            CanvasDrawCall call;
            call.properties.texture = first.texture;
            call.properties.alphaTexture = first.alphaTexture;
            call.properties.texelSize = first.texelSize;
            call.properties.textureSampleAdd = first.alphaOnly ? Vector4f(1, 1, 1, 0) : Vector4f(0, 0, 0, 0);
            call.properties.useClipRect = first.clipping ? 1.0f : 0.0f;
            call.properties.clipRect = first.clipping ? Vector4f(first.clipRect.x, first.clipRect.y, first.clipRect.x + first.clipRect.z, first.clipRect.y + first.clipRect.w)
                                                      : Vector4f(-INFINITY, -INFINITY, INFINITY, INFINITY);
            call.range.topology = kPrimitiveTriangles;
            call.range.firstIndexByte = 2 * I;
            call.range.baseVertex = V;
            call.range.firstVertex = 0;
            const uint32_t start = V;
            size_t taken = 0;
            while (i < sorted.size() && JoinsDrawCall(first, sorted[i]))
            {
                const Instruction& in = sorted[i];
                if ((V - start) + in.subMesh.vertexCount > uint32_t(kMaxCanvasDrawCallVertices))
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
                r.mesh = in.mesh;
                r.firstVertex = int32_t(in.subMesh.firstVertex);
                r.vertexCount = int32_t(in.subMesh.vertexCount);
                r.firstIndexByte = int32_t(in.subMesh.firstByte);
                r.indexCount = int32_t(in.subMesh.indexCount);
                r.matrix = in.matrix;
                r.color = RecordColor(canvasColor, in, linear);
                r.drawCallVertexStart = int32_t(start);
                r.valid = true;
                V += in.subMesh.vertexCount;
                I += in.subMesh.indexCount;
                out.bounds.Encapsulate(in.bounds.m_Min);
                out.bounds.Encapsulate(in.bounds.m_Max);
                ++taken;
                ++i;
            }
            if (taken == 0)
                continue;
            call.range.vertexCount = V - call.range.baseVertex;
            call.range.indexCount = I - call.range.firstIndexByte / 2;
            out.drawCalls.push_back(call);
            ++batch.drawCallCount;
        }
        if (batch.drawCallCount > 0)
            out.batches.push_back(batch);
    }
}

template <class T>
const uint8_t* Channel(const VertexData& vd, int channel, int format, int dimension, uint32_t& stride)
{
    const uint8_t* p = vd.GetChannelPointer(channel, format, dimension);
    stride = p ? vd.GetChannelStride(channel) : 0;
    return p;
}

uint8_t PackUnit(float v)
{
    v = std::min(std::max(v, 0.0f), 1.0f);
    return uint8_t(v * 255.0f + 0.5f);
}

void WriteGeometry(const std::vector<DrawRecord>& records, bool linear, UIVertex* vertices, size_t vertexCapacity, uint16_t* indices, size_t indexCapacity)
{
    size_t P = 0, Q = 0;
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
            for (int32_t v = 0; v < r.vertexCount && P + size_t(v) < vertexCapacity; ++v)
                vertices[P + size_t(v)] = UIVertex{};
            for (int32_t j = 0; j < r.indexCount && Q + size_t(j) < indexCapacity; ++j)
                indices[Q + size_t(j)] = 0;
            P += size_t(r.vertexCount);
            Q += size_t(r.indexCount);
            continue;
        }
        uint32_t sp, sn, sc, s0, s1, st;
        const uint8_t* pos = Channel<float>(vd, kShaderChannelVertex, kChannelFormatFloat, 3, sp);
        const uint8_t* nrm = Channel<float>(vd, kShaderChannelNormal, kChannelFormatFloat, 3, sn);
        const uint8_t* col = Channel<uint8_t>(vd, kShaderChannelColor, kChannelFormatColor, 4, sc);
        const uint8_t* uv0 = Channel<float>(vd, kShaderChannelTexCoord0, kChannelFormatFloat, 2, s0);
        const uint8_t* uv1 = Channel<float>(vd, kShaderChannelTexCoord1, kChannelFormatFloat, 2, s1);
        const uint8_t* tan = Channel<float>(vd, kShaderChannelTangent, kChannelFormatFloat, 4, st);
        const Matrix4x4f& m = *r.matrix;
        Matrix4x4f normalMatrix = m;
        const float len = std::sqrt(m.m_Data[0] * m.m_Data[0] + m.m_Data[1] * m.m_Data[1] + m.m_Data[2] * m.m_Data[2]);
        if (len > 1e-6f)
            for (int c = 0; c < 3; ++c)
                for (int row = 0; row < 3; ++row)
                    normalMatrix.Get(row, c) /= len;
        for (int32_t v = 0; v < r.vertexCount; ++v)
        {
            const size_t src = size_t(r.firstVertex + v);
            UIVertex& out = vertices[P + size_t(v)];
            Vector3f p(0, 0, 0), n(0, 0, -1);
            ColorRGBA32 c(255, 255, 255, 255);
            Vector2f t0(0, 0), t1(0, 0);
            Vector4f tg(1, 0, 0, -1);
            if (pos)
                std::memcpy(&p, pos + src * sp, sizeof(p));
            if (nrm)
                std::memcpy(&n, nrm + src * sn, sizeof(n));
            if (col)
                std::memcpy(&c, col + src * sc, sizeof(c));
            if (uv0)
                std::memcpy(&t0, uv0 + src * s0, sizeof(t0));
            if (uv1)
                std::memcpy(&t1, uv1 + src * s1, sizeof(t1));
            if (tan)
                std::memcpy(&tg, tan + src * st, sizeof(tg));
            out.position = m.MultiplyPoint3(p);
            out.normal = normalMatrix.MultiplyVector3(n);
            float cr = c.r / 255.0f, cg = c.g / 255.0f, cb = c.b / 255.0f;
            if (linear)
                cr = CanvasSRGBToLinear(cr), cg = CanvasSRGBToLinear(cg), cb = CanvasSRGBToLinear(cb);
            out.color = ColorRGBA32(PackUnit(cr * r.color.r), PackUnit(cg * r.color.g), PackUnit(cb * r.color.b), PackUnit(c.a / 255.0f * r.color.a));
            out.uv0 = t0;
            out.uv1 = t1;
            const Vector3f tv = normalMatrix.MultiplyVector3(Vector3f(tg.x, tg.y, tg.z));
            out.tangent = Vector4f(tv.x, tv.y, tv.z, tg.w);
        }
        const uint16_t* source = r.mesh->GetIndices() + r.firstIndexByte / 2;
        const int32_t shift = int32_t(P) - r.drawCallVertexStart - r.firstVertex;
        for (int32_t j = 0; j < r.indexCount; ++j)
            indices[Q + size_t(j)] = uint16_t(int32_t(source[j]) + shift);
        P += size_t(r.vertexCount);
        Q += size_t(r.indexCount);
    }
}
} // namespace

void GenerateCanvasBatches(const CanvasEntry* entries, int entryCount, int vertexTotal, int indexTotal, const CanvasBatchInfo& info, float canvasAlpha,
                           bool linearColorSpace, CanvasBatchOutput& out, CanvasMaterialCheck materialCheck)
{
    out.Clear();
    if (entryCount <= 0 || vertexTotal <= 0 || indexTotal <= 0)
        return;
    const uint8_t a = uint8_t(std::min(std::max(std::trunc(canvasAlpha * 255.0f + 0.5f), 0.0f), 255.0f));
    const ColorRGBAf canvasColor(1.0f, 1.0f, 1.0f, a / 255.0f);

    std::vector<Instruction> list;
    int vertices = 0, indices = 0;
    MinMaxAABB listBounds;
    GenerateInstructions(entries, entryCount, info.screenSpace, materialCheck ? materialCheck : &DefaultMaterialCheck, list, vertices, indices, listBounds);
    if (list.empty())
        return;

    const float extent = listBounds.m_Min.x <= listBounds.m_Max.x ? std::max(listBounds.m_Max.x - listBounds.m_Min.x, listBounds.m_Max.y - listBounds.m_Min.y) : 0.0f;
    const int cellSize = std::max(info.minimumCellSize, int(std::trunc(info.bucketSize * extent)));
    std::vector<SortKey> keys;
    AssignDepths(list, cellSize, keys);
    std::sort(keys.begin(), keys.end(), &SortKeyLess);
    std::vector<Instruction> sorted;
    sorted.reserve(list.size());
    out.sortedDepths.reserve(keys.size());
    for (const SortKey& k : keys)
    {
        sorted.push_back(list[size_t(k.index)]);
        out.sortedDepths.push_back(k.depth);
    }

    std::vector<DrawRecord> records;
    BuildBatches(sorted, canvasColor, linearColorSpace, out, records);
    // The buffers hold what the entries announced; what the instructions kept fits inside.
    out.vertices.resize(size_t(std::max(vertexTotal, vertices)));
    out.indices.resize(size_t(std::max(indexTotal, indices)));
    WriteGeometry(records, linearColorSpace, out.vertices.data(), out.vertices.size(), out.indices.data(), out.indices.size());
}
