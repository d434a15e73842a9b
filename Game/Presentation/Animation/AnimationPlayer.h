#pragma once
// The base of the components that animate a character model with the engine's
// legacy Animation components: every component of the model is driven in step,
// by clip name. Loops (one at a time, chosen each frame while no action runs)
// and actions (started by game code, ended by their hold time) are addressed
// by small integer keys; every switch blends the weights itself, from those of
// the moment to the new targets over the configured time.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Game/Presentation/Gestures/GestureKit.h"
#include "ScriptApi/Animation.h"
#include "Game/Presentation/SceneViews/CharacterView.h"
#include "ScriptApi/MonoBehaviour.h"

namespace Game
{
class Character;
class CharacterView;

struct LoopAnimationEntry
{
    int32_t key = 0;
    std::vector<OrvanEngine::Ref<OrvanEngine::AnimationClip>> clips;
    float speed = 1.0f;
};

struct ActionAnimationEntry
{
    int32_t key = 0;
    std::vector<OrvanEngine::Ref<OrvanEngine::AnimationClip>> clips;
    float blendTime = 0.1f;
    float holdFactor = 0.8f;
};

struct LoopConfig
{
    std::vector<std::string> clipNames;
    float blendTime = 0.0f;
};

struct ActionConfig
{
    std::vector<std::string> clipNames;
    float blendTime = 0.1f;
    float holdFactor = 0.8f;
    float maxDelay = 0.0f;
};

struct PendingAction
{
    float delay = 0.0f;
    int32_t key = 0;
    float holdFactor = 0.8f;
    bool force = false;
    bool allowInterrupt = true;
    float duration = 0.0f;
    int32_t index = 0;
    float fixedTime = -1.0f;
};

// Marks the components that hook into a model's animation.
class CharacterAnimationHook : public OrvanEngine::MonoBehaviour
{
};

class AnimationPlayer : public OrvanEngine::MonoBehaviour
{
public:
    static constexpr int32_t kDefaultLoop = 1;
    // Handlers kept in order (the gesture kit's list).
    using KeyCallback = GestureCallbacks<int32_t>;

    virtual bool HasCustomEnd(int32_t defeatKind, Character* other)
    {
        (void)defeatKind;
        (void)other;
        return false;
    }

    void Awake();
    void OnEnable();
    void OnDisable();
    void Update();

    // index -1 picks a clip of the action at random; fixedTime -1 plays it over
    // `duration`, any other holds the pose at that time.
    void PlayAction(int32_t key, bool force, float duration, int32_t index, float fixedTime);
    void StopAction() { m_CurrentAction = 0; }
    bool HasLoop(int32_t key) const { return m_Loops.count(key) != 0; }
    bool HasActionKey(int32_t key) const { return m_Actions.count(key) != 0; }
    bool HasAction(int32_t key) const;
    float GetActionLength(int32_t key) const;
    float get_Progress() const;
    void RestartBlend(float time)
    {
        m_Elapsed = 0.0f;
        m_BlendTime = time;
    }
    void DisableAllStates();
    void RefreshStates();
    void SetOwner(const OrvanEngine::Ref<CharacterView>& owner);
    OrvanEngine::Ref<CharacterView> get_Owner() const { return m_Owner; }
    void Recycle() { OnRecycled(); }
    int32_t get_CurrentLoop() const { return m_CurrentLoop; }
    int32_t get_CurrentAction() const { return m_CurrentAction; }
    std::optional<int32_t> get_ForcedLoop() const { return m_ForcedLoop; }
    void set_ForcedLoop(std::optional<int32_t> loop) { m_ForcedLoop = loop; }
    bool get_UnscaledTime() const { return m_UnscaledTime; }
    void set_UnscaledTime(bool value) { m_UnscaledTime = value; }
    OrvanEngine::Ref<OrvanEngine::Transform> get_Root() const { return m_Root; }
    // The weight a clip's states have now (the first registered state of that name), -1 for none.
    float WeightOf(const std::string& clip) const;
    const std::vector<OrvanEngine::Ref<OrvanEngine::Animation>>& get_Animations() const { return m_Animations; }

