// The legacy animation's internal calls as script code reaches them: a clip made by
// script code, the states by index and by name, and a state outliving its native record.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/ScriptRuntime/ScriptException.h"
#include "Platform/ScriptRuntime/ScriptString.h"
#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationClasses.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Core/Math/AnimationCurve.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/GameObject/GameObject.h"
#include "Runtime/Objects/GameObject/GameObjectUtility.h"
#include "Runtime/Objects/ObjectsClasses.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Player/LegacyAnimationBindings.h"
#include "Runtime/Scripting/Bindings/BindingSupport.h"
#include "Runtime/Scripting/Bindings/ScriptingWrappers.h"
#include "ScriptApi/Animation.h"
#include "ScriptApi/ScriptApiClasses.h"

namespace
{
namespace se = OrvanEngine;
using se::New;
using se::NullReferenceException;
using se::OrvanException;
using se::Ref;
using se::ScriptException;
using se::String;

// Runs `f` and turns the outcome into text, so that one EXPECT_EQ checks both the kind of
// exception and its message. The clause for `E` comes first because a handler for a base class
// placed ahead of it would take the derived exceptions too. Another script exception comes back
// with a prefix, so the comparison fails but still shows what was raised.
template <class E, class F>
std::string LegacyCallRaisedMessage(F&& f)
{
    try
    {
        f();
    }
    catch (const E& e)
    {
        return e.Object()->GetMessage();
    }
    catch (const ScriptException& e)
    {
        return "(another exception) " + e.Object()->GetMessage();
    }
    return "(nothing raised)";
}

// A null string becomes "(null)", so a missing name fails the comparison with readable text and is
// not dereferenced.
std::string Text(const Ref<String>& s) { return s ? s->ToUTF8() : std::string("(null)"); }

class LegacyAnimationBindings : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A function-local static runs its initialiser once per process, so the class registration
        // and the hooks are done before the first test and shared by the later ones.
        static const bool s_Ready = [] {
            // Both lookups skip a registration that is already in place, for example from another
            // fixture in the same test binary.
            if (!FindClassInfo(ClassID(GameObject)))
                InitializeObjectsModuleClasses();
            InitializeAnimationModuleClasses();
            if (!se::FindClassInImage(se::FindScriptImage(se::kEngineImageName), "OrvanEngine", "GameObject"))
                se::RegisterOrvanEngineScriptClasses();
            InstallBindingObjectHooks();
            RegisterLegacyAnimationBindings();
            return true;
        }();
        (void)s_Ready;
        const char* const components[] = {"Transform", nullptr};
        m_Root = CreateGameObjectWithComponents("Root", components);
        m_Native = static_cast<::Animation*>(AddComponent(*m_Root, ClassID(Animation)));
        // A failed ASSERT here ends SetUp and gtest skips the test body, but TearDown still runs,
        // which is why it checks `m_Root` first.
        ASSERT_NE(m_Native, nullptr);
        m_Animation = se::detail::WrapperAs<se::Animation>(GetScriptingObjectFor(m_Native));
        ASSERT_TRUE(m_Animation);
    }
    void TearDown() override
    {
        // Null when the test has already destroyed the hierarchy itself. The component goes before
        // the clips that were added to it.
        if (m_Root)
            DestroyGameObjectHierarchy(*m_Root);
        // The clips are separate objects, not components of the root, so each is destroyed through
        // its wrapper. A wrapper whose native is already gone is passed over.
        for (const Ref<se::AnimationClip>& clip : m_Clips)
            if (::Object* native = clip->GetCachedNative())
                DestroyObject(native);
    }
    // A legacy clip made the way script code makes one, moving the root's x from 0 to `length`.
    Ref<se::AnimationClip> Clip(const char* name, float length = 2.0f)
    {
        Ref<se::AnimationClip> clip = New<se::AnimationClip>();
        clip->set_legacy(true);
        // Recorded before anything else can fail, so TearDown finds the native whatever happens
        // next.
        m_Clips.push_back(clip);
        if (auto* native = dynamic_cast<::AnimationClip*>(clip->GetCachedNative()))
        {
            native->SetName(name);   // added under its own name, the clip is not copied
            ::AnimationCurve x;
            // Time and value are equal at both keys, so x rises one unit per second and `length`
            // is also the clip's duration: the default 2.0f ends at x = 2 after 2 s.
            x.AddKey(KeyframeTpl<float>(0.0f, 0.0f));
            x.AddKey(KeyframeTpl<float>(length, length));
            native->SetCurve("", ClassID(Transform), 0, "m_LocalPosition.x", &x);
        }
        m_Animation->AddClip(clip, String::New(name));
        return clip;
    }

    GameObject* m_Root = nullptr;
    ::Animation* m_Native = nullptr;
    Ref<se::Animation> m_Animation;
    std::vector<Ref<se::AnimationClip>> m_Clips;
};

