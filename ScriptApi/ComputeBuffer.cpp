/*
 * Forwards the work of a GPU buffer object, and three Graphics calls, to the engine. Each function
 * keeps its InternalCall in a local static, built on first use and reused after that. The
 * constructor makes the native buffer, InternalSetData fills it, and ReleaseBuffer lets it go,
 * called by a script or by the destructor.
 */
#include "ScriptApi/ComputeBuffer.h"

#include <cstdio>

#include "Platform/ScriptRuntime/InternalCall.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CommandBuffer.h"
#include "ScriptApi/Texture.h"

namespace OrvanEngine
{
// Count and stride are also kept here, so the getters answer without asking the engine. If the
// engine call raises, the object was never completed and its destructor does not run.
ComputeBuffer::ComputeBuffer(int32_t count, int32_t stride, ComputeBufferType type) : m_Count(count), m_Stride(stride)
{
    static InternalCall<void(ComputeBuffer*, int32_t, int32_t, int32_t)> ic{"OrvanEngine.ComputeBuffer::InitBuffer(OrvanEngine.ComputeBuffer,System.Int32,System.Int32,OrvanEngine.ComputeBufferType)"};
    ic(this, count, stride, static_cast<int32_t>(type));
}

// The finaliser: a buffer the script forgot to release goes with its object.
ComputeBuffer::~ComputeBuffer()
{
    try
    {
        // A destructor is noexcept by default, so a ScriptException leaving it would end the
        // process; it is printed instead.
        ReleaseBuffer();
    }
    catch (const ScriptException& e)
    {
        std::fprintf(stderr, "ComputeBuffer release failed: %s\n", e.what());
    }
}

void ComputeBuffer::ReleaseBuffer()
{
    static InternalCall<void(ComputeBuffer*)> ic{"OrvanEngine.ComputeBuffer::DestroyBuffer(OrvanEngine.ComputeBuffer)"};
    ic(this);
}

// Must not return: it is declared [[noreturn]], and SetData reads the array right after calling
// it.
void ComputeBuffer::RaiseNullReferenceForSetData() { RaiseNullExceptionForDeadObject(nullptr); }

// SetData passes sizeof(T) as elementSize, so an Array<float> arrives here with 4.
void ComputeBuffer::InternalSetData(const Ref<ArrayBase>& data, int32_t elementSize)
{
    static InternalCall<void(ComputeBuffer*, ArrayBase*, int32_t)> ic{"OrvanEngine.ComputeBuffer::InternalSetData(System.Array,System.Int32)"};
    ic(this, data.Get(), elementSize);
}

void ComputeBuffer::CopyCount(const Ref<ComputeBuffer>& source, const Ref<ComputeBuffer>& destination, int32_t destinationOffset)
{
    static InternalCall<void(ComputeBuffer*, ComputeBuffer*, int32_t)> ic{"OrvanEngine.ComputeBuffer::CopyCount(OrvanEngine.ComputeBuffer,OrvanEngine.ComputeBuffer,System.Int32)"};
    ic(source.Get(), destination.Get(), destinationOffset);
}

void Graphics::SetRandomWriteTarget(int32_t index, const Ref<ComputeBuffer>& buffer, bool preserveCounterValue)
{
    static InternalCall<void(int32_t, ComputeBuffer*, bool)> ic{
        "OrvanEngine.Graphics::Internal_SetRandomWriteTargetBuffer(System.Int32,OrvanEngine.ComputeBuffer,System.Boolean)"};
    // The null test comes first because the next test reads m_Ptr through the reference. A
    // released buffer is reported as disposed, not as null.
    if (buffer.IsNullReference())
        RaiseArgumentNullException("buffer");
    if (!buffer->m_Ptr)
        RaiseObjectDisposedException("buffer");
    ic(index, buffer.Get(), preserveCounterValue);
}

void Graphics::ClearRandomWriteTargets()
{
    static InternalCall<void()> ic{"OrvanEngine.Graphics::ClearRandomWriteTargets()"};
    ic();
}

void Graphics::DrawProceduralIndirect(MeshTopology topology, const Ref<ComputeBuffer>& bufferWithArgs, int32_t argsOffset)
{
    static InternalCall<void(int32_t, const ComputeBuffer*, int32_t)> ic{
        "OrvanEngine.Graphics::DrawProceduralIndirect(OrvanEngine.MeshTopology,OrvanEngine.ComputeBuffer,System.Int32)"};
    ic(static_cast<int32_t>(topology), bufferWithArgs.Get(), argsOffset);
}

void RegisterComputeBufferClass(ScriptImageBuilder& img)
{
    img.Class<ComputeBuffer>("OrvanEngine", "ComputeBuffer", kScriptClassSealed);
}
} // namespace OrvanEngine
