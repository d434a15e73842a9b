/*
 * Wraps GL buffer objects, recycles them through size-sorted pools, and keeps CPU copies of
 * constant buffers that are uploaded when changed. Buffers come from AcquireBuffer and go back
 * through ReleaseBuffer, which holds those the GPU may still read until AdvanceFrame sees their
 * frame completed. That test compares the frame stamped by MarkUsed with the manager's completed
 * frame, so whoever draws with a buffer has to mark it. Constant buffers follow the same path:
 * values are set, UploadDirty sends and binds them, and MarkBoundUsed stamps the bound ones.
 */
#include "Runtime/GfxDevice/opengles/DataBufferGLES.h"

#include <GLES3/gl32.h>

#include <algorithm>
#include <cstring>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/GfxDevice/opengles/GLInterfaceGLES.h"
#include "Runtime/GfxDevice/opengles/GLStateCacheGLES.h"

namespace
{
    BufferManagerGLES* s_BufferManager = nullptr;

    const uint32_t kGLUsageHints[kBufferUsageCount] = {GL_STATIC_DRAW, GL_DYNAMIC_DRAW, GL_STREAM_DRAW, GL_STATIC_COPY,  GL_STATIC_DRAW, GL_DYNAMIC_DRAW,
                                                       GL_STREAM_DRAW, GL_STATIC_DRAW,  GL_DYNAMIC_DRAW, GL_DYNAMIC_DRAW, GL_DYNAMIC_DRAW};

    // A loaded entry point is not enough here: level 1 counts as lacking the feature whatever the
    // driver hands out.
    bool HasCopyBuffers(const GLInterfaceGLES& gl) { return gl.GetContextLevel() != 1 && gl.Entry(kGL_glCopyBufferSubData); }
    bool HasFences(const GLInterfaceGLES& gl) { return gl.GetContextLevel() != 1 && gl.Entry(kGL_glFenceSync) && gl.Entry(kGL_glClientWaitSync); }

    // Desktop core only: ES drivers may hand out an entry that refuses the call.
    bool HasClearBuffer(const GLInterfaceGLES& gl, GLEntry e) { return gl.GetContextLevel() >= 6 && gl.Entry(e); }

    // Binds through the cache and answers the GL target the cache bound it on.
    GLenum BoundTarget(GLStateCacheGLES& state, uint32_t buffer, int target)
    {
        state.BindBuffer(buffer, target);
        // Read after the bind, since the cache may choose the target while binding. Target 0 and
        // Mali devices keep the requested one. GL calls that follow must use this result or they
        // would hit another buffer.
        const int effective = target == 0 || GetGfxDeviceCaps().isMali ? target : state.UpdateTarget();
        return state.GL().Tables().BufferTarget(effective);
    }
}

// ---------------------------------------------------------------- buffers

DataBufferGLES::DataBufferGLES(BufferManagerGLES& manager, size_t size, int usage, bool clear) : m_Manager(manager), m_Size(size), m_Usage(usage)
{
    // An unknown usage still gives a working buffer with a dynamic hint, but ReleaseBuffer deletes
    // it instead of pooling it. Without clear no GL object is made yet; the first Allocate does
    // that.
    if (usage < 0 || usage >= kBufferUsageCount)
    {
        PrintConsole("ERROR: Invalid DataBufferGLES usage: %d", usage);
        m_GLUsage = GL_DYNAMIC_DRAW;
    }
    else
        m_GLUsage = kGLUsageHints[usage];
    if (clear)
    {
        Allocate(size, nullptr);
        const GLInterfaceGLES& gl = m_Manager.State().GL();
        if (HasClearBuffer(gl, kGL_glClearBufferData))
        {
            static const uint32_t zero = 0;
            const GLenum target = BoundTarget(m_Manager.State(), m_Buffer, UpdateTarget());
            gl.Fn<void(GL_APIENTRY*)(GLenum, GLenum, GLenum, GLenum, const void*)>(kGL_glClearBufferData)(target, GL_R32UI, GL_RED, GL_UNSIGNED_INT,
                                                                                                           &zero);
        }
        else
            ClearRange(0, size);
    }
}

DataBufferGLES::~DataBufferGLES()
{
    if (m_Buffer)
        m_Manager.State().DeleteBuffer(m_Buffer);
}

