#pragma once
// One tracker per tracker kind, made when the service starts: each
// initialises itself, and only when every one reports ready are they told to
// apply their state. The service forwards per-kind requests and passes the
// gameplay and core events on; it knows nothing of what the trackers track.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "Game/Base/Enum.h"
#include "Game/CoreServices/CoreEvents.h"
#include "ScriptApi/Coroutine.h"
#include "ScriptApi/MonoBehaviour.h"

namespace Game
{
class Character;
class FloorState;
class Player;

#define GAME_TRACKER_KIND(X) X(General, 0) X(Floors, 1) X(Kills, 2) X(Items, 3)
GAME_ENUM(TrackerKind, "Game.TrackerKind", false, GAME_TRACKER_KIND)

class ITracker
{
public:
    virtual ~ITracker() = default;
    virtual int32_t GetKind() const = 0;
    virtual int64_t GetValue() const = 0;
    virtual bool IsReady() const = 0;
    virtual void Initialize() = 0;
    // Add to, set and take from the tracked value (never below 0).
    virtual void OperationA(int64_t amount) = 0;
    virtual void OperationB(int64_t value) = 0;
    virtual void OperationC(int64_t amount) = 0;
    virtual void Apply() = 0;
    // Back to 0; raise to at least the value.
    virtual void OperationD() = 0;
    virtual void OperationE(int64_t value) = 0;
    // A character shown, a player renamed.
    virtual void BroadcastA(Character* character) = 0;
    virtual void BroadcastB(Player* player) = 0;
};

class KindTracker : public ITracker
{
public:
    explicit KindTracker(int32_t kind) : Kind(kind) {}

    int32_t get_Kind() const { return Kind; }
    void set_Kind(int32_t kind) { Kind = kind; }
    // The last character shown.
    Character* get_Subject() const { return m_Subject; }
    void set_Subject(Character* c) { m_Subject = c; }
    bool get_Flag() const { return m_Flag; }
    void set_Flag(bool f) { m_Flag = f; }
    int32_t get_AppliedCount() const { return m_Applied; }

    int32_t GetKind() const override { return Kind; }
    int64_t GetValue() const override { return m_Value; }
    // Ready once initialised.
    bool IsReady() const override { return m_Flag; }
    void Initialize() override { m_Flag = true; }
    void OperationA(int64_t amount) override;
    void OperationB(int64_t value) override { m_Value = value; }
    void OperationC(int64_t amount) override;
    void Apply() override { ++m_Applied; }
    void OperationD() override { m_Value = 0; }
    void OperationE(int64_t value) override;
    void BroadcastA(Character* character) override { m_Subject = character; }
    void BroadcastB(Player*) override {}

    int32_t Kind = 0;

private:
    Character* m_Subject = nullptr;
    bool m_Flag = false;
    int64_t m_Value = 0;
    int32_t m_Applied = 0;
};

// Kind 0: keeps the recent players renamed (at most kRecentCapacity, oldest
// dropped) beside a list of values of its own.
class DefaultTracker : public ITracker
{
public:
    static constexpr size_t kRecentCapacity = 100;

    DefaultTracker() { m_Recent.reserve(kRecentCapacity); }

    bool get_Flag() const { return m_Flag; }
    const std::vector<Player*>& get_Recent() const { return m_Recent; }
    const std::vector<int64_t>& get_Values() const { return m_Values; }
    void set_Values(std::vector<int64_t> values) { m_Values = std::move(values); }
    int32_t get_AppliedCount() const { return m_Applied; }

    int32_t GetKind() const override { return 0; }
    int64_t GetValue() const override { return static_cast<int64_t>(m_Values.size()); }
    bool IsReady() const override { return m_Flag; }
    void Initialize() override { m_Flag = true; }
    void OperationA(int64_t amount) override { m_Values.push_back(amount); }
    void OperationB(int64_t value) override { m_Values.assign(1, value); }
    void OperationC(int64_t amount) override;
    void Apply() override { ++m_Applied; }
    void OperationD() override { m_Values.clear(); }
    void OperationE(int64_t value) override;
    void BroadcastA(Character*) override {}
    void BroadcastB(Player* player) override;

private:
    bool m_Flag = false;
    std::vector<Player*> m_Recent;
    std::vector<int64_t> m_Values;
    int32_t m_Applied = 0;
};

class TrackerService : public OrvanEngine::MonoBehaviour
{
public:
    bool IsInitializing = false;
    bool IsReady = false;
    std::vector<std::shared_ptr<ITracker>> Trackers;

    bool get_Setting() const { return m_Setting; }
    void set_Setting(bool value) { m_Setting = value; }

    void Start() { StartInitialization(); }
    void OnEnable() { Subscribe(); }
    void OnDisable() { Unsubscribe(); }

    static std::shared_ptr<ITracker> CreateTracker(int32_t kind);
    ITracker* FindTracker(int32_t kind) const;
    // A kind without a tracker: the null-reference error.
    int64_t GetValue(int32_t kind) const;
    void OperationA(int32_t kind, int64_t amount);
    void OperationB(int32_t kind, int64_t value);
    void OperationC(int32_t kind, int64_t amount);
    // A kind without a tracker: nothing.
    void OperationD(int32_t kind);
    void OperationE(int32_t kind, int64_t value);
    void BroadcastA(Character* character);
    void BroadcastB(Player* player);

    // Ignored while a start-up runs; once ready, a new one recreates the trackers.
    void StartInitialization();
    void ApplyAll();
    void Subscribe();
    void Unsubscribe();

    // The test seam: a tracker factory in place of CreateTracker (none: CreateTracker).
    static std::function<std::shared_ptr<ITracker>(int32_t)>& TrackerFactory();

private:
    static OrvanEngine::Enumerator StartupRoutine(OrvanEngine::Ref<TrackerService> self);
    ITracker& Required(int32_t kind) const;
    void OnGameReady() { StartInitialization(); }
    void OnFloorEntered(FloorState*) { ApplyAll(); }
    void OnSocialStateChanged(SocialSessionState) { StartInitialization(); }
    void OnSocialResult(SocialSessionState, int32_t) { ApplyAll(); }

    bool m_Setting = false;
    bool m_Subscribed = false;
    OrvanEngine::Ref<OrvanEngine::Coroutine> m_Startup;
};

void RegisterTrackerServiceClass(OrvanEngine::ScriptImageBuilder& image);
} // namespace Game
