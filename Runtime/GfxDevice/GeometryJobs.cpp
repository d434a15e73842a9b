// Geometry jobs (job-system work that writes straight into mapped device
// buffers or a dynamic-VBO chunk, synchronised by a fence id) and dynamic
// batches (small meshes transformed on the CPU into one chunk, one draw).
#include <algorithm>
#include <memory>
#include <numeric>
#include <vector>

#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/GfxDevice/GfxDeviceInternal.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/TransformVertex.h"

namespace
{
    // Adapts the job system's single-pointer signature to a geometry job. The arguments are read
    // when the job runs, so they must stay in place until its fence is waited on.
    void RunGeometryJob(void* userData)
    {
        GeometryJobArgs* a = static_cast<GeometryJobArgs*>(userData);
        a->function(a->jobData, a->output);
    }
}

GeometryJobTable::GeometryJobTable() : fences(kMemGfxDevice) { records.reserve(128); }

// Scheduled jobs point at elements of the inner vector. Growing the outer one for another slot
// moves the inner vectors but not their elements, so those pointers hold.
std::vector<GeometryJobArgs>& GeometryJobTable::ArgsFor(uint32_t slot)
{
    if (jobArgs.size() < slot + 1)
        jobArgs.resize(slot + 1);
    return jobArgs[slot];
}

// The low bits of a fence id select the slot. The reference lasts only until a later call grows
// the records.
GeometryJobRecord& GeometryJobTable::Slot(uint32_t fenceId)
{
    const uint32_t slot = fenceId & VersionedIndexPool::kIndexMask;
    if (records.size() < slot + 1)
        records.resize(slot + 1);
    return records[slot];
}

namespace
{
    // Finishes whatever the slot has pending and leaves it empty, so that a second call finds
    // nothing to end or release. What is set in the record tells which of three cases applies:
    // mapped buffers, a dynamic chunk, or jobs with no device memory.
    void CompleteSlot(GfxDevice& device, GeometryJobTable& table, uint32_t slot)
    {
        if (slot >= table.records.size())
            return;
        GeometryJobRecord& r = table.records[slot];
        if (r.vertexBuffer || r.indexBuffer)
        {
            // The jobs write into the mapped memory, so the wait has to come before the writes are
            // ended.
            WaitForFence(r.fence);
            if (r.vertexBuffer)
                device.EndBufferWrite(r.vertexBuffer, r.vertexBytes);
            if (r.indexBuffer)
                device.EndBufferWrite(r.indexBuffer, r.indexBytes);
            r.vertexBuffer = r.indexBuffer = nullptr;
        }
        else if (r.dynamicVertexCount || r.dynamicIndexCount)
        {
            // The same order holds for the chunk: it may be released only after the last job has
            // written to it.
            WaitForFence(r.fence);
            // The buffer may be gone already (a back end releases it before the base waits).
            if (table.chunk.IsOpen())
            {
                if (DynamicVBO* vbo = device.GetDynamicVBOIfExists())
                    vbo->ReleaseChunk(table.chunk, r.dynamicVertexCount, r.dynamicIndexCount);
                table.chunk.Reset();
            }
            r.dynamicVertexCount = r.dynamicIndexCount = 0;
        }
        else
            WaitForFence(r.fence);
        r.fence.Clear();
        // The arguments go last, since jobs read them until the fence is done.
        table.ArgsFor(slot).clear();
    }

    // A slot scheduled again before it was synchronised is completed first: its jobs still
    // read their arguments and write the mapped memory that a new job would take over.
    void CompleteSlotBeforeReuse(GfxDevice& device, GeometryJobTable& table, uint32_t slot)
    {
        if (slot >= table.records.size())
            return;
        const GeometryJobRecord& r = table.records[slot];
        if (r.vertexBuffer || r.indexBuffer || r.dynamicVertexCount || r.dynamicIndexCount || !r.fence.IsNull())
            CompleteSlot(device, table, slot);
    }

    // Starts one job per argument entry under a single fence. The entries are passed by address,
    // so args must not grow or be cleared until that fence has been waited on.
    void Schedule(JobFence& fence, std::vector<GeometryJobArgs>& args, std::vector<JobInfo>& jobs)
    {
        if (args.empty())
            return;
        if (!JobSystemExists())
        {
            // No workers yet (early start-up, tools): the work runs here.
            for (GeometryJobArgs& a : args)
                RunGeometryJob(&a);
            // The fence was not touched. The later sync still ends the buffer writes or releases
            // the chunk.
            return;
        }
        jobs.resize(args.size());
        for (size_t i = 0; i < args.size(); ++i)
            jobs[i] = {&RunGeometryJob, &args[i]};
        ScheduleMultipleJobs(fence, jobs.data(), static_cast<uint32_t>(jobs.size()));
    }
}

