/*
 * Draws billboards from render nodes, either singly through each node's world matrix or gathered
 * into runs of one shape whose vertices carry world positions. Installing a node gives it a
 * temporary record holding a reference to the shape, along with its draw, batch and cleanup
 * callbacks; the cleanup has to run to give back both. Both ways of drawing fill a dynamic vertex
 * buffer chunk with the same geometry routine and draw it with the shape's properties applied.
 * Separately, the camera-dependent vectors and a keyword are written into the built-in shader
 * state, and a scope object can put the former values back.
 */
#include "Runtime/Camera/BillboardRendering.h"

#include <cmath>

#include <algorithm>

#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Core/Memory/Memory.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace
{
struct BillboardVectorSlots
{
    int normal = -1, tangent = -1, cameraParams = -1;
};

// Looked up once, on first use. A negative slot counts as absent, so users test it before indexing
// the vectors.
const BillboardVectorSlots& BillboardSlots()
{
    static const BillboardVectorSlots slots = [] {
        BillboardVectorSlots s;
        FindBuiltinVector("orvan_BillboardNormal", s.normal);
        FindBuiltinVector("orvan_BillboardTangent", s.tangent);
        FindBuiltinVector("orvan_BillboardCameraParams", s.cameraParams);
        return s;
    }();
    return slots;
}

int FaceCameraPositionKeyword()
{
    static const int keyword = ShaderKeywords::GetOrCreate("BILLBOARD_FACE_CAMERA_POS");
    return keyword;
}

// Clearing works on the 64-bit words directly: index 70 is bit 6 of word 1. The mask must be 64
// bits wide to reach the upper half of a word.
void SetKeywordBit(ShaderKeywordSet& set, int index, bool on)
{
    if (on)
        set.Enable(index);
    else
        set.words[index / 64] &= ~(1ull << (index % 64));
}

Vector3f ViewRow(const Matrix4x4f& view, int row) { return Vector3f(view.Get(row, 0), view.Get(row, 1), view.Get(row, 2)); }
} // namespace

// The keyword is switched even when a vector slot is absent; the vectors are written all three or
// not at all.
void SetupBillboardCameraParams(ShaderKeywordSet& keywords, BuiltinShaderValues& values, bool faceCameraPosition, const Matrix4x4f& view,
                                const Vector3f& cameraPosition)
{
    SetKeywordBit(keywords, FaceCameraPositionKeyword(), faceCameraPosition);
    const BillboardVectorSlots& slots = BillboardSlots();
    if (slots.normal < 0 || slots.tangent < 0 || slots.cameraParams < 0)
        return;
    const Vector3f z = ViewRow(view, 2);
    // The view's z row turned a quarter within the horizontal plane, its height dropped: (0, 0, 1)
    // gives the tangent (-1, 0, 0), from which the normal below comes out as (0, 0, 1) again.
    Vector3f tangent(-z.z, 0.0f, z.x);
    // Looking straight up or down there is no horizontal direction across the view: the view's x axis.
    if (SqrMagnitude(tangent) <= 0.000001f)
        tangent = ViewRow(view, 0);
    tangent = Normalize(tangent);
    const Vector3f normal = Normalize(Vector3f(tangent.z, 0.0f, -tangent.x));
    // The normal's direction around the y axis, measured from +x towards +z and moved from atan2's
    // range into 0 to 2 pi: a normal of (0, 0, -1) gives -1.571, which becomes 4.712.
    float angle = std::atan2(-tangent.x, tangent.z);
    if (angle < 0.0f)
        angle += 6.28318530718f;
    values.vectors[slots.tangent] = Vector4f(tangent.x, tangent.y, tangent.z, 0.0f);
    values.vectors[slots.normal] = Vector4f(normal.x, normal.y, normal.z, 0.0f);
    values.vectors[slots.cameraParams] = Vector4f(cameraPosition.x, cameraPosition.y, cameraPosition.z, angle);
}

// Takes its snapshot before Set can change anything. An absent slot saves zeros, which the
// destructor does not write back.
BillboardCameraParamsScope::BillboardCameraParamsScope(ShaderKeywordSet& keywords, BuiltinShaderValues& values)
    : m_Keywords(keywords), m_Values(values), m_Keyword(keywords.IsEnabled(FaceCameraPositionKeyword()))
{
    const BillboardVectorSlots& slots = BillboardSlots();
    const int indices[3] = {slots.normal, slots.tangent, slots.cameraParams};
    for (int i = 0; i < 3; ++i)
        m_Saved[i] = indices[i] >= 0 ? values.vectors[indices[i]] : Vector4f(0, 0, 0, 0);
}

