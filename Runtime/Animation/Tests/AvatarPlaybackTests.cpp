// The animator's recording buffer: stamps, the ring's overwrite, seeking, and the copies it
// keeps of the evaluation image and of the controller memory.
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/Animation/AvatarPlayback.h"
#include "Runtime/Animation/Rozezaz/ControllerMemory.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
namespace ra = rozezaz::animation;
namespace sm = rozezaz::statemachine;

float Seek(AvatarPlayback& p, float time, float& evaluation)
{
    const uint8_t* image = nullptr;
    size_t size = 0;
    ra::ControllerMemory* controller = nullptr;
    const float found = p.SeekFrame(time, image, size, controller);
    evaluation = -1;
    if (image && size == sizeof(float))
        std::memcpy(&evaluation, image, sizeof(float));
    return found;
}

TEST(AvatarPlayback, AsMadeItRecordsNothingAndWarnsOncePerCall)
{
    AvatarPlayback p(kMemAnimation);
    EXPECT_EQ(p.GetCursorTime(), -1.0f);
    EXPECT_EQ(p.GetLastTime(), -1.0f);
    float value = 0;
    EXPECT_EQ(Seek(p, 1.0f, value), 0.0f);
    LogCapture log;
    const float pose = 2;
    p.RecordFrame(&pose, sizeof pose, nullptr, 0.1f);
    p.RecordFrame(&pose, sizeof pose, nullptr, 0.1f);
    EXPECT_TRUE(log.ExpectMessages({"Could not record Animator. Frame allocation has failed.", "Could not record Animator. Frame allocation has failed."}));
    EXPECT_EQ(p.GetFrameCount(), 0u);
    EXPECT_EQ(p.GetCursorTime(), -1.0f);
}

// Frames 0, 1, 2, 3 recorded 0.1 apart; each frame's image holds its number.
TEST(AvatarPlayback, ARingOverwritesItsOldestFrameAndSeeksWithinWhatItHolds)
{
    struct Case
    {
        int32_t capacity;
        float times[4];   // by stored index, -1 past the frames
        int32_t first;
        float seeks[4][3];   // time sought, time found, frame found
    };
    const Case table[] = {
        // The fourth frame takes index 0 with 0.3 and the first index moves to 1.
        {3, {0.3f, 0.1f, 0.2f, -1}, 1, {{-5, 0.1f, 1}, {0.15f, 0.2f, 2}, {0.25f, 0.3f, 3}, {9, 0.3f, 3}}},
        // Unbounded: every frame in recording order.
        {0, {0, 0.1f, 0.2f, 0.3f}, 0, {{-5, 0, 0}, {0.15f, 0.2f, 2}, {0.25f, 0.3f, 3}, {9, 0.3f, 3}}},
    };
    for (const Case& c : table)
    {
        AvatarPlayback p(kMemAnimation);
        p.SetCapacity(c.capacity);
        for (int i = 0; i < 4; ++i)
        {
            const float frame = static_cast<float>(i);
            p.RecordFrame(&frame, sizeof frame, nullptr, 0.1f);
            EXPECT_NEAR(p.GetCursorTime(), 0.1f * static_cast<float>(i), 1e-6f) << c.capacity << " frame " << i;
        }
        for (size_t k = 0; k < 4; ++k)
            EXPECT_NEAR(p.GetFrameTime(k), c.times[k], 1e-6f) << c.capacity << " index " << k;
        EXPECT_EQ(p.GetFirstIndex(), c.first) << c.capacity;
        for (const auto& s : c.seeks)
        {
            float frame = 0;
            EXPECT_NEAR(Seek(p, s[0], frame), s[1], 1e-6f) << c.capacity << " at " << s[0];
            EXPECT_EQ(frame, s[2]) << c.capacity << " at " << s[0];
            EXPECT_NEAR(p.GetCursorTime(), s[1], 1e-6f);
        }
        EXPECT_NEAR(p.GetLastTime(), 0.3f, 1e-6f);
        // A new capacity starts over.
        p.SetCapacity(-1);
        EXPECT_EQ(p.GetCursorTime(), -1.0f);
    }
}

// The controller memory is kept as a copy of its image, whatever happens to the original,
// and seeking marks its state machines to reset their graphs.
TEST(AvatarPlayback, TheControllerMemoryIsCopiedAndMarkedForResetWhenSought)
{
    sm::StateMachineMemory machine;
    machine.m_CurrentStateIndex = 4;
    rozezaz::OffsetPtr<sm::StateMachineMemory> machines[1];
    machines[0] = &machine;
    float weight = 0.5f;
    ra::ControllerMemory memory;
    memory.m_StateMachineCount = 1;
    memory.m_StateMachineMemory = machines;
    memory.m_LayerCount = 1;
    memory.m_LayerWeights = &weight;
    AvatarPlayback p(kMemAnimation);
    p.SetCapacity(2);
    p.RecordFrame(nullptr, 0, &memory, 0.2f);
    machine.m_CurrentStateIndex = 7;
    p.RecordFrame(nullptr, 0, &memory, 0.2f);
    const uint8_t* image = nullptr;
    size_t size = 5;
    ra::ControllerMemory* found = nullptr;
    EXPECT_EQ(p.SeekFrame(0.1f, image, size, found), 0.2f);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(image, nullptr);
    EXPECT_EQ(size, 0u);
    EXPECT_NE(found, &memory);
    ASSERT_EQ(found->m_StateMachineCount, 1u);
    EXPECT_EQ(found->m_StateMachineMemory[0]->m_CurrentStateIndex, 7u);
    EXPECT_TRUE(found->m_StateMachineMemory[0]->m_ResetPlayableGraph);
    EXPECT_FALSE(machine.m_ResetPlayableGraph);
    EXPECT_EQ(found->m_LayerWeights[0], 0.5f);
    EXPECT_EQ(p.SeekFrame(0.0f, image, size, found), 0.2f) << "the first frame is later than 0";
    EXPECT_EQ(p.SeekFrame(-1.0f, image, size, found), 0.0f);
    EXPECT_EQ(found->m_StateMachineMemory[0]->m_CurrentStateIndex, 4u);
}
} // namespace
