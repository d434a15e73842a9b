#pragma once
// An animator's recording buffer: frames of its evaluation memory (an image the animator
// writes, the pose it evaluated) and of its controller playable's controller memory, each
// with a time stamp. Unbounded (capacity 0) or a ring of a fixed number of frames; with
// capacity -1 (as made) nothing is recorded. Seeking finds the frame for a time and hands
// back both copies for the animator to restore.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Runtime/Animation/Rozezaz/Memory.h"
#include "Runtime/Core/Memory/MemoryLabels.h"

namespace rozezaz { namespace animation { struct ControllerMemory; } }

class AvatarPlayback
{
public:
    explicit AvatarPlayback(MemoryLabel label);
    virtual ~AvatarPlayback();
    AvatarPlayback(const AvatarPlayback&) = delete;
    AvatarPlayback& operator=(const AvatarPlayback&) = delete;

    // Drops every frame; then -1 records nothing, 0 appends without bound, n > 0 keeps a
    // ring of n frames (made empty here).
    void SetCapacity(int32_t capacity);
    int32_t GetCapacity() const { return m_Capacity; }

    // One frame: a copy of the evaluation image and of the controller memory (none for
    // null), stamped 0 for the first frame, else the current frame's time plus the delta.
    void RecordFrame(const void* evaluation, size_t evaluationSize, const rozezaz::animation::ControllerMemory* controller, float delta);
    // The first frame later than the time, else the newest; it becomes the current frame.
    // Its controller memory's state machines are marked to reset their graphs. Returns its
    // time, or 0 with the outputs untouched when nothing is recorded.
    float SeekFrame(float time, const uint8_t*& evaluation, size_t& evaluationSize, rozezaz::animation::ControllerMemory*& controller);
    // -1 without a current frame.
    float GetCursorTime() const;
    float GetLastTime() const;
    size_t GetFrameCount() const { return m_Frames.size(); }
    int32_t GetFirstIndex() const { return m_FirstIndex; }
    int32_t GetLastIndex() const { return m_LastIndex; }
    int32_t GetCursor() const { return m_Cursor; }
    // The stamp of a stored frame (by index), -1 past the frames.
    float GetFrameTime(size_t index) const { return index < m_Frames.size() ? m_Frames[index].time : -1.0f; }

private:
    struct Frame
    {
        uint8_t* evaluation = nullptr;
        size_t evaluationSize = 0;
        rozezaz::animation::ControllerMemory* controller = nullptr;
        float time = 0;
    };
    void Free(Frame& frame);
    int32_t Next(int32_t index) const { return m_Capacity >= 1 ? (index + 1) % m_Capacity : index + 1; }

    std::vector<Frame> m_Frames;
    int32_t m_Capacity = -1;
    int32_t m_FirstIndex = -1;
    int32_t m_LastIndex = -1;
    int32_t m_Cursor = -1;
    rozezaz::memory::RozezazAllocator m_Allocator;
};