TEST_F(LegacyAnimationBindings, AClipMadeByScriptCodeIsANewNativeClipItsWrapperStandsFor)
{
    // Built directly and not through Clip(), so what follows tests the constructor alone, with
    // nothing added to the animation.
    Ref<se::AnimationClip> clip = New<se::AnimationClip>();
    m_Clips.push_back(clip);
    auto* native = dynamic_cast<::AnimationClip*>(clip->GetCachedNative());
    ASSERT_NE(native, nullptr) << "the constructor binds a native clip";
    EXPECT_NE(native->GetInstanceID(), 0);
    EXPECT_EQ(FindObjectByInstanceID(native->GetInstanceID()), native);
    EXPECT_EQ(GetScriptingObjectFor(native).Get(), clip.Get()) << "the native answers with the wrapper that made it";
    EXPECT_EQ(clip->get_length(), 0.0f);
    // Written through the wrapper and read from the native, which shows that the call reaches the
    // bound clip.
    clip->set_wrapMode(2);
    EXPECT_EQ(native->GetWrapMode(), 2);
    clip->set_legacy(true);
    EXPECT_TRUE(native->IsLegacy());

    // A clip the engine made gets a wrapper that stands for it, and no clip more.
    ::AnimationClip* loaded = CreateObjectFromCode<::AnimationClip>();
    dynamic_array<::Object*> clips;
    FindLoadedObjectsOfClass(ClassID(AnimationClip), clips);
    // Counted after `loaded` exists and before its wrapper is asked for, so a higher second count
    // could only come from making the wrapper.
    const size_t count = clips.size();
    const Ref<se::ScriptObject> wrapper = GetScriptingObjectFor(loaded);
    ASSERT_TRUE(wrapper);
    EXPECT_EQ(wrapper->GetCachedNative(), loaded);
    // Emptied first, so the second count holds only what the second search finds.
    clips.clear();
    FindLoadedObjectsOfClass(ClassID(AnimationClip), clips);
    EXPECT_EQ(clips.size(), count);
    // Not in `m_Clips`, so the test has to destroy it itself.
    DestroyObject(loaded);

    // Two clips, two natives; the one added is the state's clip.
    Ref<se::AnimationClip> other = Clip("Other");
    EXPECT_NE(other->GetCachedNative(), native);
    EXPECT_EQ(m_Animation->get_Item(String::New("Other"))->get_clip().Get(), other.Get());
}

TEST_F(LegacyAnimationBindings, StatesByIndexAndByNameAreOneWrapperAndADestroyedStateRaisesGetRef)
{
    Clip("Walk");
    Clip("Run");
    EXPECT_EQ(m_Animation->GetStateCount(), 2);
    // With two states the valid indices are 0 and 1; these are the nearest values on either side.
    for (int32_t index : {-1, 2})
        EXPECT_EQ(LegacyCallRaisedMessage<OrvanException>([&] { m_Animation->GetStateAtIndex(index); }), "Animation State out of bounds!") << index;
    const Ref<se::AnimationState> last = m_Animation->GetStateAtIndex(1);
    ASSERT_TRUE(last);
    EXPECT_EQ(Text(last->get_name()), "Run");

    const Ref<se::AnimationState> walk = m_Animation->get_Item(String::New("Walk"));
    ASSERT_TRUE(walk);
    EXPECT_EQ(m_Animation->get_Item(String::New("Walk")).Get(), walk.Get()) << "two requests, one script object";
    EXPECT_EQ(m_Animation->GetStateAtIndex(0).Get(), walk.Get());
    // An unknown name yields a null reference, where a bad index raises.
    EXPECT_FALSE(m_Animation->get_Item(String::New("Swim")));

    // The normalised speed goes through the state's stop time, the clip's 2 s.
    EXPECT_FLOAT_EQ(walk->get_length(), 2.0f);
    // 0.25 of the clip per second over 2 s is a speed of 0.5; reading it back divides 0.5 by 2 and
    // gives 0.25 again.
    walk->set_normalizedSpeed(0.25f);
    EXPECT_FLOAT_EQ(walk->get_speed(), 0.5f);
    EXPECT_FLOAT_EQ(walk->get_normalizedSpeed(), 0.25f);

    // The script references `walk` and `last` outlive this call, so the calls below reach wrappers
    // whose native state is gone.
    DestroyGameObjectHierarchy(*m_Root);
    // Cleared so that TearDown does not destroy the same hierarchy again.
    m_Root = nullptr;
    EXPECT_EQ(LegacyCallRaisedMessage<NullReferenceException>([&] { walk->get_weight(); }), "GetRef");
    EXPECT_EQ(LegacyCallRaisedMessage<NullReferenceException>([&] { walk->set_time(1.0f); }), "GetRef");
    // `last` was fetched by index and `walk` by name; both raise the same way.
    EXPECT_EQ(LegacyCallRaisedMessage<NullReferenceException>([&] { last->get_name(); }), "GetRef");
}
} // namespace
