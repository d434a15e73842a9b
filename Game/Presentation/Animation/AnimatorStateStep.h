#pragma once
// A stored scripted step that makes a character model's animators play one
// state and ends when that state has played through once. The model is given
// directly, or as a kind that the game resolves when the step runs.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "Game/Base/Enum.h"
#include "Game/Base/Text.h"
#include "Game/Generic/TypedMessage.h"
#include "Game/Menus/TutorialMessages/MessageTypeTable.h"
#include "Game/Presentation/Animation/AnimatorWrapper.h"
#include "ScriptApi/Coroutine.h"

namespace Game
{
GAME_ENUM(AnimatedTargetKind, "Game.AnimatedTargetKind", false, GAME_ANIMATED_TARGET_KIND)

// The animators of one model, driven together.
class IModelAnimators
{
public:
    virtual ~IModelAnimators() = default;
    // How many animators the model drives (0: there is nothing to play).
    virtual size_t get_AnimatorCount() const = 0;
    // Every animator of the model has the state; a model without animators has none.
    virtual bool HasState(int32_t layer, int32_t stateHash) const = 0;
    // Each animator plays the state from its start, its triggers reset and its locomotion at 0.
    virtual void PlayState(int32_t stateHash, int32_t layer) = 0;
    // The first animator's state; a zero snapshot without animators.
    virtual AnimatorStateSnapshot GetStateSnapshot(int32_t layer) const = 0;
    // For the step's log.
    virtual std::string get_ModelName() const = 0;
};

struct AnimatorStateStepData
{
    // A script object that is an IModelAnimators; filled in when resolved.
    OrvanEngine::Ref<OrvanEngine::ScriptObject> target;
    AnimatedTargetKind targetKind = AnimatedTargetKind::None;
    NullableText stateName;
    int32_t layer = 0;
};

class AnimatorStateStep final : public TypedMessage
{
public:
    static constexpr const char* kTypeName = "Game.AnimatorStateStep";
    const char* get_TypeName() const override { return kTypeName; }
    static constexpr const char* kKindKey = "targetKind";
    static constexpr const char* kStateKey = "stateName";
    static constexpr const char* kLayerKey = "layer";
    static constexpr const char* kLogPrefix = "Animator step: ";

    // Kind to the model's animators (the game sets it when it registers its steps); none: no target.
    using Resolver = std::function<OrvanEngine::Ref<OrvanEngine::ScriptObject>(AnimatedTargetKind)>;
    static Resolver& TargetResolver();

    AnimatorStateStep() = default;
    explicit AnimatorStateStep(std::shared_ptr<AnimatorStateStepData> data);
    AnimatorStateStep(OrvanEngine::Ref<OrvanEngine::ScriptObject> target, NullableText stateName, int32_t layer);
    AnimatorStateStep(AnimatedTargetKind targetKind, NullableText stateName, int32_t layer);

    const std::shared_ptr<AnimatorStateStepData>& get_Data() const { return m_Data; }
    void set_Data(std::shared_ptr<AnimatorStateStepData> data)
    {
        m_Data = std::move(data);
        ComputeHash();
    }
    int32_t get_StateHash() const { return m_StateHash; }
    float get_LastTime() const { return m_LastTime; }

    OrvanEngine::Ref<OrvanEngine::ScriptObject> Run() override;
    OrvanEngine::Enumerator Play();
    std::shared_ptr<MessagePayload> ToPayload() const override;
    void FromPayload(const MessagePayload& payload) override;

    // The engine's state-name hash; no name hashes as the empty one.
    static int32_t HashOf(const NullableText& stateName);
    // What HashOf calls (the engine's hash unless a world without the engine put its own).
    using Hasher = std::function<int32_t(const std::string&)>;
    static Hasher& StateHasher();

private:
    void ComputeHash() { m_StateHash = HashOf(m_Data ? m_Data->stateName : NullableText()); }

    int32_t m_StateHash = 0;
    float m_LastTime = -1.0f;
    std::shared_ptr<AnimatorStateStepData> m_Data;
};
} // namespace Game
