// The engine-wide binding cache: handlers tried in registration order (a derived
// class reaches its base's handlers), the active state of child objects only,
// serialized bool fields found by their path, classes beyond the table, and the
// legacy component reaching a module's handler through it.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationClasses.h"
#include "Runtime/Animation/GenericAnimationBindingCache.h"
#include "Runtime/Objects/GameObject/GameObject.h"
#include "Runtime/Objects/GameObject/GameObjectUtility.h"
#include "Runtime/Objects/Transform/Transform.h"

namespace
{
namespace bindingcachetest
{
// Accepts one attribute name; records what is written through it.
class NamedValueBinding : public IAnimationBinding
{
public:
    explicit NamedValueBinding(const char* name) : m_Name(name) {}
    float GetFloatValue(const AnimationBoundCurve&) const override { return last; }
    void SetFloatValue(const AnimationBoundCurve& curve, float value) const override
    {
        writes.push_back(std::to_string(curve.hash) + "=" + std::to_string(value));
        last = value;
    }
    void SetPPtrValue(const AnimationBoundCurve&, int32_t) const override {}
    int32_t GetPPtrValue(const AnimationBoundCurve&) const override { return 0; }
    bool GenerateBinding(const std::string& path, bool isObjectReference, AnimationGenericBinding& out) const override
    {
        if (isObjectReference || path != m_Name)
            return false;
        out.hash = 77;
        return true;
    }
    int32_t GetValueType(const AnimationGenericBinding&, uint32_t& valueOut) const override
    {
        valueOut = 5;
        return kAnimationValueFloat;
    }
    mutable std::vector<std::string> writes;
    mutable float last = 0;

private:
    std::string m_Name;
};

class GenericBindingCacheFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitializeAnimationModuleClasses();
        const char* const components[] = {"Transform", nullptr};
        m_Root = CreateGameObjectWithComponents("Root", components);
        m_Child = CreateGameObjectWithComponents("Child", components);
        m_Child->GetTransform()->SetParent(m_Root->GetTransform(), false);
        m_Animation = static_cast<Animation*>(AddComponent(*m_Child, ClassID(Animation)));
    }
    void TearDown() override
    {
        GenericAnimationBindingCache& cache = GetGenericAnimationBindingCache();
        for (int32_t slot : {24, 25})
            for (int32_t classID : {ClassID(Behaviour), ClassID(Animation)})
                cache.UnregisterBinding(classID, slot);
        DestroyGameObjectHierarchy(*m_Root);
    }
    GameObject* m_Root = nullptr;
    GameObject* m_Child = nullptr;
    Animation* m_Animation = nullptr;
};

TEST(GenericBindingCache, NamesHashByTheStandardCrc32)
{
    EXPECT_EQ(AnimationNameHash("123456789"), 0xCBF43926u);
    EXPECT_EQ(AnimationNameHash(""), 0u);
}

TEST_F(GenericBindingCacheFixture, HandlersAreTriedInRegistrationOrderAndReachDerivedClasses)
{
    GenericAnimationBindingCache& cache = GetGenericAnimationBindingCache();
    NamedValueBinding onBehaviour("speed"), onAnimation("speed");
    cache.RegisterCustomBinding(ClassID(Behaviour), 24, &onBehaviour);
    cache.RegisterCustomBinding(ClassID(Animation), 25, &onAnimation);
    GenericBinding b;
    cache.CreateGenericBinding("Child", ClassID(Animation), 0, "speed", false, b);
    // Animation derives from Behaviour, whose handler came first.
    EXPECT_EQ(b.customType, 24);
    EXPECT_EQ(b.attribute, 77u);
    GenericBoundCurve bound;
    EXPECT_EQ(cache.BindGenericCurve(b, *m_Child->GetTransform(), bound), kAnimationValueFloat);
    EXPECT_EQ(bound.targetObject, m_Animation);
    SetBoundCurveFloatValue(bound, 0.5f);
    EXPECT_EQ(onBehaviour.writes, (std::vector<std::string>{"5=0.500000"}));
    // An object-reference curve of the same name is refused by both.
    cache.CreateGenericBinding("Child", ClassID(Animation), 0, "speed", true, b);
    EXPECT_EQ(b.customType, 0);
}

