#pragma once
// The AI host: one behaviour per computer-controlled character, made from the
// prototype's AI type when the character joins the fight and dropped when it
// leaves; each frame every behaviour's countdown runs on scaled time, and a
// behaviour that fired thinks (Tick) and, while the floor is in play and the
// character is free, acts. The AI service makes the host at start-up.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "Game/CoreServices/CoroutineHost.h"
#include "Game/Gameplay/Ai/AiBehaviours.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/Vector3.h"

namespace Game
{
class Character;
class FloorState;

// The AI configuration asset ("Config/AiConfig").
class AiConfig : public OrvanEngine::ScriptableObject
{
public:
    static constexpr const char* kResourcePath = "Config/AiConfig";
    float keepAwayDistance = AiTuning::kDefaultKeepAwayDistance;
};

class AiBehaviourHost : public OrvanEngine::MonoBehaviour
{
public:
    OrvanEngine::Ref<AiConfig> config;
    std::vector<AiBehaviour*> behaviours;
    std::unordered_map<Character*, AiBehaviourRef> behaviourByCharacter;

    OrvanEngine::Ref<AiConfig> GetConfig() const { return config; }
    void CreateBehaviour(Character* character);
    void RemoveBehaviour(Character* character);
    void RemoveBehaviourIfPresent(Character* character);
    void CreateMissingBehaviours(FloorState* floor = nullptr);
    void RemoveAllBehaviours(FloorState* floor = nullptr);
    void AddCharacter(Character* character);
    void ClearRecovery(Character* character, Character* target, OrvanEngine::Vector3 point, int32_t kills);
    AiBehaviour* Find(Character* character) const;

    void Awake() { LoadConfig(); }
    void OnEnable() { Subscribe(); }
    void OnDisable() { Unsubscribe(); }
    void OnDestroy();
    void Update();
    void Subscribe();
    void Unsubscribe();
    void LoadConfig();

    // The keep-away distance of the current host's configuration (3.0 without one).
    static float KeepAwayDistance();

private:
    bool m_Subscribed = false;
    // Behaviours removed while the update runs, destroyed when it ends.
    std::vector<AiBehaviourRef> m_Removed;
    int32_t m_Updating = 0;
};

// Makes the host under its own transform and publishes it.
class AiService : public Core::CoroutineHost
{
public:
    static OrvanEngine::Ref<AiBehaviourHost> get_Current();
    static void set_Current(const OrvanEngine::Ref<AiBehaviourHost>& host);
    OrvanEngine::Enumerator SetupRoutine(bool firstStart) override;
    void OnTeardown() override;
};

void RegisterAiClasses(OrvanEngine::ScriptImageBuilder& img);
} // namespace Game