uint32_t GfxDevice::AllocateGeometryJobFence() { return m_GeometryJobs->fences.Allocate(); }

// Each description has its own fence and record. If two descriptions in one call share a fence,
// the second first waits for the job of the first and ends its writes.
void GfxDevice::ScheduleGeometryJobs(GeometryJobFunc function, const GeometryJobDescription* jobs, int count)
{
    GeometryJobTable& table = *m_GeometryJobs;
    for (int i = 0; i < count; ++i)
    {
        const GeometryJobDescription& d = jobs[i];
        const uint32_t slot = d.fenceId & VersionedIndexPool::kIndexMask;
        CompleteSlotBeforeReuse(*this, table, slot);
        GeometryJobRecord& r = table.Slot(d.fenceId);
        GeometryJobOutput* out = d.output;
        void* vp = nullptr;
        void* ip = nullptr;
        // The record names a buffer only if its write began, so CompleteSlot ends just those
        // writes.
        if (d.vertexBuffer && (vp = BeginBufferWrite(d.vertexBuffer, d.vertexOffset, d.vertexSize)) != nullptr)
        {
            r.vertexBuffer = d.vertexBuffer;
            r.vertexBytes = d.vertexSize;
        }
        if (d.indexBuffer && (ip = BeginBufferWrite(d.indexBuffer, d.indexOffset, d.indexSize)) != nullptr)
        {
            r.indexBuffer = d.indexBuffer;
            r.indexBytes = d.indexSize;
        }
        // The job is scheduled even if a buffer could not be written; null pointers and zero sizes
        // tell it so. The sizes here are bytes. The job gets this output by pointer, so it must
        // outlive the job.
        if (out)
        {
            out->vertexPointer = vp;
            out->indexPointer = ip;
            out->vertexSize = vp ? d.vertexSize : 0;
            out->indexSize = ip ? d.indexSize : 0;
        }
        std::vector<GeometryJobArgs>& args = table.ArgsFor(slot);
        args.assign(1, {function, d.jobData, out});
        Schedule(r.fence, args, table.jobInfos);
    }
}

