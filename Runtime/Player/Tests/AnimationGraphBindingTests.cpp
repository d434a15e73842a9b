// A script's animation graph nodes as script code makes them: a layer mixer keeps each layer's
// additive flag, and a layer index past its ports is refused (script input never sizes the records);
// a pose playable's capture is asked of its node, and a handle of another kind is refused.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "Platform/ScriptRuntime/ScriptClass.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Runtime/Animation/AnimationClasses.h"
#include "Runtime/Animation/AnimationPlayable.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Director/DirectorScheduler.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/ObjectsClasses.h"
#include "Runtime/Player/AnimatorScriptBindings.h"
#include "Runtime/Scripting/Bindings/BindingSupport.h"
#include "Runtime/Scripting/Bindings/PlayableBindings.h"
#include "ScriptApi/DirectorPlayables.h"
#include "ScriptApi/ScriptApiClasses.h"

namespace
{
namespace se = OrvanEngine;
namespace director = OrvanEngine::Experimental::Director;

// Class and binding registration is done once per process, while the director scheduler and the
// graph services are set up anew for each test. TearDown drains the queues while both are still in
// place, then takes them away in the reverse order of SetUp.
class AnimationGraphBindings : public ::testing::Test
{
protected:
    void SetUp() override
    {
        static const bool s_Ready = [] {
            if (!FindClassInfo(ClassID(GameObject)))
                InitializeObjectsModuleClasses();
            InitializeAnimationModuleClasses();
            if (!se::FindClassInImage(se::FindScriptImage(se::kEngineImageName), "OrvanEngine", "GameObject"))
                se::RegisterOrvanEngineScriptClasses();
            InstallBindingObjectHooks();
            RegisterPlayableBindings();
            RegisterAnimatorScriptBindings();
            return true;
        }();
        (void)s_Ready;
        CreateDirectorScheduler();
        SetPlayableGraphServices(&GetPlayableGraphServicesTable());
    }
    void TearDown() override
    {
        GetDirectorScheduler()->DrainQueues();
        SetPlayableGraphServices(nullptr);
        DestroyDirectorScheduler();
    }
};

// Returns the message of the script exception the call raises, or an empty string when it returns
// normally, so comparing with the expected message also fails if nothing was refused. Other
// exception types are not caught and reach the test framework.
std::string Refused(const std::function<void()>& call)
{
    try
    {
        call();
    }
    catch (const se::ScriptException& e)
    {
        return e.Object()->GetMessage();
    }
    return "";
}

TEST_F(AnimationGraphBindings, ALayerMixerKeepsItsLayersAdditiveFlagsAndRefusesALayerPastItsPorts)
{
    const director::AnimationLayerMixerPlayable layers = director::AnimationLayerMixerPlayable::Create(2);
    ASSERT_TRUE(layers.IsValid());
    EXPECT_EQ(layers.GetInputCount(), 2);
    // The handle is resolved to the engine's own node, so a flag set through the script wrapper
    // can be read back on both sides.
    auto* native = dynamic_cast<AnimationLayerMixerPlayable*>(ScriptPlayableArgument(layers.GetHandle()));
    ASSERT_NE(native, nullptr);
    layers.SetLayerAdditive(1, true);
    EXPECT_TRUE(layers.IsLayerAdditive(1));
    EXPECT_FALSE(layers.IsLayerAdditive(0));
    EXPECT_TRUE(native->IsLayerAdditive(1));
    // Two ports allow the layers 0 and 1, so 2 is the first index past the end. 0xFFFFFFFF is what
    // a script's -1 becomes, and it would slip through a check that adds one before comparing,
    // because the sum wraps to 0.
    for (const uint32_t layer : {2u, 0xFFFFFFFFu})
    {
        EXPECT_EQ(Refused([&] { layers.SetLayerAdditive(layer, true); }), "layerIndex must be less than the input count.") << layer;
        EXPECT_EQ(Refused([&] { (void)layers.IsLayerAdditive(layer); }), "layerIndex must be less than the input count.") << layer;
    }
    // Asked directly, the node answers false for a layer it does not have; the message comes from
    // the script side.
    EXPECT_FALSE(native->IsLayerAdditive(2));
    EXPECT_EQ(Refused([] { (void)director::AnimationLayerMixerPlayable::Create(-1); }), "The input count of a mixer must lie between 0 and 1024.");
    DestroyPlayable(native);
}

TEST_F(AnimationGraphBindings, APosePlayableAsksItsNodeForACaptureAndAnotherKindIsRefused)
{
    const director::AnimationPosePlayable pose = director::AnimationPosePlayable::Create();
    ASSERT_TRUE(pose.IsValid());
    auto* native = dynamic_cast<AnimationPosePlayable*>(ScriptPlayableArgument(pose.GetHandle()));
    ASSERT_NE(native, nullptr);
    EXPECT_FALSE(pose.HasPose());
    // This only places the request. The pose exists after the node's next PrepareAnimation, so a
    // caller cannot count on HasPose straight away.
    pose.CapturePose();
    // Taken at the next evaluation's start, from the graph's last result.
    AnimationNodeOutput last;
    last.Resize(1);
    last.values[0].p = Vector3f(1, 2, 3);
    // Calling PrepareAnimation by hand takes the place of a graph evaluation. It is given a last
    // result of one value with position (1, 2, 3), which the node needs as the source of its
    // capture.
    native->PrepareAnimation(&last);
    EXPECT_TRUE(pose.HasPose());
    const director::AnimationLayerMixerPlayable layers = director::AnimationLayerMixerPlayable::Create(1);
    // The wrapper's type says pose, but its handle names a layer mixer. The compiler cannot see
    // the mismatch, so the binding has to check the kind of the node at run time.
    director::AnimationPosePlayable wrong;
    wrong.handle = layers.GetHandle();
    EXPECT_EQ(Refused([&] { wrong.CapturePose(); }), "The pose playable is not valid.");
    DestroyPlayable(native);
    // No native pointer was kept for the mixer, so it is found again through its handle. The
    // mistyped wrapper shares that handle and must not be destroyed as well.
    DestroyPlayable(ScriptPlayableArgument(layers.GetHandle()));
}
} // namespace
