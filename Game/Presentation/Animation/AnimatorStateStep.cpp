/*
 * Plays a stored step as a coroutine: it finds the model, starts the state, waits until the
 * snapshot reports that state, then follows its normalized time until it reaches 1 or stops
 * rising. Snapshots are matched by a hash taken when the data is set through a constructor,
 * set_Data or FromPayload, so a name edited inside the shared data object does not change it.
 */
#include "Game/Presentation/Animation/AnimatorStateStep.h"

#include <cstdio>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Menus/TutorialMessages/MessagePayload.h"
#include "ScriptApi/Animator.h"

namespace Game
{
namespace
{
std::string TimeText(float t)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.3f", static_cast<double>(t));
    return buffer;
}
} // namespace

// Returned by reference so that the game can assign it; the object is never deleted, so it stays
// usable during static destruction.
AnimatorStateStep::Resolver& AnimatorStateStep::TargetResolver()
{
    static auto* resolver = new Resolver();
    return *resolver;
}

AnimatorStateStep::AnimatorStateStep(std::shared_ptr<AnimatorStateStepData> data) : m_Data(std::move(data)) { ComputeHash(); }

AnimatorStateStep::AnimatorStateStep(OrvanEngine::Ref<OrvanEngine::ScriptObject> target, NullableText stateName, int32_t layer)
    : AnimatorStateStep(std::make_shared<AnimatorStateStepData>(AnimatorStateStepData{std::move(target), AnimatedTargetKind::None, std::move(stateName), layer}))
{
}

AnimatorStateStep::AnimatorStateStep(AnimatedTargetKind targetKind, NullableText stateName, int32_t layer)
    : AnimatorStateStep(std::make_shared<AnimatorStateStepData>(AnimatorStateStepData{nullptr, targetKind, std::move(stateName), layer}))
{
}

// Replacing the hasher affects only hashes computed afterwards; a step keeps the one it already
// holds.
AnimatorStateStep::Hasher& AnimatorStateStep::StateHasher()
{
    static auto* hasher = new Hasher([](const std::string& name) { return OrvanEngine::Animator::StringToHash(OrvanEngine::String::New(name.c_str())); });
    return *hasher;
}

int32_t AnimatorStateStep::HashOf(const NullableText& stateName) { return StateHasher()(stateName.value_or(std::string())); }

OrvanEngine::Ref<OrvanEngine::ScriptObject> AnimatorStateStep::Run() { return OrvanEngine::Ref<OrvanEngine::ScriptObject>(Play().Get()); }

OrvanEngine::Enumerator AnimatorStateStep::Play()
{
    if (!m_Data)
        ThrowNullReference("Animator step: the step has no data");
    // Held for the whole run: set_Data while it plays does not pull the data away.
    const std::shared_ptr<AnimatorStateStepData> data = m_Data;
    const std::string state = data->stateName.value_or(std::string());
    // A target given directly skips the resolver. A resolved one is written into the shared data,
    // so later runs reuse it for as long as it tests as set.
    if (!data->target && TargetResolver())
        data->target = TargetResolver()(data->targetKind);
    // Looked up again each frame: a model destroyed meanwhile ends the step.
    auto animators = [&data]() -> IModelAnimators* { return data->target ? dynamic_cast<IModelAnimators*>(data->target.Get()) : nullptr; };
    if (!animators())
    {
        Log(std::string(kLogPrefix) + "no model for " + EnumText(data->targetKind));
        co_return;
    }
    // Copied before the first yield, so the closing logs need no access to a model that may be
    // gone by then.
    const std::string model = animators()->get_ModelName();
    // Nothing would ever show the state: the step would wait for ever.
    if (animators()->get_AnimatorCount() == 0)
    {
        LogWarning(std::string(kLogPrefix) + model + " has no animators: '" + state + "' not played");
        co_return;
    }
    if (!animators()->HasState(data->layer, m_StateHash))
    {
        Log(std::string(kLogPrefix) + model + " has no state '" + state + "' on layer " + std::to_string(data->layer));
        co_return;
    }
    animators()->PlayState(m_StateHash, data->layer);
    Log(std::string(kLogPrefix) + model + " plays '" + state + "' on layer " + std::to_string(data->layer));
    AnimatorStateSnapshot snapshot = animators()->GetStateSnapshot(data->layer);
    // A name without its layer path never matches: the step waits until its sequence stops it.
    while (snapshot.fullPathHash != m_StateHash)
    {
        co_yield nullptr;
        if (!animators())
            co_return;
        snapshot = animators()->GetStateSnapshot(data->layer);
    }
    // Compared from the second snapshot on: a state whose first frame shows time 0 has not stopped yet.
    m_LastTime = -1.0f;
    // With snapshots 0.0, 0.6 and 1.1 the pairs of m_LastTime and t are (-1, 0.0), (0.0, 0.6) and
    // (0.6, 1.1), and the last one ends the step as played through. With 0.9 followed by 0.1, the
    // pair (0.9, 0.1) ends it as stopped on the next pass.
    float t = -1.0f;
    for (bool first = true;; first = false)
    {
        // Both values are still -1 on the first pass, so without the flag the step would end
        // before reading any time.
        if (!first && m_LastTime >= t)
        {
            // Stopped advancing, or a looping state wrapped.
            Log(std::string(kLogPrefix) + model + " stopped '" + state + "' at " + TimeText(t) + " of it");
            co_return;
        }
        if (!animators())
            co_return;
        snapshot = animators()->GetStateSnapshot(data->layer);
        m_LastTime = t;
        t = snapshot.normalizedTime;
        // Yielding before the test below means the step ends one frame after the snapshot that
        // reached 1.
        co_yield nullptr;
        if (t >= 1.0f)
        {
            Log(std::string(kLogPrefix) + model + " played '" + state + "' through once");
            co_return;
        }
    }
}

// The target itself is not written, only its kind; a step without data is stored with the default
// values.
std::shared_ptr<MessagePayload> AnimatorStateStep::ToPayload() const
{
    const AnimatorStateStepData empty;
    const AnimatorStateStepData& data = m_Data ? *m_Data : empty;
    return MessagePayloadBuilder(*this).WithEnum(kKindKey, data.targetKind).WithString(kStateKey, data.stateName).WithInt(kLayerKey, data.layer).Build();
}

// Builds a new data object instead of changing the old one, which a running Play or another step
// may share. The target stays empty, so the next run resolves it from the kind.
void AnimatorStateStep::FromPayload(const MessagePayload& payload)
{
    m_Data = std::make_shared<AnimatorStateStepData>();
    m_Data->targetKind = GetPayloadEnum<AnimatedTargetKind>(payload, kKindKey);
    m_Data->stateName = payload.GetString(kStateKey);
    m_Data->layer = payload.GetInt(kLayerKey);
    ComputeHash();
}
} // namespace Game
