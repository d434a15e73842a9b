#pragma once
// Entering a floor: the floor state is prepared (a mode run attached when the
// content catalogue knows it, otherwise the run ended), event 2 raised, the
// floor's scene loaded, the party placed around the start anchor one character
// per fixed step, event 1 raised and the first fight phase started.
#include <cstdint>
#include <memory>
#include <string>

#include "Game/Base/OrderedDict.h"
#include "Game/Gameplay/Floors/FloorDefinition.h"
#include "Game/Gameplay/Floors/FloorState.h"
#include "Game/Gameplay/Operations/FloorOps.h"
#include "Game/Gameplay/Services/CoroutineService.h"

namespace Game
{
class ModeRunRecord;

// The content catalogue a mode run's floor waits for.
class IFloorContentCatalog
{
public:
    virtual ~IFloorContentCatalog() = default;
    virtual bool IsLoaded() = 0;
    // The catalogue gave up or finished without being loaded.
    virtual bool IsComplete() = 0;
    // The mode configuration named by the run key's entry; none without an entry.
    virtual std::shared_ptr<FloorModeConfig> FindConfig(const std::string& runKey) = 0;
};

// What the entry asks of services later subsystems own. The built-in form has
// no catalogue, lets no service pick the start anchor and starts floors at 1.
class IFloorEntryFacts
{
public:
    virtual ~IFloorEntryFacts() = default;
    // The kind of a run (kinds 0 and 4 wait for the catalogue; others are ended).
    virtual int32_t RunKind(const ModeRunRecord& run) = 0;
    // None: the null-reference error where a run needs it.
    virtual IFloorContentCatalog* Catalog() = 0;
    // The run as the floor state carries it.
    virtual std::shared_ptr<IFloorModeRun> AttachRun(const std::shared_ptr<ModeRunRecord>& run) = 0;
    // Non-zero: the placement service picks the start anchor (PlacementIndex).
    virtual int32_t PlacementFlag() = 0;
    virtual int32_t PlacementIndex() = 0;
    // The tuning's start value (0: none) and the balance's default.
    virtual double StartValueOverride() = 0;
    virtual double DefaultStartValue() = 0;

    static std::shared_ptr<IFloorEntryFacts>& Current();
};

// A mode run's look for an environment kind: what a run's floor of that kind overrides.
struct ModeRunEnvironmentTable
{
    static OrderedDict<int32_t, std::shared_ptr<EnvironmentSettings>>& Entries();
};

class EnterFloorOperation final : public IGameOperation
{
public:
    static constexpr float kCatalogWaitSeconds = 5.0f;
    static constexpr float kCatalogPollSeconds = 0.5f;
    static constexpr float kClearance = 1.0f, kRingStep = 1.0f, kLargestDistance = 6.0f;

    EnterFloorOperation(std::string levelKey, int32_t floorNumber, bool reuse, FloorLoadProgressHandler progress)
        : m_LevelKey(std::move(levelKey)), m_FloorNumber(floorNumber), m_Reuse(reuse), m_Progress(std::move(progress))
    {
    }
    OrvanEngine::Enumerator Run() override { return FloorOps::EnterFloorRoutine(m_LevelKey, m_FloorNumber, m_Reuse, m_Progress); }

private:
    std::string m_LevelKey;
    int32_t m_FloorNumber;
    bool m_Reuse;
    FloorLoadProgressHandler m_Progress;
};
} // namespace Game