    KeyCallback loopStarted;
    KeyCallback actionStarted;

    static std::map<int32_t, LoopConfig> BuildLoopConfigs(const std::vector<LoopAnimationEntry>& entries, float blendTime);
    static std::map<int32_t, ActionConfig> BuildActionConfigs(const std::vector<ActionAnimationEntry>& entries, float maxDelay);
    static std::vector<std::string> GetClipNames(const std::vector<OrvanEngine::Ref<OrvanEngine::AnimationClip>>& clips);
    static const LoopAnimationEntry* FindLoopEntry(int32_t key, const std::vector<LoopAnimationEntry>& entries);
    static void CopyStateSettings(const OrvanEngine::Ref<OrvanEngine::AnimationState>& from, const OrvanEngine::Ref<OrvanEngine::AnimationState>& to);

protected:
    virtual void OnInitialized() {}
    virtual void OnEnabledHook() {}
    virtual void OnDisabledHook() {}
    virtual void OnOwnerSet() {}
    virtual void OnRecycled() {}
    virtual void OnUpdated(float delta) { (void)delta; }
    virtual std::vector<OrvanEngine::Ref<OrvanEngine::Animation>> GetAnimations();
    virtual bool SelectLoop(int32_t& key, float& speed)
    {
        key = kDefaultLoop;
        speed = 1.0f;
        return true;
    }
    virtual std::map<int32_t, LoopConfig> GetLoopConfigs() { return {}; }
    virtual std::map<int32_t, ActionConfig> GetActionConfigs() { return {}; }
    virtual int32_t GetPreviewLoop(int32_t) { return kDefaultLoop; }
    // The draws of a loop's start time and of an action's clip; the engine's shared generator
    // unless a player keeps its draws apart from the game's.
    virtual float DrawLoopStart();
    virtual int32_t DrawClipIndex(int32_t count);

    // Gameplay event 86: a held character's model stops where it stands.
    void OnCharacterStop(Character* character);
    // Ends the running action of the owner's character (for subclasses).
    void OnCharacterCancel(Character* character);

private:
    void Register(const std::string& name, int32_t wrapMode);
    void PlayDefaultLoop();
    bool ChooseLoop(int32_t& key, float& speed);
    void StartAction(int32_t key, bool force, bool allowInterrupt, int32_t index, float holdFactor, float duration, float fixedTime);
    void SnapshotWeights();
    void ApplyWeights(float progress);
    Character* OwnerCharacter() const;

    std::vector<OrvanEngine::Ref<OrvanEngine::Animation>> m_Animations;
    std::map<int32_t, std::vector<std::string>> m_Loops;
    std::map<int32_t, float> m_LoopBlendTimes;
    std::map<int32_t, std::vector<std::string>> m_Actions;
    std::map<int32_t, float> m_ActionBlendTimes, m_ActionHoldFactors, m_ActionMaxDelays;
    std::map<std::string, float> m_FromWeights, m_ToWeights;
    std::vector<OrvanEngine::Ref<OrvanEngine::AnimationState>> m_States;
    std::vector<std::string> m_StateNames;
    int32_t m_CurrentLoop = 0;
    int32_t m_CurrentAction = 0;
    float m_Elapsed = 0.0f;
    float m_BlendTime = 0.0f;
    float m_HoldTime = 0.0f;
    float m_ActionDuration = 0.0f;
    float m_ActionHoldFactor = 0.0f;
    std::optional<PendingAction> m_Pending;
    std::optional<int32_t> m_ForcedLoop;
    OrvanEngine::Ref<OrvanEngine::Transform> m_Root;
    OrvanEngine::Ref<CharacterView> m_Owner;
    bool m_UnscaledTime = false;
    bool m_Subscribed = false;
};
} // namespace Game