// Restores only if Set ran, and then to the state at construction, however many times Set was
// called.
BillboardCameraParamsScope::~BillboardCameraParamsScope()
{
    if (!m_Changed)
        return;
    SetKeywordBit(m_Keywords, FaceCameraPositionKeyword(), m_Keyword);
    const BillboardVectorSlots& slots = BillboardSlots();
    const int indices[3] = {slots.normal, slots.tangent, slots.cameraParams};
    for (int i = 0; i < 3; ++i)
        if (indices[i] >= 0)
            m_Values.vectors[indices[i]] = m_Saved[i];
}

void BillboardCameraParamsScope::Set(bool faceCameraPosition, const Matrix4x4f& view, const Vector3f& cameraPosition)
{
    SetupBillboardCameraParams(m_Keywords, m_Values, faceCameraPosition, view, cameraPosition);
    m_Changed = true;
}

namespace
{
constexpr uint32_t kBillboardsPerJob = 512;
constexpr uint32_t kBillboardsPerRun = 65535;

// Offsets follow the order of the vertex fields: three floats of position end at 12, four of
// outline at 28, two of extra at 36. A change to the vertex must be made here and in the channel
// mask too.
ChannelLayout BillboardVertexLayout()
{
    ChannelLayout l;
    l.channels[kShaderChannelVertex] = {0, 0, kChannelFormatFloat, 3};
    l.channels[kShaderChannelTexCoord0] = {0, 12, kChannelFormatFloat, 4};
    l.channels[kShaderChannelTexCoord1] = {0, 28, kChannelFormatFloat, 2};
    return l;
}

uint32_t BillboardChannelMask() { return (1u << kShaderChannelVertex) | (1u << kShaderChannelTexCoord0) | (1u << kShaderChannelTexCoord1); }

// The instance array of one batch, shared with its jobs.
class BillboardInstances : public ThreadSharedObject
{
public:
    BillboardInstances() : ThreadSharedObject(kMemTempJobAlloc) {}
    std::vector<BillboardInstance> items;
};

struct BillboardJob
{
    // Borrowed without a reference of the job's own; the batch keeps the array alive until the
    // jobs are done.
    BillboardInstances* instances;
    const BillboardData* data;
    uint32_t runStart, first, end;   // absolute indices; first and end within the run
    GeometryJobOutput output;
};

// The array pointer is moved to the run's start, while the output pointers already belong to this
// job's share. Without output memory there is nothing to fill.
void FillBillboardJob(void* jobData, GeometryJobOutput* output)
{
    BillboardJob& job = *static_cast<BillboardJob*>(jobData);
    if (!output->vertexPointer || !output->indexPointer)
        return;
    FillBillboardGeometry(job.instances->items.data() + job.runStart, job.first, job.end, static_cast<BillboardVertex*>(output->vertexPointer),
                          static_cast<uint16_t*>(output->indexPointer));
}

void DrawBillboardChunk(GfxDevice& device, const BillboardData& data, const DynamicVBOChunkHandle& chunk, const ChannelAssignments& channels)
{
    ShaderPropertySheet* sheet = ORVAN_NEW(ShaderPropertySheet, kMemTempJobAlloc)(kMemTempJobAlloc);
    SetBillboardProperties(*sheet, data);
    device.ApplyShaderProperties(*sheet);
    sheet->Release();
    device.GetDynamicVBO().DrawChunk(chunk, channels, BillboardChannelMask(), device.GetVertexDeclaration(BillboardVertexLayout()));
}
} // namespace

// The second info component turns an angle in radians into a position among the images: with 8
// images it is about 1.273, so an angle of pi lands on 4. Without images the array is not set at
// all.
void SetBillboardProperties(ShaderPropertySheet& sheet, const BillboardData& data)
{
    static const int32_t kInfo = FastPropertyName::GetOrCreate("orvan_BillboardInfo");
    static const int32_t kSize = FastPropertyName::GetOrCreate("orvan_BillboardSize");
    static const int32_t kImages = FastPropertyName::GetOrCreate("orvan_BillboardImageTexCoords");
    const int images = static_cast<int>(data.imageTexCoords.size());
    sheet.Reserve(static_cast<size_t>(images) + 2);
    sheet.SetVector(kInfo, Vector4f(float(images), float(images) / 6.2831853f, 0.0f, 0.0f), 0);
    sheet.SetVector(kSize, Vector4f(data.width, data.height, data.bottom, 0.0f), 0);
    if (images > 0)
        sheet.SetArray(kImages, ShaderPropertySheet::kVector, data.imageTexCoords.data(), sizeof(Vector4f), images);
}

