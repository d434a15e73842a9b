#pragma once
// Names with a reserved meaning in value arrays, identified by the CRC-32 of
// the name (generic ports, state-machine quantities, feet and root, the
// components of a root transform), and the 155 channels of a humanoid clip.
#include <cstdint>

namespace rozezaz
{
enum
{
    kValueNameCount = 103,
    kGravityWeightName = 43,
    kPositionXName = 92,
    kQuaternionXName = 95,
    kScaleXName = 99,
    kDynamicCurveName = 102
};

struct ValueNameEntry
{
    uint32_t id;
    const char* name;
};
// Built once on first use (thread-safe); indices 0..102.
const ValueNameEntry* GetValueNameTable();
uint32_t ValueNameID(int32_t index);
void RegisterStateConstantRename();

enum
{
    kMuscleClipChannelCount = 155,
    kMuscleClipChannelNameSize = 128
};
// Builds the names and their sorted hash lookup; the module's start-up runs it.
void InitMuscleClipChannels();
// The channel of an attribute hash, -1 when none.
int32_t FindMuscleClipChannel(uint32_t hash);
const char* GetMuscleClipChannelName(int32_t index);
} // namespace rozezaz