int DataBufferGLES::UpdateTarget() const
{
    // Usages 4 to 6 fall back to target 0, the element array, whose binding belongs to the vertex
    // array. Going through target 2 where buffer copies exist leaves that binding alone. Mali
    // keeps usages 0 to 2 and 4 to 6 on their own targets.
    const bool copy = HasCopyBuffers(m_Manager.State().GL());
    const bool mali = GetGfxDeviceCaps().isMali;
    switch (m_Usage)
    {
        case 0: case 1: case 2: return mali ? 1 : copy ? 2 : 1;
        case 4: case 5: case 6: return mali ? 0 : copy ? 2 : 0;
        default: return copy ? 2 : 1;
    }
}

void DataBufferGLES::Allocate(size_t size, const void* data)
{
    GLStateCacheGLES& state = m_Manager.State();
    const GLInterfaceGLES& gl = state.GL();
    if (!m_Buffer)
        gl.Fn<void(GL_APIENTRY*)(GLsizei, GLuint*)>(kGL_glGenBuffers)(1, &m_Buffer);
    const GLenum glTarget = BoundTarget(state, m_Buffer, UpdateTarget());
    // glBufferData replaces the whole storage under the same name. The old contents are lost, and
    // with null data the new contents are undefined.
    gl.Fn<void(GL_APIENTRY*)(GLenum, GLsizeiptr, const void*, GLenum)>(kGL_glBufferData)(glTarget, static_cast<GLsizeiptr>(size), data, m_GLUsage);
    m_Size = size;
    m_AllocationFrame = m_Manager.CurrentFrame();
    m_StorageDefined = true;
}

void DataBufferGLES::EnsureSize(size_t size)
{
    // Storage grows but does not shrink, and growing drops the contents: with 256 bytes defined, a
    // request for 200 changes nothing, while 300 reallocates.
    if (m_StorageDefined && m_Size >= size)
        return;
    Allocate(size, nullptr);
}

void DataBufferGLES::Upload(size_t offset, size_t size, const void* data)
{
    if (!m_StorageDefined)
    {
        // A first upload that covers the whole buffer defines and fills the storage in one call. A
        // partial one has to allocate the full size first, because glBufferSubData needs existing
        // storage.
        if (offset == 0 && size == m_Size)
        {
            Allocate(size, data);
            m_UpdateFrame = m_Manager.CurrentFrame();
            return;
        }
        Allocate(m_Size, nullptr);
    }
    if (data && size)
    {
        GLStateCacheGLES& state = m_Manager.State();
        const GLenum target = BoundTarget(state, m_Buffer, UpdateTarget());
        state.GL().Fn<void(GL_APIENTRY*)(GLenum, GLintptr, GLsizeiptr, const void*)>(kGL_glBufferSubData)(target, static_cast<GLintptr>(offset),
                                                                                                        static_cast<GLsizeiptr>(size), data);
    }
    m_UpdateFrame = m_Manager.CurrentFrame();
}

void* DataBufferGLES::Map(size_t offset, size_t length, uint32_t access)
{
    // Mapping needs defined storage, so a buffer that was never filled gets it now, with undefined
    // contents. Callers must handle a null result.
    EnsureSize(m_Size);
    GLStateCacheGLES& state = m_Manager.State();
    if (!state.GL().Entry(kGL_glMapBufferRange))
        return nullptr;
    const GLenum target = BoundTarget(state, m_Buffer, UpdateTarget());
    // Remembered for Unmap, so that a mapping made just for reading does not count as an update.
    m_MappedReadOnly = (access & GL_MAP_READ_BIT) && !(access & GL_MAP_WRITE_BIT);
    return state.GL().Fn<void*(GL_APIENTRY*)(GLenum, GLintptr, GLsizeiptr, GLbitfield)>(kGL_glMapBufferRange)(
        target, static_cast<GLintptr>(offset), static_cast<GLsizeiptr>(length), access);
}

void DataBufferGLES::FlushMapped(size_t offset, size_t length)
{
    GLStateCacheGLES& state = m_Manager.State();
    if (!state.GL().Entry(kGL_glFlushMappedBufferRange))
        return;
    // GL takes the offset relative to the start of the mapped range, not of the buffer, and
    // accepts the call only if the range was mapped with the explicit flush bit.
    const GLenum target = BoundTarget(state, m_Buffer, UpdateTarget());
    state.GL().Fn<void(GL_APIENTRY*)(GLenum, GLintptr, GLsizeiptr)>(kGL_glFlushMappedBufferRange)(target, static_cast<GLintptr>(offset),
                                                                                                 static_cast<GLsizeiptr>(length));
}

void DataBufferGLES::Unmap()
{
    GLStateCacheGLES& state = m_Manager.State();
    if (!state.GL().Entry(kGL_glUnmapBuffer))
        return;
    const GLenum target = BoundTarget(state, m_Buffer, UpdateTarget());
    state.GL().Fn<GLboolean(GL_APIENTRY*)(GLenum)>(kGL_glUnmapBuffer)(target);
    if (!m_MappedReadOnly)
        m_UpdateFrame = m_Manager.CurrentFrame();
    m_MappedReadOnly = false;
}