TEST_F(GenericBindingCacheFixture, ActiveStateFieldsAndOutOfRangeClassesBindByTheirRules)
{
    GenericAnimationBindingCache& cache = GetGenericAnimationBindingCache();
    struct Case
    {
        const char* path;
        int32_t classID;
        const char* attribute;
        bool onChild;
        int32_t valueType;
        int32_t bindType;
    };
    const Case cases[] = {
        {"", 1, "m_IsActive", false, -1, 0},                                 // the root's own active state: never
        {"Child", 1, "m_IsActive", true, 100001, kGenericBindActive},        // a child's
        {"Child", 111, "m_Enabled", true, 100001, kGenericBindBoolField},    // a UInt8 toggle field
        {"Child", 111, "m_Nothing", true, -1, 0},
        {"Child", 400, "m_Enabled", true, -1, 0},                            // beyond the class table
        {"Child", 95, "anything", true, 100002, 0},                          // the animator's own
        {"Child", 95, "MotionT.x", true, -1, 0},                             // a muscle channel: no handler
    };
    for (const Case& c : cases)
    {
        GenericBinding b;
        cache.CreateGenericBinding(c.path, c.classID, 0, c.attribute, false, b);
        GenericBoundCurve bound;
        EXPECT_EQ(cache.BindGenericCurve(b, *(c.onChild ? m_Child : m_Root)->GetTransform(), bound), c.valueType) << c.path << " " << c.attribute;
        EXPECT_EQ(bound.bindType, c.bindType) << c.path << " " << c.attribute;
        if (c.bindType == kGenericBindBoolField)
        {
            // 0.0005 is false, -0.002 true; the same value again is no change.
            EXPECT_TRUE(SetBoundCurveFloatValue(bound, 0.0005f));
            EXPECT_FALSE(m_Animation->GetEnabled());
            EXPECT_TRUE(SetBoundCurveFloatValue(bound, -0.002f));
            EXPECT_FALSE(SetBoundCurveFloatValue(bound, 1.0f));
            EXPECT_EQ(GetBoundCurveFloatValue(bound), 1.0f);
        }
    }
    GenericBinding muscle;
    cache.CreateGenericBinding("", 95, 0, "MotionT.x", false, muscle);
    EXPECT_EQ(muscle.customType, kGenericBindMuscleChannel);
    EXPECT_EQ(muscle.attribute, 0u);
}

// Script component curves through a stand-in of the script layer: the "component" is the
// Animation, its "instance" a record of one reference field (kept as an instance ID) that the
// script class declares as m_Animation, holding clips.
struct StandInScriptInstance
{
    InstanceID reference = 0;
};
StandInScriptInstance s_StandInInstance;
Object* s_StandInComponent = nullptr;
constexpr int32_t kStandInScript = 4242;
const ScriptBindingAccess kStandInScriptAccess = {
    [](GameObject&, int32_t script) { return script == kStandInScript ? s_StandInComponent : nullptr; },
    [](Object&) -> void* { return &s_StandInInstance; },
    [](Object&) -> const void* { return &s_StandInInstance; },
    [](Object&, const char* name, uint32_t& offset, int32_t& classID) {
        offset = 0;
        classID = ClassID(AnimationClip);
        return std::string(name) == "m_Animation";
    },
    [](void* field) { return static_cast<StandInScriptInstance*>(field)->reference; },
    [](void* field, InstanceID id) {
        InstanceID& r = static_cast<StandInScriptInstance*>(field)->reference;
        const bool changed = r != id;
        r = id;
        return changed;
    },
};

