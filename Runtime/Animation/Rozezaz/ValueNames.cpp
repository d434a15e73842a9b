/*
 * Keeps two fixed name tables next to their CRC-32 hashes: the reserved value names and the
 * channel names of a muscle clip. The first is hashed from a literal list inside a function-local
 * static, so it needs no set-up call. The second is composed piece by piece into static character
 * slots by InitMuscleClipChannels, which must run before channels are looked up; until then the
 * slots are empty and a hash finds nothing. Once built, both tables are just read here.
 */
#include "Runtime/Animation/Rozezaz/ValueNames.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Animation/Rozezaz/HumanTables.h"
#include "Runtime/Core/Utilities/CRC32.h"
#include "Runtime/Serialize/TransferRegistries.h"

namespace rozezaz
{
namespace
{
// The position in this list is the index callers use, so entries must keep their order:
// kPositionXName is 92, and adding 1 or 2 to it reaches PositionY and PositionZ.
const char* const kValueNames[kValueNameCount] = {
    "T", "Q", "S", "A", "B", "C", "D", "E", "X", "Y", "Z", "W", "Result", "Min", "Max", "Value", "MinMin", "MinMax", "MaxMin", "MaxMax", "In",
    "Out", "RangeA", "RangeB", "RangeC", "RangeD", "RangeE", "WeightA", "WeightB", "WeightC", "WeightD", "WeightE", "OutA", "OutB", "OutC",
    "OutD", "OutE", "Num", "Den", "Rem", "DampTime", "DeltaTime", "PreviousValue", "GravityWeight", "SrcRefX", "DstRefX", "SrcPivotX",
    "DstPivotX", "RefWeight", "PivotWeight", "XI", "XO", "Condition", "StateTime", "StateSpeed", "StateExitTime", "DoTransition",
    "NextStateStartTime", "TransitionDuration", "TransitionOffset", "TransitionStartTime", "StateMachineWeight", "TransitionTime",
    "BlendWeight", "StateWeight", "StabilizeFeet", "RootX", "LeftFoot.WeightT", "LeftFoot.WeightR", "RightFoot.WeightT",
    "RightFoot.WeightR", "ComputeSource", "LookAt", "LeftFootX", "RightFootX", "LeftFootSpeedT", "LeftFootSpeedQ", "RightFootSpeedT",
    "RightFootSpeedQ", "LeftFootStableT", "LeftFootStableQ", "RightFootStableT", "RightFootStableQ", "RootSpeedT", "RootSpeedQ",
    "RootStableT", "RootStableQ", "LeftFootProjX", "RightFootProjX", "PlantFeet", "LeftFootSafeX", "RightFootSafeX", "PositionX",
    "PositionY", "PositionZ", "QuaternionX", "QuaternionY", "QuaternionZ", "QuaternionW", "ScaleX", "ScaleY", "ScaleZ", "DynamicCurve"};

struct ValueNameTable
{
    ValueNameEntry entries[kValueNameCount];
    ValueNameTable()
    {
        for (int32_t i = 0; i < kValueNameCount; ++i)
            entries[i] = {ComputeCRC32(kValueNames[i], std::strlen(kValueNames[i])), kValueNames[i]};
    }
};

// The index leads back to the channel's name slot, because sorting by hash moves the entries out
// of channel order.
struct ChannelLookup
{
    int32_t index;
    uint32_t hash;
};
char s_ChannelNames[kMuscleClipChannelCount][kMuscleClipChannelNameSize];
ChannelLookup s_ChannelLookup[kMuscleClipChannelCount];

// Appends within the slot, cutting an over-long name rather than overflowing.
void Append(char* slot, const char* text)
{
    const size_t used = std::strlen(slot);
    if (used >= kMuscleClipChannelNameSize - 1)
        return;
    // strncat writes a terminator after the characters it copies, so the limit leaves one byte for
    // it: with 120 characters used, at most 7 more fit in the 128.
    std::strncat(slot, text, kMuscleClipChannelNameSize - 1 - used);
    slot[kMuscleClipChannelNameSize - 1] = 0;
}

void Compose(int32_t index, std::initializer_list<const char*> parts)
{
    char* slot = s_ChannelNames[index];
    slot[0] = 0;
    for (const char* p : parts)
        Append(slot, p);
}
} // namespace

const ValueNameEntry* GetValueNameTable()
{
    static const ValueNameTable table;
    return table.entries;
}

uint32_t ValueNameID(int32_t index)
{
    // The cast turns a negative index into a large unsigned number, so one comparison rejects both
    // ends and gives 0.
    return static_cast<uint32_t>(index) < kValueNameCount ? GetValueNameTable()[index].id : 0;
}

void RegisterStateConstantRename()
{
    RegisterAllowedFieldRename("StateConstant", "m_ID", "m_PathID");
}

void InitMuscleClipChannels()
{
    static const char* const kT[3] = {".x", ".y", ".z"};
    static const char* const kQ[4] = {".x", ".y", ".z", ".w"};
    // One running index numbers the channels, so the order of the loops is the numbering:
    // MotionT.x is 0, MotionQ.x is 3, RootT.x is 7 and RootQ.w is 13. The groups together must
    // come to kMuscleClipChannelCount, as Compose does not check the index.
    int32_t i = 0;
    for (const char* base : {"Motion", "Root"})
    {
        for (const char* c : kT)
            Compose(i++, {base, "T", c});
        for (const char* c : kQ)
            Compose(i++, {base, "Q", c});
    }
    for (int32_t g = 0; g < human::kLastGoal; ++g)
    {
        const char* bone = human::HumanBoneName(human::HumanGoalChain(g)[0]);
        for (const char* c : kT)
            Compose(i++, {bone, "T", c});
        for (const char* c : kQ)
            Compose(i++, {bone, "Q", c});
    }
    for (int32_t m = 0; m < human::kLastDoF; ++m)
        Compose(i++, {human::HumanMuscleName(m)});
    for (const char* hand : {"LeftHand.", "RightHand."})
        for (int32_t f = 0; f < 5; ++f)
            for (int32_t d = 0; d < 4; ++d)
                Compose(i++, {hand, human::HandFingerName(f), ".", human::HandFingerDoFName(d)});
    for (int32_t k = 0; k < human::kLastTDoF; ++k)
        for (const char* c : kT)
            Compose(i++, {human::HumanBoneName(human::HumanTDoFBone(k)), "TDOF", c});
    for (int32_t n = 0; n < kMuscleClipChannelCount; ++n)
        s_ChannelLookup[n] = {n, ComputeCRC32(s_ChannelNames[n], std::strlen(s_ChannelNames[n]))};
    std::sort(s_ChannelLookup, s_ChannelLookup + kMuscleClipChannelCount, [](const ChannelLookup& a, const ChannelLookup& b) { return a.hash < b.hash; });
}

int32_t FindMuscleClipChannel(uint32_t hash)
{
    // Before the names are built, the zeroed entries have hash 0 and empty names; the name test
    // keeps a hash of 0 from matching them.
    for (const ChannelLookup& e : s_ChannelLookup)
        if (e.hash == hash && s_ChannelNames[e.index][0] != 0)
            return e.index;
    return -1;
}

const char* GetMuscleClipChannelName(int32_t index)
{
    return index >= 0 && index < kMuscleClipChannelCount ? s_ChannelNames[index] : "";
}
} // namespace rozezaz