void DataBufferGLES::CopyFrom(DataBufferGLES& source, size_t sourceOffset, size_t destinationOffset, size_t size)
{
    GLStateCacheGLES& state = m_Manager.State();
    const GLInterfaceGLES& gl = state.GL();
    if (!gl.Entry(kGL_glCopyBufferSubData))
        return;
    // Both sides need storage before GL can copy. Neither is enlarged to fit the request, so both
    // ranges must lie within the current sizes.
    EnsureSize(m_Size);
    source.EnsureSize(source.m_Size);
    const GLenum target = BoundTarget(state, m_Buffer, 2);
    // The read side has its own target, not substituted by the cache.
    gl.Fn<void(GL_APIENTRY*)(GLenum, GLuint)>(kGL_glBindBuffer)(GL_COPY_READ_BUFFER, source.m_Buffer);
    gl.Fn<void(GL_APIENTRY*)(GLenum, GLenum, GLintptr, GLintptr, GLsizeiptr)>(kGL_glCopyBufferSubData)(
        GL_COPY_READ_BUFFER, target, static_cast<GLintptr>(sourceOffset),
        static_cast<GLintptr>(destinationOffset), static_cast<GLsizeiptr>(size));
    // This target was bound around the cache, so it is emptied again to leave no binding the cache
    // does not know of.
    gl.Fn<void(GL_APIENTRY*)(GLenum, GLuint)>(kGL_glBindBuffer)(GL_COPY_READ_BUFFER, 0);
    m_UpdateFrame = m_Manager.CurrentFrame();
}

// Works in whole four-byte words on both paths: a size of 10 zeroes 8 bytes. Offset and size
// should therefore be multiples of four.
void DataBufferGLES::ClearRange(size_t offset, size_t size)
{
    GLStateCacheGLES& state = m_Manager.State();
    const GLInterfaceGLES& gl = state.GL();
    EnsureSize(m_Size);
    static const uint32_t zero = 0;
    if (HasClearBuffer(gl, kGL_glClearBufferSubData))
    {
        const GLenum target = BoundTarget(state, m_Buffer, UpdateTarget());
        gl.Fn<void(GL_APIENTRY*)(GLenum, GLenum, GLintptr, GLsizeiptr, GLenum, GLenum, const void*)>(kGL_glClearBufferSubData)(
            target, GL_R32UI, static_cast<GLintptr>(offset), static_cast<GLsizeiptr>(size & ~size_t(3)), GL_RED, GL_UNSIGNED_INT, &zero);
        return;
    }
    if (!gl.Entry(kGL_glMapBufferRange) || size == 0)
        return;
    // The invalidate bit tells the driver that the old bytes of the range are not needed, so it
    // does not have to preserve them.
    void* p = Map(offset, size, GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_RANGE_BIT);
    if (p)
    {
        uint32_t* words = static_cast<uint32_t*>(p);
        for (size_t i = 0; i < size / 4; ++i)
            words[i] = 0;
    }
    Unmap();
}

void DataBufferGLES::MarkUpdated() { m_UpdateFrame = m_Manager.CurrentFrame(); }
void DataBufferGLES::MarkUsed() { m_UseFrame = m_Manager.CurrentFrame(); }

// With the last use in frame 12 and frame 11 completed, the buffer is busy; once frame 12
// completes it is free. A use stamp later than the current frame does not count as busy.
bool DataBufferGLES::IsInUseByGPU() const { return m_Manager.CurrentFrame() >= m_UseFrame && m_Manager.CompletedFrame() < m_UseFrame; }

// ---------------------------------------------------------------- the pool

BufferManagerGLES& BufferManagerGLES::Get()
{
    // Made on first use and kept until Destroy. A call after Destroy would create a new, empty
    // manager, which is why Exists is there to ask first.
    if (!s_BufferManager)
        s_BufferManager = new BufferManagerGLES();
    return *s_BufferManager;
}

bool BufferManagerGLES::Exists() { return s_BufferManager != nullptr; }

void BufferManagerGLES::Destroy()
{
    delete s_BufferManager;
    s_BufferManager = nullptr;
}

BufferManagerGLES::~BufferManagerGLES() { DestroyAll(); }