// Lays all the jobs out in one chunk under the fence of the first description; the fence ids of
// the others are not used. The table remembers a single chunk, so an earlier one under another
// fence has to be synchronised before this call.
void GfxDevice::ScheduleDynamicVBOGeometryJobs(GeometryJobFunc function, const GeometryJobDescription* jobs, int count, GfxPrimitiveType topology,
                                              DynamicVBOChunkHandle* chunkOut)
{
    if (count <= 0)
        return;
    GeometryJobTable& table = *m_GeometryJobs;
    CompleteSlotBeforeReuse(*this, table, jobs[0].fenceId & VersionedIndexPool::kIndexMask);
    // The chunk's stride is the least common multiple of the job strides, so a chunk that starts
    // on a multiple of it is aligned for each job: 24 and 32 give 96.
    uint32_t stride = 1;
    for (int i = 0; i < count; ++i)
        if (jobs[i].vertexStride)
            stride = std::lcm(stride, jobs[i].vertexStride);
    std::vector<uint64_t>& offsets = table.offsets;
    offsets.assign(static_cast<size_t>(count), 0);
    uint64_t bytes = 0;
    uint64_t indices = 0;
    for (int i = 0; i < count; ++i)
    {
        const uint32_t s = std::max(jobs[i].vertexStride, 1u);
        // Each block starts at a multiple of its own stride. Three vertices of 24 bytes end at 72,
        // so a following job with stride 32 starts at 96; its two vertices end at 160, which
        // rounds up to 2 chunk vertices of 96.
        bytes = (bytes + s - 1) / s * s;
        offsets[i] = bytes;
        bytes += static_cast<uint64_t>(s) * jobs[i].vertexCount;
        indices += jobs[i].indexCount;
    }
    const uint64_t vertices = (bytes + stride - 1) / stride;
    DynamicVBOChunkHandle chunk;
    // Totals beyond 32 bits are not requested: the handle stays empty and the jobs do not run.
    if ((vertices || indices) && vertices <= UINT32_MAX && indices <= UINT32_MAX)
        GetDynamicVBO().GetChunk(stride, static_cast<uint32_t>(vertices), static_cast<uint32_t>(indices), topology, chunk);
    if (chunkOut)
        *chunkOut = chunk;
    table.chunk = chunk;
    const uint32_t slot = jobs[0].fenceId & VersionedIndexPool::kIndexMask;
    GeometryJobRecord& r = table.Slot(jobs[0].fenceId);
    const bool haveMemory = chunk.vertexData != nullptr || chunk.indexData != nullptr;
    if (haveMemory)
    {
        // Nonzero counts mark the slot as owning the chunk; CompleteSlot passes them on to
        // ReleaseChunk.
        r.dynamicVertexCount = static_cast<uint32_t>(vertices);
        r.dynamicIndexCount = static_cast<uint32_t>(indices);
    }
    std::vector<GeometryJobArgs>& args = table.ArgsFor(slot);
    args.clear();
    uint64_t indexBefore = 0;
    for (int i = 0; i < count; ++i)
    {
        const GeometryJobDescription& d = jobs[i];
        if (GeometryJobOutput* out = d.output)
        {
            out->vertexPointer = haveMemory && d.vertexCount && chunk.vertexData ? static_cast<uint8_t*>(chunk.vertexData) + offsets[i] : nullptr;
            // indexBefore counts indices, not bytes, and the pointer is 16-bit, so each job starts
            // right after the indices of those before it.
            out->indexPointer =
                haveMemory && d.indexCount && chunk.indexData ? static_cast<uint16_t*>(chunk.indexData) + indexBefore : nullptr;
            // Unlike in ScheduleGeometryJobs, these are counts of vertices and indices, and they
            // are set even when the pointers are null.
            out->vertexSize = d.vertexCount;
            out->indexSize = d.indexCount;
        }
        indexBefore += d.indexCount;
        // All entries are added before Schedule takes their addresses; a later push could move
        // them.
        args.push_back({function, d.jobData, d.output});
    }
    // Without chunk memory the jobs have nowhere to write; nothing is run.
    if (haveMemory)
        Schedule(r.fence, args, table.jobInfos);
}

// Waits for the jobs and hands their memory back to the device. An id already freed is ignored, so
// a second sync does nothing.
void GfxDevice::SyncGeometryJobFence(uint32_t fenceId)
{
    GeometryJobTable& table = *m_GeometryJobs;
    if (!table.fences.IsValid(fenceId))
        return;
    table.fences.Free(fenceId);
    CompleteSlot(*this, table, fenceId & VersionedIndexPool::kIndexMask);
}

// Frees the id only. It neither waits nor ends writes; the slot's work stays pending until
// CompleteGeometryJobSlot, WaitOnAllGeometryJobs or the next schedule on that slot. Returns false
// if the id was not valid.
bool GfxDevice::ReleaseGeometryJobFence(uint32_t fenceId)
{
    if (!m_GeometryJobs || !m_GeometryJobs->fences.IsValid(fenceId))
        return false;
    m_GeometryJobs->fences.Free(fenceId);
    return true;
}

void GfxDevice::ReleaseAllGeometryJobFences()
{
    if (m_GeometryJobs)
        m_GeometryJobs->fences.FreeAll();
}

// Looks at the slot bits alone, so it also works on an id that ReleaseGeometryJobFence has freed.
void GfxDevice::CompleteGeometryJobSlot(uint32_t fenceId)
{
    if (m_GeometryJobs && (fenceId & VersionedIndexPool::kIndexMask) < m_GeometryJobs->records.size())
        CompleteSlot(*this, *m_GeometryJobs, fenceId & VersionedIndexPool::kIndexMask);
}

void GfxDevice::WaitOnAllGeometryJobs()
{
    if (!m_GeometryJobs)
        return;
    GeometryJobTable& table = *m_GeometryJobs;
    for (uint32_t slot = 0; slot < table.records.size(); ++slot)
        CompleteSlot(*this, table, slot);
    // Ids still held by callers become invalid, so syncing them later returns at once.
    table.fences.FreeAll();
}

void GfxDevice::CompletePendingFences()
{
    if (!m_GeometryJobs)
        return;
    for (JobFence& f : m_GeometryJobs->pendingFences)
        WaitForFence(f);
    m_GeometryJobs->pendingFences.clear();
}