// All instances from first to end must share one shape, since the counts and outline are read from
// the first alone. The input is indexed from the run's start, but the output is written from the
// pointers given.
void FillBillboardGeometry(const BillboardInstance* run, uint32_t first, uint32_t end, BillboardVertex* vertices, uint16_t* indices)
{
    if (first >= end)
        return;
    const BillboardData& data = *run[first].data;
    const uint32_t vc = static_cast<uint32_t>(data.vertices.size()), ic = static_cast<uint32_t>(data.indices.size());
    uint32_t* pairs = reinterpret_cast<uint32_t*>(indices);
    for (uint32_t k = first; k < end; ++k)
    {
        // Counted from the run's start and not the job's, because all jobs of a run fill one
        // chunk: with 4 vertices each, instance 512 starts at vertex 2048 even when it is its
        // job's first.
        const uint16_t base = static_cast<uint16_t>(k * vc);
        for (uint32_t i = 0; i + 1 < ic; i += 2)
        {
            const uint32_t lo = uint16_t(data.indices[i] + base), hi = uint16_t(data.indices[i + 1] + base);
            *pairs++ = lo | (hi << 16);
        }
        const BillboardInstance& b = run[k];
        for (uint32_t v = 0; v < vc; ++v)
        {
            BillboardVertex& out = *vertices++;
            // Every vertex repeats the billboard's centre, with the outline point and size beside
            // it unmultiplied; no corner positions are computed here.
            out.position = b.position;
            out.outline[0] = data.vertices[v].x;
            out.outline[1] = data.vertices[v].y;
            out.outline[2] = b.width;
            out.outline[3] = b.height;
            out.extra[0] = b.rotation;
            out.extra[1] = b.fourth;
        }
    }
}

// With 4 vertices the limit is 16384 billboards, whose last index is 16383 * 4 + 3 = 65535. The
// inner maximum avoids dividing by zero for an empty shape, the outer one keeps the limit at 1 or
// more for very large shapes.
uint32_t BillboardRunLimit(uint32_t vertexCount)
{
    // A run's indices are 16-bit: its vertices must stay addressable.
    return std::max(1u, std::min(kBillboardsPerRun, 65536u / std::max(1u, vertexCount)));
}

// Rounds the number of jobs down, so a split run never has a share below 512, and the last job
// takes the remainder: 1600 billboards become 533, 533 and 534. A count of 1023 still makes one
// job.
std::vector<uint32_t> SplitBillboardRun(uint32_t count)
{
    const uint32_t jobs = count < kBillboardsPerJob ? 1 : count / kBillboardsPerJob;
    std::vector<uint32_t> shares(jobs, count / jobs);
    shares.back() += count - (count / jobs) * jobs;
    return shares;
}

void InstallBillboardNode(RenderNodeQueue& queue, size_t nodeIndex, BillboardData& data, float width, float height, float rotation)
{
    RenderNode& node = queue.GetNode(nodeIndex);
    BillboardNodeRecord* record = ORVAN_NEW(BillboardNodeRecord, kMemTempJobAlloc)();
    // This reference keeps the shape alive while the node waits to be drawn; ReleaseBillboardNode
    // drops it.
    data.AddRef();
    record->data = &data;
    record->width = width;
    record->height = height;
    record->rotation = rotation;
    node.customData = record;
    node.draw = &DrawBillboardNode;
    node.drawBatch = &DrawBillboardBatch;
    node.cleanup = &ReleaseBillboardNode;
}

// Clearing the pointer at the end makes a second call harmless, and the record is freed under the
// same memory label it was allocated with.
void ReleaseBillboardNode(RenderNodeQueue& queue, size_t nodeIndex)
{
    RenderNode& node = queue.GetNode(nodeIndex);
    BillboardNodeRecord* record = static_cast<BillboardNodeRecord*>(node.customData);
    if (!record)
        return;
    if (record->data)
        record->data->Release();
    ORVAN_DELETE(record, kMemTempJobAlloc);
    node.customData = nullptr;
}

// Expects the caller to have set the world matrix, as the batch does before each call. The
// record's width and height only decide whether anything is drawn.
void DrawBillboardNode(RenderNodeQueue& queue, uint32_t nodeIndex, const ChannelAssignments& channels, int)
{
    const RenderNode& node = queue.GetNode(nodeIndex);
    const BillboardNodeRecord* record = static_cast<const BillboardNodeRecord*>(node.customData);
    GfxDevice& device = GetGfxDevice();
    if (node.propertySheet)
        device.ApplyShaderPropertiesShared(*node.propertySheet);
    // Written as a negated comparison so that a NaN size is rejected along with zero and negative
    // ones.
    if (!record || !record->data || !(record->width > 0.0f) || !(record->height > 0.0f))
        return;
    const BillboardData& data = *record->data;
    const uint32_t vc = static_cast<uint32_t>(data.vertices.size()), ic = static_cast<uint32_t>(data.indices.size());
    DynamicVBOChunkHandle chunk;
    if (!device.GetDynamicVBO().GetChunk(sizeof(BillboardVertex), vc, ic, kPrimitiveTriangles, chunk))
        return;
    // At the origin with unit size: the node's world matrix places and scales it.
    const BillboardInstance one{&data, Vector3f(0, 0, 0), 1.0f, 1.0f, record->rotation, record->fourth};
    FillBillboardGeometry(&one, 0, 1, static_cast<BillboardVertex*>(chunk.vertexData), static_cast<uint16_t*>(chunk.indexData));
    // The chunk is closed with the counts really written before it is drawn.
    device.GetDynamicVBO().ReleaseChunk(chunk, vc, ic);
    DrawBillboardChunk(device, data, chunk, channels);
}