DataBufferGLES* BufferManagerGLES::AcquireBuffer(size_t size, int usage, bool clear)
{
    if (usage >= 0 && usage < kBufferUsageCount)
    {
        auto& pool = m_Pools[usage];
        // Takes the smallest pooled buffer that is large enough, unless it wastes half the request
        // or more: for 1000 bytes a buffer of 1499 is accepted and one of 1500 is not. The caller
        // may thus get a larger buffer, with old contents unless clear is set.
        auto it = pool.lower_bound(size);
        if (it != pool.end() && it->first < size * 3 / 2)
        {
            DataBufferGLES* buffer = it->second;
            pool.erase(it);
            if (clear)
                buffer->ClearRange(0, buffer->GetSize());
            return buffer;
        }
    }
    // The caller holds the buffer until it hands it to ReleaseBuffer.
    return new DataBufferGLES(*this, size, usage, clear);
}

void BufferManagerGLES::ReleaseBuffer(DataBufferGLES* buffer)
{
    if (!buffer)
        return;
    const int usage = buffer->GetUsage();
    // The usage indexes the pool array, so a buffer with an invalid one cannot be kept.
    if (usage < 0 || usage >= kBufferUsageCount)
    {
        delete buffer;
        return;
    }
    // A busy buffer must not reach a pool, where the next AcquireBuffer could hand it out and
    // overwrite data the GPU is still reading.
    if (buffer->IsInUseByGPU())
        m_Pending.push_back(buffer);
    else
        m_Pools[usage].emplace(buffer->GetSize(), buffer);
}

