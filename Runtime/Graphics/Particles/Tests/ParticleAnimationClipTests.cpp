// A clip played by the animation system reaches a particle setting through the binding the
// particle module registers with the engine's binding cache, as the player wires it.
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationClasses.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/GenericAnimationBindingCache.h"
#include "Runtime/Graphics/Particles/ParticlePropertyBinding.h"
#include "Runtime/Graphics/Particles/ParticleSystem.h"
#include "Runtime/Objects/GameObject/GameObject.h"
#include "Runtime/Objects/GameObject/GameObjectUtility.h"
#include "Runtime/Objects/Transform/Transform.h"

namespace
{
namespace particleclipanimtest
{
// Wires a real Animation component to a ParticleSystem on one object, and puts the global binding
// registry back after each test.
class ParticleClipFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitializeAnimationModuleClasses();
        m_Before = GetAnimationBindingRegistry();
        // Drops any binding registered earlier, so the one made below belongs to the cache set on
        // the next line. The registry has to be set before initialising, because without one no
        // binding is created.
        CleanupParticleAnimationBinding();
        SetAnimationBindingRegistry(&GetGenericAnimationBindingCache());
        InitializeParticleAnimationBinding();
        const char* const components[] = {"Transform", "ParticleSystem", nullptr};
        m_Object = CreateGameObjectWithComponents("sparks", components);
        m_Animation = static_cast<Animation*>(AddComponent(*m_Object, ClassID(Animation)));
    }
    void TearDown() override
    {
        for (AnimationClip* clip : m_Clips)
            DestroyObject(clip);
        DestroyGameObjectHierarchy(*m_Object);
        // The binding is removed while its own registry is still current; only then does the
        // previous registry return.
        CleanupParticleAnimationBinding();
        SetAnimationBindingRegistry(m_Before);
    }
    // A legacy clip of one linear curve on the system's attribute, from 'from' at 0 to 'to' at 1.
    void Play(const char* attribute, float from, float to)
    {
        AnimationClip* clip = CreateObjectFromCode<AnimationClip>();
        clip->SetName(attribute);
        clip->SetLegacy(true);
        FloatCurve f;
        f.classID = ClassID(ParticleSystem);
        f.attribute = attribute;
        // Both keys carry the slope to - from, which gives a straight line because the keys are
        // one second apart. From 1 to 3 the slope is 2, so the value at 0.25 is 1.5.
        f.curve.m_Curve.push_back(Keyframe(0, from, to - from, to - from));
        f.curve.m_Curve.push_back(Keyframe(1, to, to - from, to - from));
        f.curve.InvalidateCache();
        clip->GetFloatCurves().push_back(f);
        clip->ClipWasModified();
        m_Clips.push_back(clip);
        m_Animation->AddClip(clip, attribute);
        m_Animation->Play(attribute, Animation::kPlayReplaceLayer);
    }
    IAnimationBindingRegistry* m_Before = nullptr;
    GameObject* m_Object = nullptr;
    Animation* m_Animation = nullptr;
    std::vector<AnimationClip*> m_Clips;
};

TEST_F(ParticleClipFixture, AClipOnTheSizeCurvesScalarDrivesTheSize)
{
    // Checked first, since the clip reaches the setting through this binding.
    ASSERT_NE(GetParticlePropertyBinding(), nullptr);
    ParticleSystem* s = m_Object->QueryComponent<ParticleSystem>();
    s->Size().curve.minMaxState = kMMCurve;
    Play("SizeModule.curve.scalar", 1.0f, 3.0f);
    UpdateLegacyAnimations(false, 0.25);
    EXPECT_FLOAT_EQ(s->Size().curve.scalar, 1.5f);
    EXPECT_FLOAT_EQ(s->Size().curve.Evaluate(0.5f, 0.0f), 1.5f) << "the fast form carries the animated scalar";
    // The argument is a point in time, not a step: 1 + 2 * 0.75 = 2.5, whereas adding 0.75 to the
    // earlier 0.25 would reach the end value 3.
    UpdateLegacyAnimations(false, 0.75);
    EXPECT_FLOAT_EQ(s->Size().curve.scalar, 2.5f);
}
} // namespace particleclipanimtest
} // namespace
