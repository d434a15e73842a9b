// Bringing a model's animators into the body's state: parameters by name hash and
// type (never triggers), layer states at their time or from the start mid-transition,
// and an empty group or a group of one changing nothing.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Game/Hud/CharacterViews/AnimatorGroupSync.h"

namespace Game::Hud::test
{
namespace
{

// An animator kept in plain containers, used as source or as target. Parameter and speed setters
// write straight into the fields, while SetController and Play only add a line to calls, so a test
// checks values in the maps and order in the list. Getters use at(), which throws for a hash or
// layer the test did not fill in; setters use [], which would create the entry.
class FakeAnimatorAccess final : public IAnimatorAccess
{
public:
    std::vector<Parameter> parameters;
    std::map<int32_t, float> floats;
    std::map<int32_t, int32_t> ints;
    std::map<int32_t, bool> bools;
    std::vector<LayerState> layers;
    // One flag per layer: IsInTransition indexes this with at(), so it needs an entry for each
    // layer that is asked about.
    std::vector<bool> transitions;
    float speed = 1;
    std::vector<std::string> calls;

    OrvanEngine::Ref<OrvanEngine::RuntimeAnimatorController> GetController() const override { return nullptr; }
    // The controller itself is not kept, and GetController returns null throughout; what can be
    // checked is that the call came, and when.
    void SetController(const OrvanEngine::Ref<OrvanEngine::RuntimeAnimatorController>&) override { calls.push_back("controller"); }
    float GetSpeed() const override { return speed; }
    void SetSpeed(float s) override { speed = s; }
    std::vector<Parameter> GetParameters() const override { return parameters; }
    float GetFloat(int32_t h) const override { return floats.at(h); }
    void SetFloat(int32_t h, float v) override { floats[h] = v; }
    int32_t GetInteger(int32_t h) const override { return ints.at(h); }
    void SetInteger(int32_t h, int32_t v) override { ints[h] = v; }
    bool GetBool(int32_t h) const override { return bools.at(h); }
    void SetBool(int32_t h, bool v) override { bools[h] = v; }
    int32_t GetLayerCount() const override { return static_cast<int32_t>(layers.size()); }
    LayerState GetCurrentState(int32_t layer) const override { return layers.at(static_cast<size_t>(layer)); }
    bool IsInTransition(int32_t layer) const override { return transitions.at(static_cast<size_t>(layer)); }
    // std::to_string prints six decimals, so a time of 0.25 is recorded as "0.250000".
    void Play(int32_t hash, int32_t layer, float time) override
    {
        calls.push_back("play " + std::to_string(hash) + " on " + std::to_string(layer) + " at " + std::to_string(time));
    }
};

TEST(AnimatorSync, ParametersCopyByHashAndTypeAndNeverTriggers)
{
    FakeAnimatorAccess body, part;
    // Hash 13 is a trigger whose value is true in the body and false in the part, so copying it as
    // a bool would show. Hash 14 is a float here but an integer in the part, and 15 exists only
    // here.
    body.parameters = {{10, IAnimatorAccess::kFloat}, {11, IAnimatorAccess::kInteger}, {12, IAnimatorAccess::kBool},
                       {13, IAnimatorAccess::kTrigger}, {14, IAnimatorAccess::kFloat}, {15, IAnimatorAccess::kFloat}};
    body.floats = {{10, 2.5f}, {14, 7}, {15, 9}};
    body.ints = {{11, 3}};
    body.bools = {{12, true}, {13, true}};
    part.parameters = {{10, IAnimatorAccess::kFloat}, {11, IAnimatorAccess::kInteger}, {12, IAnimatorAccess::kBool},
                       {13, IAnimatorAccess::kTrigger}, {14, IAnimatorAccess::kInteger}};
    part.floats = {{10, 0}};
    part.ints = {{11, 0}, {14, -1}};
    part.bools = {{12, false}, {13, false}};
    // The target comes first, the source second.
    AnimatorGroupSync::CopyParameters(part, body);
    EXPECT_EQ(part.floats.at(10), 2.5f);
    EXPECT_EQ(part.ints.at(11), 3);
    EXPECT_TRUE(part.bools.at(12));
    EXPECT_FALSE(part.bools.at(13)) << "a trigger is never copied";
    EXPECT_EQ(part.ints.at(14), -1) << "the same hash of another type keeps its value";
    // SetFloat would have created the entry, so a count of zero proves it was not called for 15.
    EXPECT_EQ(part.floats.count(15), 0u) << "a parameter the part lacks is not made";
}

TEST(AnimatorSync, TheGroupTakesTheBodysControllerSpeedAndLayerStates)
{
    FakeAnimatorAccess body, first, second;
    body.speed = 1.5f;
    body.layers = {{100, 0.25f}, {200, 0.75f}};
    body.transitions = {false, true};
    // The first animator is the source and the others are targets. The parts have no layers of
    // their own, so the two plays expected of each follow the body's layer count.
    AnimatorGroupSync({&body, &first, &second}).Run();
    for (const FakeAnimatorAccess* part : {&first, &second})
    {
        EXPECT_EQ(part->speed, 1.5f);
        // Mid-transition the part starts the layer's current state from its beginning.
        EXPECT_EQ(part->calls, (std::vector<std::string>{"controller", "play 100 on 0 at 0.250000", "play 200 on 1 at 0.000000"}));
    }
    // Speed is not recorded in calls, so this covers the controller and the plays only.
    EXPECT_TRUE(body.calls.empty()) << "the body is the source, nothing is copied onto it";
}

TEST(AnimatorSync, AnEmptyGroupOrAGroupOfOneChangesNothing)
{
    // A model without animators is a valid model: no error.
    AnimatorGroupSync({}).Run();
    // Alone in its group, this animator is the source with no target left, so neither a call nor a
    // changed speed may appear.
    FakeAnimatorAccess body;
    body.layers = {{100, 0.5f}};
    body.transitions = {false};
    AnimatorGroupSync({&body}).Run();
    EXPECT_TRUE(body.calls.empty());
    EXPECT_EQ(body.speed, 1.0f);
}
} // namespace
} // namespace Game::Hud::test