void BufferManagerGLES::AdvanceFrame()
{
    // Without fences the completed frame simply moves on by one per call, keeping a fixed distance
    // behind the current frame.
    if (m_State && HasFences(m_State->GL()))
    {
        const GLInterfaceGLES& gl = m_State->GL();
        size_t done = 0;
        for (; done < m_Fences.size(); ++done)
        {
            // A timeout of zero polls without waiting. Fences are stored oldest first, so the loop
            // can stop at the first one not yet signalled.
            const GLenum result = gl.Fn<GLenum(GL_APIENTRY*)(GLsync, GLbitfield, GLuint64)>(kGL_glClientWaitSync)(
                static_cast<GLsync>(m_Fences[done].sync), 0, 0);
            if (result != GL_ALREADY_SIGNALED)
                break;
            m_CompletedFrame = m_Fences[done].frame;
            gl.Fn<void(GL_APIENTRY*)(GLsync)>(kGL_glDeleteSync)(static_cast<GLsync>(m_Fences[done].sync));
        }
        m_Fences.erase(m_Fences.begin(), m_Fences.begin() + static_cast<std::ptrdiff_t>(done));
        // Placed before the frame number goes up, so the fence covers the commands of the frame
        // just ended. If no fence can be made, a later one covers this frame as well, since
        // completing a frame completes those before it.
        GLsync sync = gl.Fn<GLsync(GL_APIENTRY*)(GLenum, GLbitfield)>(kGL_glFenceSync)(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
        if (sync)
            m_Fences.push_back({sync, m_CurrentFrame});
    }
    else
        ++m_CompletedFrame;
    ++m_CurrentFrame;
    for (size_t i = 0; i < m_Pending.size();)
    {
        if (!m_Pending[i]->IsInUseByGPU())
        {
            m_Pools[m_Pending[i]->GetUsage()].emplace(m_Pending[i]->GetSize(), m_Pending[i]);
            // The last entry fills the gap, so the index stays put and the moved entry is tested
            // next.
            m_Pending[i] = m_Pending.back();
            m_Pending.pop_back();
        }
        else
            ++i;
    }
    if (m_CurrentFrame % 10 == 0)
        TrimPools();
}

void BufferManagerGLES::TrimPools()
{
    for (auto& pool : m_Pools)
        for (auto it = pool.begin(); it != pool.end();)
        {
            DataBufferGLES* b = it->second;
            const double age = static_cast<double>(m_CurrentFrame - b->LastUseFrame());
            // Larger buffers are dropped sooner. At 60000 bytes the bonus is 10, so 49 idle frames
            // are enough; from 300000 bytes it is capped at 50 and 9 frames are enough. A very
            // small buffer waits about 59.
            const double bonus = std::min(static_cast<double>(b->GetSize()) / 6000.0, 50.0);
            if (age + bonus >= 59.0 && !b->IsInUseByGPU())
            {
                delete b;
                it = pool.erase(it);
            }
            else
                ++it;
        }
}

void BufferManagerGLES::DestroyAll()
{
    // Covers pending and pooled buffers. Those still held by callers are in neither list and are
    // not touched. The buffer destructors delete through the state cache, so it must still exist.
    for (DataBufferGLES* b : m_Pending)
        delete b;
    m_Pending.clear();
    for (auto& pool : m_Pools)
    {
        for (auto& entry : pool)
            delete entry.second;
        pool.clear();
    }
    if (m_State && m_State->GL().Entry(kGL_glDeleteSync))
        for (const Fence& f : m_Fences)
            m_State->GL().Fn<void(GL_APIENTRY*)(GLsync)>(kGL_glDeleteSync)(static_cast<GLsync>(f.sync));
    m_Fences.clear();
}

// ---------------------------------------------------------------- constant buffers

void ConstantBuffersGLES::CreateOrUpdate(int nameID, size_t size, const void* data)
{
    // The key joins name and size, so one name with two sizes makes two records. m_Keys and
    // m_Records run in parallel and must grow and clear together.
    const uint64_t key = Key(nameID, size);
    for (size_t i = 0; i < m_Keys.size(); ++i)
        if (m_Keys[i] == key)
        {
            if (data)
                std::memcpy(m_Records[i].data.data(), data, size);
            // Set even when no data is given, so the existing copy is uploaded again.
            m_Records[i].dirty = true;
            return;
        }
    Record r;
    r.data.assign(size, 0);
    if (data)
        std::memcpy(r.data.data(), data, size);
    // No clear is needed, as UploadDirty writes the whole CPU copy, which starts as zeros when no
    // data is given.
    r.buffer = BufferManagerGLES::Get().AcquireBuffer(size, kBufferUsageConstant, false);
    m_Records.push_back(std::move(r));
    m_Keys.push_back(key);
}

int ConstantBuffersGLES::FindAndBind(int nameID, int binding, size_t size)
{
    const uint64_t key = Key(nameID, size);
    for (size_t i = 0; i < m_Keys.size(); ++i)
        if (m_Keys[i] == key)
        {
            // A negative binding makes this a plain lookup that leaves the stored binding as it
            // is. The returned index is what SetValue takes, and it holds until Clear.
            if (binding >= 0)
                m_Records[i].binding = static_cast<int16_t>(binding);
            return static_cast<int>(i);
        }
    return -1;
}

void ConstantBuffersGLES::ResetBindings()
{
    // With -1 a record is still uploaded when dirty, but it is neither bound nor marked as used.
    for (Record& r : m_Records)
        r.binding = -1;
}

void ConstantBuffersGLES::SetValue(int index, size_t offset, const void* data, size_t size)
{
    if (index < 0 || static_cast<size_t>(index) >= m_Records.size())
        return;
    Record& r = m_Records[index];
    // Testing the offset first keeps the subtraction from wrapping. In a 64-byte record, offset 48
    // takes 16 bytes but not 20.
    if (offset > r.data.size() || size > r.data.size() - offset)
        return;
    uint8_t* target = r.data.data() + offset;
    // Writing the same bytes again leaves the record as it was and saves an upload.
    if (std::memcmp(target, data, size) == 0)
        return;
    std::memcpy(target, data, size);
    r.dirty = true;
}

void ConstantBuffersGLES::UploadDirty()
{
    BufferManagerGLES& manager = BufferManagerGLES::Get();
    for (size_t i = 0; i < m_Records.size(); ++i)
    {
        Record& r = m_Records[i];
        if (r.dirty)
        {
            // A buffer the GPU may still read is swapped for another rather than waited for.
            if (r.buffer->IsInUseByGPU())
            {
                // The buffer is busy, so the release puts it on the pending list and the acquire
                // below cannot return the same one. Nothing has to be carried over, because the
                // full copy is uploaded next.
                manager.ReleaseBuffer(r.buffer);
                r.buffer = manager.AcquireBuffer(r.data.size(), kBufferUsageConstant, false);
            }
            r.buffer->Upload(0, r.data.size(), r.data.data());
        }
        // Done for clean records too, so each call restores every binding in use and picks up
        // buffers swapped above.
        if (r.binding >= 0)
            manager.State().BindUniformBufferBase(r.binding, r.buffer->GetBuffer());
        r.dirty = false;
    }
}

void ConstantBuffersGLES::MarkBoundUsed()
{
    // Without this stamp UploadDirty would take a buffer just drawn with as idle and overwrite it
    // in place instead of swapping it.
    for (Record& r : m_Records)
        if (r.binding >= 0)
            r.buffer->MarkUsed();
}

void ConstantBuffersGLES::Clear()
{
    // Get would create a new manager if the old one were already destroyed, so its existence is
    // checked first. Indices returned by FindAndBind are invalid after this.
    if (BufferManagerGLES::Exists())
        for (Record& r : m_Records)
            BufferManagerGLES::Get().ReleaseBuffer(r.buffer);
    m_Records.clear();
    m_Keys.clear();
}
