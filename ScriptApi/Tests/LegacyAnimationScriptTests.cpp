// The legacy animation classes from script code: the state enumerator over the
// engine's state list, GetClip of a missing state, Play's defaults, and the event
// record's initial strings, hash and source checks.
#include <cstring>
#include <string>
#include <vector>

#include "ScriptApi/Animation.h"
#include "ScriptApi/Tests/ScriptWorld.h"
#include "ScriptApi/Tests/TestInternalCalls.h"
#include "Runtime/Scripting/Bindings/DebugBindings.h"
#include "Runtime/Testing/LogCapture.h"

namespace OrvanEngine::scripttest
{
namespace
{
// A null name is logged as "null", so it can't be confused with an empty one, and Units() is not
// called through a null pointer.
std::string LegacyCallText(const String* s) { return s ? UTF16ToUTF8(s->Units()) : std::string("null"); }

std::vector<std::string>& LegacyAnimationCalls()
{
    static std::vector<std::string> calls;
    return calls;
}
int32_t StandInStateCount(const ScriptObject*) { return 3; }
// Plays an engine list of three states: 0 to 2 are valid, and -1 or 3 raises. That raise is what a
// read of the current state outside a walk runs into.
Ref<ScriptObject> StandInStateAtIndex(const ScriptObject*, int32_t index)
{
    if (index < 0 || index >= 3)
        RaiseOrvanException("Animation State out of bounds!");
    Ref<AnimationState> s = New<AnimationState>();
    // 100 + index is a label to compare, not an address to follow: index 2 gives 102, so the test
    // sees which states came back and in what order.
    s->m_NativeAddress = 100 + index;
    return Ref<ScriptObject>(s.Get());
}
Ref<ScriptObject> StandInNoState(const ScriptObject*, const String* name)
{
    LegacyAnimationCalls().push_back("GetState " + LegacyCallText(name));
    return Ref<ScriptObject>();
}
// Answers false where StandInPlay answers true, so the result of Play also shows which of the two
// calls it went through.
bool StandInPlayDefault(ScriptObject*, int32_t mode)
{
    LegacyAnimationCalls().push_back("PlayDefaultAnimation " + std::to_string(mode));
    return false;
}
bool StandInPlay(ScriptObject*, const String* name, int32_t mode)
{
    LegacyAnimationCalls().push_back("Play " + LegacyCallText(name) + " " + std::to_string(mode));
    return true;
}
void StandInAddClip(ScriptObject*, const ScriptObject*, const String* name, int32_t first, int32_t last, bool loop)
{
    LegacyAnimationCalls().push_back("AddClip " + LegacyCallText(name) + " " + std::to_string(first) + " " + std::to_string(last) + " " + (loop ? "true" : "false"));
}

struct ScriptLegacyAnimation : ScriptWorld
{
    void SetUp() override
    {
        ScriptWorld::SetUp();
        RegisterDebugBindings();
        StandInForInternalCall("OrvanEngine.Animation::GetStateCount", &StandInStateCount);
        StandInForInternalCall("OrvanEngine.Animation::GetStateAtIndex", &StandInStateAtIndex);
        StandInForInternalCall("OrvanEngine.Animation::GetState", &StandInNoState);
        StandInForInternalCall("OrvanEngine.Animation::PlayDefaultAnimation", &StandInPlayDefault);
        StandInForInternalCall("OrvanEngine.Animation::Play", &StandInPlay);
        StandInForInternalCall("OrvanEngine.Animation::AddClip", &StandInAddClip);
        LegacyAnimationCalls().clear();
        animation = New<Animation>();
    }
    Ref<Animation> animation;
};

TEST_F(ScriptLegacyAnimation, TheEnumeratorWalksTheStatesThenStops)
{
    Ref<Animation::Enumerator> e = animation->GetEnumerator();
    // Before the first MoveNext the index is -1: out of bounds.
    EXPECT_NE(RaisedMessage<OrvanException>([&] { e->get_Current(); }).find("Animation State out of bounds!"), std::string::npos);
    std::vector<intptr_t> seen;
    // The walk takes the index from -1 through 0, 1 and 2. The fourth MoveNext raises it to 3, the
    // state count, and answers false.
    while (e->MoveNext())
        seen.push_back(e->get_Current()->m_NativeAddress);
    EXPECT_EQ(seen, (std::vector<intptr_t>{100, 101, 102}));
    EXPECT_EQ(e->m_CurrentIndex, 3);
    EXPECT_FALSE(e->MoveNext());
    e->Reset();
    EXPECT_EQ(e->m_CurrentIndex, -1);
    // Without an outer animation both raise the null-reference error.
    Ref<Animation::Enumerator> orphan = New<Animation::Enumerator>();
    // Joined with && so that one raising call is not enough: both messages must be non-empty.
    EXPECT_FALSE(RaisedMessage<NullReferenceException>([&] { orphan->MoveNext(); }).empty() &&
                 RaisedMessage<NullReferenceException>([&] { orphan->get_Current(); }).empty());
}

TEST_F(ScriptLegacyAnimation, PlayAndAddClipPassTheirDefaultsAndAMissingStateHasNoClip)
{
    EXPECT_FALSE(animation->Play());
    EXPECT_TRUE(animation->Play(MakeString("Walk")));
    animation->AddClip(Ref<AnimationClip>(), MakeString("Copy"));
    // GetClip looks the state up by name first; when GetState gives nothing back it answers null
    // instead of raising.
    EXPECT_TRUE(animation->GetClip(MakeString("Nothing")) == nullptr);
    EXPECT_EQ(LegacyAnimationCalls(), (std::vector<std::string>{"PlayDefaultAnimation 0", "Play Walk 0", "AddClip Copy -2147483648 2147483647 false",
                                                               "GetState Nothing"}));
}

TEST_F(ScriptLegacyAnimation, AnEventStartsWithEmptyStringsAndHashesItsNameAndTime)
{
    Ref<AnimationEvent> e = New<AnimationEvent>();
    ASSERT_TRUE(e->m_FunctionName);
    EXPECT_EQ(ToUTF8(e->m_FunctionName), "");
    EXPECT_EQ(ToUTF8(e->m_StringParameter), "");
    // An empty string hashes to 0 and the bits of time 0.0f are 0, so a fresh event hashes to 0.
    EXPECT_EQ(e->GetHash(), 0);
    e->m_FunctionName = MakeString("Ab");
    e->m_Time = 1.0f;
    uint32_t bits = 0;
    const float one = 1.0f;
    std::memcpy(&bits, &one, 4);
    // The name hashes to 31 * 65 + 98 = 2113, and 33 * 2113 = 69729. The bits of 1.0f are
    // 0x3F800000 = 1065353216, which makes 1065422945. The sum is done unsigned so that a larger
    // one would wrap instead of overflowing.
    EXPECT_EQ(e->GetHash(), static_cast<int32_t>(33u * (31u * 'A' + 'b') + bits));
    // Read on an event the legacy component did not fire: logged, still answered.
    LogCapture log;
    EXPECT_TRUE(e->get_animationState() == nullptr);
    EXPECT_EQ(log.Count(), 1u);
    // Source 1 marks the event as fired by the legacy component, so the next read of the state
    // adds no log record and the count stays at 1.
    e->m_Source = 1;
    EXPECT_TRUE(e->get_isFiredByLegacy());
    e->get_animationState();
    EXPECT_EQ(log.Count(), 1u);
    // Null differs from the empty string an event starts with: the hash needs a string to read and
    // raises without one.
    e->m_FunctionName = nullptr;
    EXPECT_FALSE(RaisedMessage<NullReferenceException>([&] { e->GetHash(); }).empty());
}
} // namespace
} // namespace OrvanEngine::scripttest