// ---------------------------------------------------------------- dynamic batches

void GfxDevice::BeginDynamicBatch(const ChannelAssignments& assignments, uint32_t channelMask, size_t stride, VertexDeclaration* declaration,
                                  size_t vertexBudget, size_t indexBudget, GfxPrimitiveType topology)
{
    DynamicBatchState& b = *m_DynamicBatch;
    // Starts from a fresh state with open false. If a check or the chunk request below fails,
    // AddToDynamicBatch and EndDynamicBatch return without effect.
    b = DynamicBatchState();
    b.startTime = g_GfxStatsClock();
    b.assignments = assignments;
    b.channelMask = channelMask;
    b.stride = static_cast<int64_t>(stride);
    b.declaration = declaration;
    b.vertexBudget = static_cast<int64_t>(vertexBudget);
    b.topology = topology;
    // Four quad indices become six triangle indices: a budget of 40 turns into 60.
    b.indexBudget = topology == kPrimitiveQuads ? static_cast<int64_t>(indexBudget / 4 * 6) : static_cast<int64_t>(indexBudget);
    if (stride == 0 || vertexBudget > UINT32_MAX || static_cast<uint64_t>(b.indexBudget) > UINT32_MAX)
        return;
    // AddToDynamicBatch splits quads itself, so the chunk is requested as triangles; otherwise
    // ReleaseChunk could convert the indices a second time.
    if (!GetDynamicVBO().GetChunk(static_cast<uint32_t>(stride), static_cast<uint32_t>(vertexBudget), static_cast<uint32_t>(b.indexBudget),
                                  topology == kPrimitiveQuads ? kPrimitiveTriangles : topology, b.chunk))
        return;
    b.open = true;
    b.vertexWrite = static_cast<uint8_t*>(b.chunk.vertexData);
    b.indexWrite = static_cast<uint16_t*>(b.chunk.indexData);
}

void GfxDevice::AddToDynamicBatch(const Matrix4x4f& matrix, const void* vertices, size_t stride, uint32_t firstVertex, uint32_t vertexCount,
                                  const uint16_t* indices, uint32_t indexCount, uint32_t transformFlags)
{
    DynamicBatchState& b = *m_DynamicBatch;
    if (!b.open)
        return;
    const bool strip = b.topology == kPrimitiveTriangleStrip;
    const bool quads = b.topology == kPrimitiveQuads;
    // Strips are joined by repeating the last index so far and the first new one, which gives
    // triangles without area. An odd strip is padded by one index so that the next mesh starts at
    // an even position and keeps its winding. Strips 0 1 2 and 3 4 5 become 0 1 2 2 2 3 3 4 5 5.
    // The caller's index budget has to include these extras.
    const int64_t join = strip && b.indexCount > 0 && indexCount > 0 ? 2 : 0;
    const int64_t written = quads ? indexCount / 4 * 6 : indexCount;
    const int64_t pad = strip && (indexCount & 1) ? 1 : 0;
    // A mesh the chunk has no room for would be written past its end: it is left out.
    if (static_cast<int64_t>(stride) != b.stride || b.vertexCount + vertexCount > b.vertexBudget ||
        b.indexCount + join + written + pad > b.indexBudget || b.vertexCount + vertexCount > 65536)
    {
        // The batch stays open, so a later mesh that fits is still added.
        ErrorString("Dynamic batch has no room for the mesh; it is not drawn");
        return;
    }
    // Moves indices from the mesh's numbering to the batch's. With 100 vertices in the batch and
    // firstVertex 20 the shift is 80, so index 20 becomes 100. It can be negative, hence the
    // signed sum.
    const int32_t rebase = static_cast<int32_t>(b.vertexCount) - static_cast<int32_t>(firstVertex);
    uint16_t* out = b.indexWrite;
    auto rebased = [&](uint16_t i) { return static_cast<uint16_t>(static_cast<int32_t>(i) + rebase); };
    if (join)
    {
        out[0] = out[-1];
        out[1] = rebased(indices[0]);
        out += 2;
    }
    if (quads)
    {
        // Indices beyond a multiple of four are skipped, matching the count used in the room
        // check.
        for (uint32_t q = 0; q + 3 < indexCount; q += 4)
        {
            const uint16_t a = rebased(indices[q]), bb = rebased(indices[q + 1]), c = rebased(indices[q + 2]), d = rebased(indices[q + 3]);
            const uint16_t tri[6] = {a, bb, c, a, c, d};
            std::copy(tri, tri + 6, out);
            out += 6;
        }
    }
    else
        for (uint32_t i = 0; i < indexCount; ++i)
            *out++ = rebased(indices[i]);
    if (pad && indexCount > 0)
    {
        *out = out[-1];
        ++out;
    }

    // Positions at the start of each vertex; then the normal, and the tangent at the end, when the mask has them.
    const uint8_t* src = static_cast<const uint8_t*>(vertices) + static_cast<size_t>(firstVertex) * stride;
    uint8_t* dst = b.vertexWrite;
    const bool normals = (b.channelMask & (1u << kShaderChannelNormal)) || (transformFlags & 2);
    const bool tangents = (b.channelMask & (1u << kShaderChannelTangent)) || (transformFlags & 0x80);
    // Too short for a position of three floats, so the vertices are copied untransformed.
    if (stride < 12)
    {
        std::memcpy(dst, src, static_cast<size_t>(vertexCount) * stride);
        dst += static_cast<size_t>(vertexCount) * stride;
    }
    else
    {
        // The batch keeps the mesh's layout: everything between the transformed channels is copied as one block.
        const int normalOffset = normals && stride >= 24 ? 12 : -1;
        // The tangent takes the last 16 bytes, and 40 is the least stride that holds position,
        // normal and tangent. At stride 48 with both channels, bytes 24 to 32 are copied
        // unchanged.
        const int tangentOffset = tangents && stride >= 40 ? static_cast<int>(stride) - 16 : -1;
        const size_t copyBegin = normalOffset >= 0 ? 24 : 12;
        const size_t copyEnd = tangentOffset >= 0 ? stride - 16 : stride;
        const uint32_t copySize = static_cast<uint32_t>(copyEnd - copyBegin);
        dst = TransformVerticesForBatch(dst, matrix, static_cast<int>(vertexCount), src, normalOffset, tangentOffset, static_cast<int>(stride),
                                        copySize ? src + copyBegin : nullptr, PackCopyBlock(copySize, static_cast<uint32_t>(stride)), 0);
    }
    b.vertexWrite = dst;
    b.indexWrite = out;
    // Taken from the write pointer, so join and pad indices are counted.
    b.indexCount = static_cast<int64_t>(out - static_cast<uint16_t*>(b.chunk.indexData));
    b.vertexCount += vertexCount;
    b.meshCount += 1;
}

