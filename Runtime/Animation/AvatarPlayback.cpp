/*
 * Keeps recorded animator frames as copies that the buffer owns, and finds them again by time.
 * Recording stamps and copies a frame, then moves the cursor, the last index and, once a ring is
 * full, the first index; seeking walks from first to last and leaves the cursor on its hit. The
 * next stamp builds on the cursor's frame, so a seek also sets the time from which recording goes
 * on.
 */
#include "Runtime/Animation/AvatarPlayback.h"

#include <cstring>

#include "Runtime/Animation/Rozezaz/ControllerMemory.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Serialize/BlobWriteTransfer.h"

namespace
{
// Rounds up to a multiple of 16: 17 bytes take 32, while 16 stay 16.
size_t BlockSize(size_t size) { return (size + 15) & ~size_t(15); }
} // namespace

AvatarPlayback::AvatarPlayback(MemoryLabel label) : m_Allocator(label) {}

AvatarPlayback::~AvatarPlayback()
{
    for (Frame& f : m_Frames)
        Free(f);
}

void AvatarPlayback::Free(Frame& frame)
{
    if (frame.evaluation)
        m_Allocator.Deallocate(frame.evaluation);
    if (frame.controller)
        m_Allocator.Deallocate(frame.controller);
    // Frames hold raw pointers, so they are cleared here to keep a second Free of the same slot
    // from releasing them twice.
    frame = Frame();
}

void AvatarPlayback::SetCapacity(int32_t capacity)
{
    for (Frame& f : m_Frames)
        Free(f);
    m_Frames.clear();
    m_Capacity = capacity < -1 ? -1 : capacity;
    m_FirstIndex = m_LastIndex = m_Cursor = -1;
    // A ring has all its slots from the start, so GetFrameCount gives the capacity even before
    // anything is recorded.
    if (m_Capacity > 0)
        m_Frames.resize(static_cast<size_t>(m_Capacity));
}

void AvatarPlayback::RecordFrame(const void* evaluation, size_t evaluationSize, const rozezaz::animation::ControllerMemory* controller, float delta)
{
    if (m_Capacity == -1)
    {
        WarningString("Could not record Animator. Frame allocation has failed.");
        return;
    }
    const float time = m_FirstIndex == -1 || m_Cursor < 0 ? 0.0f : m_Frames[static_cast<size_t>(m_Cursor)].time + delta;
    Frame frame;
    frame.time = time;
    // A copy that cannot be made stays none; the frame is kept all the same.
    if (evaluation && evaluationSize)
        if (void* block = m_Allocator.Allocate(BlockSize(evaluationSize), 16))
        {
            std::memcpy(block, evaluation, evaluationSize);
            frame.evaluation = static_cast<uint8_t*>(block);
            frame.evaluationSize = evaluationSize;
        }
    if (controller)
    {
        // The image's records point at each other by self-relative offsets: a byte copy stays valid.
        dynamic_array<uint8_t> image(kMemTempAlloc);
        WriteBlobImage(*controller, image, 0);
        if (void* block = image.empty() ? nullptr : m_Allocator.Allocate(BlockSize(image.size()), 16))
        {
            std::memcpy(block, image.data(), image.size());
            frame.controller = static_cast<rozezaz::animation::ControllerMemory*>(block);
        }
    }
    m_Cursor = Next(m_Cursor);
    // A full ring gives up its oldest frame: with capacity 3 the fourth frame lands on slot 0,
    // where the first index stands, so that index moves to 1.
    if (m_FirstIndex == m_Cursor || m_FirstIndex == -1)
        m_FirstIndex = Next(m_FirstIndex);
    m_LastIndex = m_Cursor;
    if (m_Capacity == 0)
        m_Frames.push_back(frame);
    else
    {
        Frame& slot = m_Frames[static_cast<size_t>(m_Cursor)];
        // The slot about to be reused still owns the copies of the frame it held.
        Free(slot);
        slot = frame;
    }
}

float AvatarPlayback::SeekFrame(float time, const uint8_t*& evaluation, size_t& evaluationSize, rozezaz::animation::ControllerMemory*& controller)
{
    if (m_FirstIndex == -1 || m_LastIndex < 0)
        return 0.0f;
    int32_t found = m_LastIndex;
    for (int32_t i = m_FirstIndex;; i = Next(i))
    {
        // The comparison is strict: with stamps 0, 0.5 and 1, seeking 0.5 gives the frame at 1,
        // and seeking 2 gives the newest.
        if (m_Frames[static_cast<size_t>(i)].time > time)
        {
            found = i;
            break;
        }
        if (i == m_LastIndex)
            break;
    }
    m_Cursor = found;
    Frame& f = m_Frames[static_cast<size_t>(found)];
    // The outputs point into the buffer's own blocks, which last until the frame is overwritten or
    // the capacity is set.
    evaluation = f.evaluation;
    evaluationSize = f.evaluationSize;
    controller = f.controller;
    if (controller && !controller->m_StateMachineMemory.IsNull())
        for (uint32_t m = 0; m < controller->m_StateMachineCount; ++m)
            if (rozezaz::statemachine::StateMachineMemory* machine = controller->m_StateMachineMemory[m].Get())
                machine->m_ResetPlayableGraph = true;
    return f.time;
}

float AvatarPlayback::GetCursorTime() const { return m_Cursor < 0 ? -1.0f : m_Frames[static_cast<size_t>(m_Cursor)].time; }

float AvatarPlayback::GetLastTime() const { return m_Cursor < 0 || m_LastIndex < 0 ? -1.0f : m_Frames[static_cast<size_t>(m_LastIndex)].time; }
