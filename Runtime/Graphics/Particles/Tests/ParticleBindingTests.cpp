// Animation curves on particle module settings by name: paths recognised by their hash,
// scalars written with their fast forms rebuilt, colour channels as bytes, the registration
// with the animation module's registry.
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Graphics/Particles/ParticlePropertyBinding.h"
#include "Runtime/Graphics/Particles/ParticleSystem.h"

namespace
{
// Stands in for the animation registry and remembers the last registration. Unregistering clears
// the pointer but leaves the class and type numbers readable.
struct RecordingBindingRegistry : IAnimationBindingRegistry
{
    void RegisterBinding(int32_t classID, int32_t type, IAnimationBinding* b) override
    {
        registeredClass = classID, registeredType = type, binding = b;
    }
    void UnregisterBinding(int32_t, int32_t) override { binding = nullptr; }
    int32_t registeredClass = 0, registeredType = 0;
    IAnimationBinding* binding = nullptr;
};
} // namespace

TEST(ParticleBinding, NamedSettingsAreReadAndWrittenAsFloatsAndColourChannelsAsBytes)
{
    ParticlePropertyBinding binding;
    ParticleSystem* s = CreateObjectFromCode<ParticleSystem>();
    s->Size().curve.minMaxState = kMMCurve;
    AnimationGenericBinding generic;
    ASSERT_TRUE(binding.GenerateBinding("SizeModule.curve.scalar", false, generic));
    uint32_t hash = 0;
    EXPECT_EQ(binding.GetValueType(generic, hash), kAnimationValueFloat);
    // The curve names its target by path hash and object, so the later cases only swap the hash
    // and keep the same system.
    AnimationBoundCurve curve{generic.hash, s, false};
    binding.SetFloatValue(curve, 2.5f);
    EXPECT_EQ(s->Size().curve.scalar, 2.5f);
    // Scalar and fast form are checked apart: a write that skipped the rebuild would pass the
    // scalar check and still evaluate to the old value.
    EXPECT_TRUE(s->Size().curve.cubicValid);
    EXPECT_FLOAT_EQ(s->Size().curve.Evaluate(0.5f, 0.0f), 2.5f) << "the fast form carries the new scalar";
    EXPECT_EQ(binding.GetFloatValue(curve), 2.5f);
    binding.SetFloatValue(curve, NAN);
    EXPECT_EQ(s->Size().curve.scalar, 2.5f) << "a value that is not a number is not written";

    struct Case
    {
        float written;
        uint8_t stored;
    };
    // Truncated toward zero, the low eight bits kept.
    const Case cases[] = {{300.0f, 44}, {255.9f, 255}, {-1.0f, 255}, {12.0f, 12}};
    ASSERT_TRUE(binding.GenerateBinding("InitialModule.startColor.maxColor.r", false, generic));
    curve.hash = generic.hash;
    for (const Case& c : cases)
    {
        binding.SetFloatValue(curve, c.written);
        EXPECT_EQ(s->Initial().startColor.maxColor.r, c.stored) << c.written;
        // Reading gives the stored byte and not the number written, so 300 comes back as 44.
        EXPECT_EQ(binding.GetFloatValue(curve), static_cast<float>(c.stored));
    }
    // The velocity limit's length and dampen, by their own names.
    ASSERT_TRUE(binding.GenerateBinding("ClampVelocityModule.magnitude", false, generic));
    curve.hash = generic.hash;
    binding.SetFloatValue(curve, 4.0f);
    // The path stops at magnitude, yet the value lands in that curve's scalar; dampen below is a
    // plain float.
    EXPECT_EQ(s->ClampVelocity().magnitude.scalar, 4.0f);
    ASSERT_TRUE(binding.GenerateBinding("ClampVelocityModule.dampen", false, generic));
    curve.hash = generic.hash;
    binding.SetFloatValue(curve, 0.25f);
    EXPECT_EQ(s->ClampVelocity().dampen, 0.25f);
    ASSERT_TRUE(binding.GenerateBinding("looping", false, generic));
    EXPECT_EQ(binding.GetValueType(generic, hash), kAnimationValueBool);
    curve.hash = generic.hash;
    // Even a bool setting is written through the float call, and 0 turns it off.
    binding.SetFloatValue(curve, 0.0f);
    EXPECT_FALSE(s->GetSettings().looping);
    // A misspelt path is refused outright, so it cannot bind to a neighbouring setting.
    EXPECT_FALSE(binding.GenerateBinding("SizeModule.curve.scalr", false, generic));
    // With the second argument true, either outcome is accepted: the path is refused, or it binds
    // with an unknown value type.
    EXPECT_FALSE(binding.GenerateBinding("SizeModule.curve.scalar", true, generic) && binding.GetValueType(generic, hash) != kAnimationValueUnknown);
    DestroyObject(s);
}

// Covers both orders: initialising without a registry leaves no binding, and initialising again
// once one is set creates and registers it.
TEST(ParticleBinding, RegistersForParticleSystemsOnlyWhenTheAnimationRegistryIsThere)
{
    IAnimationBindingRegistry* before = GetAnimationBindingRegistry();
    SetAnimationBindingRegistry(nullptr);
    InitializeParticleAnimationBinding();
    EXPECT_EQ(GetParticlePropertyBinding(), nullptr);
    RecordingBindingRegistry registry;
    SetAnimationBindingRegistry(&registry);
    InitializeParticleAnimationBinding();
    // 198 is the class ID of ParticleSystem.
    EXPECT_EQ(registry.registeredClass, 198);
    EXPECT_EQ(registry.registeredType, 27);
    EXPECT_EQ(registry.binding, GetParticlePropertyBinding());
    CleanupParticleAnimationBinding();
    EXPECT_EQ(registry.binding, nullptr);
    // The recording registry is a local object, so leaving it set would give later tests a
    // dangling pointer.
    SetAnimationBindingRegistry(before);
}