TEST_F(GenericBindingCacheFixture, ScriptFieldsBindAsReferencesOnlyForObjectCurvesOfTheirClass)
{
    GenericAnimationBindingCache& cache = GetGenericAnimationBindingCache();
    s_StandInComponent = m_Animation;
    s_StandInInstance = StandInScriptInstance();
    SetScriptBindingAccess(&kStandInScriptAccess);
    const size_t tables = cache.GetScriptTableCount();
    struct Case
    {
        int32_t classID, script;
        const char* attribute;
        bool objectCurve;
        int32_t valueType;
    };
    const Case cases[] = {
        {114, kStandInScript, "m_Animation", true, ClassID(AnimationClip)},   // the script's reference field
        {114, kStandInScript, "m_Animation", false, -1},                     // as a number: unbound
        {114, kStandInScript, "m_Enabled", false, -1},                       // the component's own field, not the script's
        {114, 1, "m_Animation", true, -1},                                   // no component plays that script
        {4, 0, "m_LocalPosition", true, -1},                                 // a native class: never for object curves
    };
    for (const Case& c : cases)
    {
        GenericBinding b;
        cache.CreateGenericBinding("Child", c.classID, c.script, c.attribute, c.objectCurve, b);
        GenericBoundCurve bound;
        bound.bindType = 99;
        const int32_t type = c.objectCurve ? cache.BindObjectReferenceCurve(b, *m_Child->GetTransform(), bound)
                                           : cache.BindGenericCurve(b, *m_Child->GetTransform(), bound);
        EXPECT_EQ(type, c.valueType) << c.classID << " " << c.attribute << " " << c.objectCurve;
        if (c.classID == 4)
        {
            EXPECT_EQ(bound.bindType, 99) << "left untouched";
        }
        if (type == -1)
            continue;
        EXPECT_EQ(bound.bindType, kGenericBindScriptReference);
        EXPECT_EQ(bound.targetObject, m_Animation);
        // A clip is stored and read back; the same again is no change; an object of another
        // class clears the field.
        AnimationClip* clip = CreateObjectFromCode<AnimationClip>();
        EXPECT_TRUE(SetBoundCurveObjectValue(bound, clip->GetInstanceID()));
        EXPECT_EQ(GetBoundCurveObjectValue(bound), clip->GetInstanceID());
        EXPECT_FALSE(SetBoundCurveObjectValue(bound, clip->GetInstanceID()));
        EXPECT_TRUE(SetBoundCurveObjectValue(bound, m_Root->GetInstanceID()));
        EXPECT_EQ(GetBoundCurveObjectValue(bound), 0);
        DestroyObject(clip);
    }
    EXPECT_EQ(cache.GetScriptTableCount(), tables + 1) << "one table for the script class, built once";
    SetScriptBindingAccess(nullptr);
    cache.DropScriptTables();
    s_StandInComponent = nullptr;
}

// A legacy clip's float curve on a class with a registered handler is written through it.
TEST_F(GenericBindingCacheFixture, ALegacyCurveOnAModulesClassIsWrittenThroughItsHandler)
{
    NamedValueBinding handler("speed");
    GetGenericAnimationBindingCache().RegisterCustomBinding(ClassID(Animation), 25, &handler);
    AnimationClip* clip = CreateObjectFromCode<AnimationClip>();
    clip->SetName("Speed");
    clip->SetLegacy(true);
    FloatCurve f;
    f.classID = ClassID(Animation);
    f.attribute = "speed";
    f.curve.m_Curve.push_back(Keyframe(0, 0, 2, 2));
    f.curve.m_Curve.push_back(Keyframe(1, 2, 2, 2));
    f.curve.InvalidateCache();
    clip->GetFloatCurves().push_back(f);
    clip->ClipWasModified();
    m_Animation->AddClip(clip, "Speed");
    m_Animation->Play("Speed", Animation::kPlayReplaceLayer);
    UpdateLegacyAnimations(false, 0.25);
    EXPECT_EQ(handler.writes, (std::vector<std::string>{"5=0.500000"}));
    DestroyObject(clip);
}
} // namespace bindingcachetest
} // namespace
