#pragma once
// Area effects: pooled scene objects that act on a region of the floor for a
// time on behalf of their owner. Activate places one, lists it on the floor and
// announces it (event 100); every frame it acts (OnTick) and counts down with
// the time scale; when its time is up it ends (event 101), leaves the floor's
// list and goes back to the pool under its kind. Kind 4 damages the hostiles
// around it in pulses. Also here: a behaviour hosting one state object, and the
// small records of the static tables.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Gameplay/Characters/Character.h"
#include "Game/Utilities/CountdownTimer.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/Transform.h"

namespace OrvanEngine
{
class ScriptImageBuilder;
}

namespace Game
{
class Player;

struct AreaEffectProperties
{
    float Duration = 0;
    int32_t Value = 0;
    std::shared_ptr<void> CustomProperties{};
};

class AreaEffect : public OrvanEngine::MonoBehaviour
{
public:
    void Awake();
    void Update();
    // One frame with the given frame time and time scale (Update passes the engine's).
    void Step(float deltaTime, float timeScale);

    void Activate(Character* owner, const AreaEffectProperties& properties, float x, float y, float z);

    const OrvanEngine::Ref<OrvanEngine::Transform>& get_CachedTransform() const { return m_Transform; }
    void set_CachedTransform(OrvanEngine::Ref<OrvanEngine::Transform> t) { m_Transform = std::move(t); }
    Character* get_Owner() const { return m_Owner; }
    void set_Owner(Character* owner) { m_Owner = owner; }
    void ClearOwner() { m_Owner = nullptr; }
    const AreaEffectProperties& get_Properties() const { return m_Properties; }
    void set_Properties(const AreaEffectProperties& p) { m_Properties = p; }
    float get_Remaining() const { return m_Remaining; }

    virtual int32_t get_Kind() const { return 0; }
    virtual void OnActivated() {}
    virtual void OnTick(float) {}
    virtual void OnEnded() {}
    // Despawns it at once: its end event, off the floor's list, back to its pool.
    void End();

private:

    float m_Remaining = 0;
    OrvanEngine::Ref<OrvanEngine::Transform> m_Transform;
    Character* m_Owner = nullptr;
    AreaEffectProperties m_Properties;
};

// Kinds 1 to 3: they count down and return; their actions come with the fight.
class PlainAreaEffect : public AreaEffect
{
public:
    int32_t kind = 1;
    int32_t get_Kind() const override { return kind; }
};

// The pulse tuning (the character tuning section's).
struct PulseTuning
{
    float Interval = 0.5f;
    float Radius = 2.5f;
    float DamageFactor = 0.25f;
    static PulseTuning& Current();
};

class PulseAreaEffect : public AreaEffect
{
public:
    std::unique_ptr<CountdownTimer> PulseTimer;

    int32_t get_Kind() const override { return 4; }
    void Start();
    void OnActivated() override;
    void OnTick(float effectTime) override;
};

// Makes one game object per effect, on the area-effect layer, carrying the kind's component.
class AreaEffectFactory final : public IKeyedObjectFactory<OrvanEngine::Ref<OrvanEngine::MonoBehaviour>, int32_t>
{
public:
    static constexpr const char* kNoKindError = "Area effects: no effect of kind ";
    explicit AreaEffectFactory(int32_t layer) : m_Layer(layer) {}
    // Kinds 1 to 4; any other is refused (an error, none returned) and still counted.
    OrvanEngine::Ref<OrvanEngine::MonoBehaviour> Create(const int32_t& kind) override;
    void ReleaseResources() override {}
    void Recycle(const OrvanEngine::Ref<OrvanEngine::MonoBehaviour>& item) override;
    void Destroy(const OrvanEngine::Ref<OrvanEngine::MonoBehaviour>& item) override;

private:
    int32_t m_Layer;
    int32_t m_Made = 0;

public:
    int32_t get_Made() const { return m_Made; }
};

// ---- A behaviour hosting one state object ---------------------------------------------

class IHostedState
{
public:
    virtual ~IHostedState() = default;
    virtual void Enter() = 0;
    virtual void Update() = 0;
    virtual void Exit() = 0;
};
class DefaultHostedState final : public IHostedState
{
public:
    void Enter() override {}
    void Update() override {}
    void Exit() override {}
};

class StateHostBehaviour : public OrvanEngine::MonoBehaviour
{
public:
    std::shared_ptr<IHostedState> CurrentState = std::make_shared<DefaultHostedState>();

    void SetState(std::shared_ptr<IHostedState> state);
    void ResetState() { SetState(std::make_shared<DefaultHostedState>()); }
    void OnEnable();
    void OnDisable();
    void Update();
    void Nothing() {}
};

// ---- Small records of the static tables -------------------------------------------------

struct SpriteRefRecord
{
    int32_t Value = 0;
    std::shared_ptr<std::pair<std::string, std::string>> Names;
    // The second text of the pair; a missing pair is the null-reference error.
    const std::string& get_SpriteName() const;
};
struct MemberSetRecord
{
    std::unordered_set<int32_t> Members;
};
struct TextListRecord
{
    std::vector<std::string> Texts;
};
class PlayerHolder
{
public:
    explicit PlayerHolder(std::shared_ptr<Player> player) : m_Player(std::move(player)) {}
    Player* get_Player() const { return m_Player.get(); }

private:
    std::shared_ptr<Player> m_Player;
};

void RegisterAreaEffectClasses(OrvanEngine::ScriptImageBuilder& img);
} // namespace Game