void DrawBillboardBatch(RenderNodeQueue& queue, const RenderNodeBatch& batch, const ChannelAssignments& channels)
{
    if (batch.count == 0)
        return;
    GfxDevice& device = GetGfxDevice();
    const RenderNode& firstNode = queue.GetNode(batch.entries[0].nodeIndex);
    if (firstNode.propertySheet)
        device.ApplyShaderPropertiesShared(*firstNode.propertySheet);
    // Here every node is drawn with its own matrix and property sheet; the merged path below
    // applies only the first node's sheet.
    if (batch.count == 1 || !batch.allowDynamicBatching)
    {
        for (uint32_t i = 0; i < batch.count; ++i)
        {
            const RenderNode& node = queue.GetNode(batch.entries[i].nodeIndex);
            device.SetWorldMatrix(node.worldMatrix);
            DrawBillboardNode(queue, batch.entries[i].nodeIndex, channels, 0);
        }
        return;
    }
    // Merged vertices already hold world positions, so a node's matrix must not be applied on top.
    // Only its position is used; size and rotation come from the record.
    device.SetWorldMatrix(Matrix4x4f::identity);
    BillboardInstances* instances = ORVAN_NEW(BillboardInstances, kMemTempJobAlloc)();
    instances->items.reserve(batch.count);
    for (uint32_t i = 0; i < batch.count; ++i)
    {
        const RenderNode& node = queue.GetNode(batch.entries[i].nodeIndex);
        const BillboardNodeRecord* r = static_cast<const BillboardNodeRecord*>(node.customData);
        if (!r || !r->data || !(r->width > 0.0f) || !(r->height > 0.0f))
            continue;
        instances->items.push_back({r->data, node.worldMatrix.GetPosition(), r->width, r->height, r->rotation, r->fourth});
    }
    std::vector<BillboardInstance>& items = instances->items;
    // Runs of one billboard shape: later instances of the run's data move up into it.
    for (size_t start = 0; start < items.size();)
    {
        const BillboardData& data = *items[start].data;
        const size_t limit = BillboardRunLimit(static_cast<uint32_t>(data.vertices.size()));
        size_t end = start + 1;
        // Swapping gathers equal shapes without a sort but does not keep the order of the others:
        // shapes A B C A become A A C B. Instances beyond the limit stay behind for a later run.
        for (size_t j = end; j < items.size() && end - start < limit; ++j)
            if (items[j].data == items[start].data)
                std::swap(items[j], items[end++]);
        const uint32_t t = static_cast<uint32_t>(end - start);
        const uint32_t vc = static_cast<uint32_t>(data.vertices.size()), ic = static_cast<uint32_t>(data.indices.size());
        const std::vector<uint32_t> shares = SplitBillboardRun(t);
        // Sized in full up front, because the descriptions keep pointers to the elements and
        // growth would move them.
        std::vector<BillboardJob> jobs(shares.size());
        std::vector<GeometryJobDescription> descriptions(shares.size());
        const uint32_t fence = device.AllocateGeometryJobFence();
        uint32_t first = 0;
        for (size_t j = 0; j < shares.size(); ++j)
        {
            jobs[j] = BillboardJob{instances, &data, static_cast<uint32_t>(start), first, first + shares[j], {}};
            first += shares[j];
            descriptions[j].fenceId = fence;
            descriptions[j].output = &jobs[j].output;
            descriptions[j].jobData = &jobs[j];
            descriptions[j].vertexStride = sizeof(BillboardVertex);
            descriptions[j].vertexCount = shares[j] * vc;
            descriptions[j].indexCount = shares[j] * ic;
        }
        DynamicVBOChunkHandle chunk;
        device.ScheduleDynamicVBOGeometryJobs(&FillBillboardJob, descriptions.data(), static_cast<int>(descriptions.size()), kPrimitiveTriangles, &chunk);
        // The jobs read arrays local to this pass of the loop and write the chunk drawn next, so
        // they must finish first.
        device.SyncGeometryJobFence(fence);
        // A chunk that is not open skips this run only; the following runs are still tried.
        if (chunk.IsOpen())
            DrawBillboardChunk(device, data, chunk, channels);
        start = end;
    }
    // Every run's fence has been waited for by now, so no job still reads the array.
    instances->Release();
}