void GfxDevice::EndDynamicBatch(int transformType)
{
    DynamicBatchState& b = *m_DynamicBatch;
    if (!b.open)
        return;
    DynamicVBO& vbo = GetDynamicVBO();
    // The release comes before the draw: it ends the writes and fixes the counts that DrawChunk
    // reads.
    vbo.ReleaseChunk(b.chunk, static_cast<uint32_t>(b.vertexCount), static_cast<uint32_t>(b.indexCount));
    // The vertices were already transformed by each mesh's matrix, so the draw must not apply
    // another world matrix.
    SetWorldMatrixAndType(Matrix4x4f(Matrix4x4f::IdentityTag()), transformType);
    vbo.DrawChunk(b.chunk, b.assignments, b.channelMask, b.declaration);
    b.chunk.Reset();
    GfxDeviceStats& s = m_FrameStats;
    s.dynamicBatchTicks += static_cast<uint64_t>((g_GfxStatsClock() - b.startTime) * 1e9);
    s.dynamicBatches += 1;
    s.dynamicBatchedDrawCalls += static_cast<int32_t>(b.meshCount);
    // Quads were stored as triangles and share that case. For strips the joining triangles count
    // too: the ten indices of two joined three-index strips give 8.
    const int n = static_cast<int>(b.indexCount);
    int primitives = 0;
    switch (b.topology)
    {
        case kPrimitiveTriangles:
        case kPrimitiveQuads: primitives = n / 3; break;
        case kPrimitiveTriangleStrip: primitives = n > 2 ? n - 2 : 0; break;
        case kPrimitiveLines: primitives = n / 2; break;
        case kPrimitiveLineStrip: primitives = n > 1 ? n - 1 : 0; break;
        case kPrimitivePoints: primitives = n; break;
    }
    s.dynamicBatchedTriangles += primitives;
    s.dynamicBatchedVertices += static_cast<int32_t>(b.vertexCount);
    // Later adds, or a second end, do nothing until the next BeginDynamicBatch.
    b.open = false;
}
