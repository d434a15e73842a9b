#include "Game/Gameplay/Floors/FloorEntry.h"

#include <algorithm>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Base/GameRandom.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Events/GameEvents.h"
#include "Game/Gameplay/Characters/CharacterMover.h"
#include "Game/Gameplay/Floors/FloorRunOps.h"
#include "Game/Gameplay/Floors/FloorSceneLoading.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Items/Inventory.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/CoreServices/Layers.h"
#include "Game/Online/VectorExtensions.h"
#include "ScriptApi/Coroutine.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Physics.h"
#include "ScriptApi/Time.h"
#include "ScriptApi/Transform.h"

namespace Game
{
namespace
{
class BuiltInFloorEntryFacts final : public IFloorEntryFacts
{
public:
    int32_t RunKind(const ModeRunRecord&) override { return 0; }
    IFloorContentCatalog* Catalog() override { return nullptr; }
    std::shared_ptr<IFloorModeRun> AttachRun(const std::shared_ptr<ModeRunRecord>&) override { return nullptr; }
    int32_t PlacementFlag() override { return 0; }
    int32_t PlacementIndex() override { return 0; }
    double StartValueOverride() override { return 0; }
    double DefaultStartValue() override { return 1; }
};

GameModel& EntryGameModel() { return Deref(dynamic_cast<GameModel*>(ServiceRegistry::get_Game())); }

// The catalogue answers once it is loaded with the run's entry, finishes, or the time is up.
bool CatalogWaitIsOver(IFloorContentCatalog& catalog, const std::string& runKey, float deadline)
{
    if (OrvanEngine::Time::get_realtimeSinceStartup() >= deadline)
        return true;
    if (catalog.IsComplete())
        return true;
    return catalog.IsLoaded() && catalog.FindConfig(runKey) != nullptr;
}

void PlaceCharacter(Character& character, Battlefield& field, const BattlefieldAnchor& anchor)
{
    character.ResetCombatState();
    character.Health = character.GetMaxHealth(true);
    const OrvanEngine::Vector3 spot = field.FindFreeSpot(std::nullopt, anchor.get_Position(), OrvanEngine::Vector3::get_zero(),
                                                         EnterFloorOperation::kClearance, EnterFloorOperation::kRingStep,
                                                         EnterFloorOperation::kLargestDistance);
    OrvanEngine::Ref<CharacterMover> mover = character.Mover;
    Deref(mover).set_enabled(true);
    mover->get_gameObject()->SetActive(true);
    OrvanEngine::Ref<OrvanEngine::Transform> t = character.get_Transform();
    Deref(t);
    t->set_position(spot);
    t->set_rotation(OrvanEngine::Quaternion(anchor.RotationX, anchor.RotationY, anchor.RotationZ, anchor.RotationW));
    character.Health = character.GetMaxHealth(true);
    if (const ItemStackRef best = character.GetBestStack())
    {
        character.WeaponKind = static_cast<int32_t>(Deref(best->get_Item().get()).Type);
        character.WeaponGrade = best->Count;
        character.WeaponBonusGrade = best->BonusCount;
    }
    else
    {
        character.WeaponKind = 1;
        character.WeaponGrade = 1;
        character.WeaponBonusGrade = 0;
    }
}
} // namespace

std::shared_ptr<IFloorEntryFacts>& IFloorEntryFacts::Current()
{
    static auto* facts = new std::shared_ptr<IFloorEntryFacts>(std::make_shared<BuiltInFloorEntryFacts>());
    if (!*facts)
        *facts = std::make_shared<BuiltInFloorEntryFacts>();
    return *facts;
}

OrderedDict<int32_t, std::shared_ptr<EnvironmentSettings>>& ModeRunEnvironmentTable::Entries()
{
    static auto* entries = new OrderedDict<int32_t, std::shared_ptr<EnvironmentSettings>>();
    return *entries;
}

OrvanEngine::Vector3 Battlefield::RingSearch(std::optional<int32_t> layerMask, OrvanEngine::Vector3 centre, OrvanEngine::Vector3 direction, float radius,
                                             float step, float largestDistance, bool snap, std::span<const OrvanEngine::Vector3> taken) const
{
    const int32_t mask = layerMask ? *layerMask : Core::Layers::Mask8;
    OrvanEngine::Vector3 flat = Online::VectorExtensions::Flatten(direction);
    if (flat.get_sqrMagnitude() == 0)
    {
        const float angle = GameRandom::Range(0.0f, 360.0f);
        flat = OrvanEngine::Quaternion::Euler(0, angle, 0) * OrvanEngine::Vector3(0, 0, 1);
    }
    flat = flat.get_normalized();
    // Without a step the rings would never grow.
    if (step <= 0)
        return centre;
    for (float distance = 0; distance < largestDistance; distance += step)
        for (int32_t turn = 0; turn < 8; ++turn)
        {
            OrvanEngine::Vector3 candidate = centre + (OrvanEngine::Quaternion::Euler(0, 45.0f * static_cast<float>(turn), 0) * flat) * distance;
            candidate.y = centre.y;
            if (snap)
                candidate = GetNearestWalkablePoint(candidate);
            const bool promised = std::any_of(taken.begin(), taken.end(), [&](const OrvanEngine::Vector3& p) {
                return (p - candidate).get_sqrMagnitude() < radius * radius;
            });
            if (!promised && !OrvanEngine::Physics::CheckSphere(candidate, radius, mask))
                return candidate;
        }
    return centre;
}

OrvanEngine::Enumerator FloorOps::EnterFloorRoutine(std::string levelKey, int32_t floorNumber, bool reuse, FloorLoadProgressHandler progress)
{
    // The player and the floor's definition.
    const std::shared_ptr<Player> player = EntryGameModel().player;
    const FloorDefinitionRef definition = Deref(ServiceRegistry::get_DungeonLevels()).Get(levelKey);
    Deref(definition.get());
    std::shared_ptr<IFloorEntryFacts> facts = IFloorEntryFacts::Current();

    // A new floor state, or the present one refilled; the model shows it at once.
    std::shared_ptr<FloorState> floor = reuse ? EntryGameModel().currentFloor : std::make_shared<FloorState>();
    Deref(floor.get());
    floor->definition = definition;
    floor->floorNumber = floorNumber;
    floor->reentered = reuse;
    floor->viewPreset = definition->ViewPresetKey;
    floor->modeConfig.reset();
    // The modifiers the floor lists are switched on for it, and only those.
    floor->modifiers.Clear();
    if (definition->Modifiers)
        for (const IdValuePair& m : *definition->Modifiers)
            floor->modifiers.Set(m.id, m.value);
    if (floor->modifiers.Count() > 0)
    {
        std::string ids;
        for (const auto& [id, value] : floor->modifiers)
            ids += (ids.empty() ? "" : ", ") + std::to_string(id);
        Log("Floor modifiers: floor " + std::to_string(floorNumber) + " has " + ids);
    }
    EntryGameModel().currentFloor = floor;
    floor->modeRun.reset();

    // A mode run stays attached only when the catalogue knows it.
    Player& record = Deref(player.get());
    bool attached = false;
    if (record.modeState.get_IsRunActive())
    {
        const std::string runKey = record.modeState.activeRunId.value_or(std::string());
        const std::shared_ptr<ModeRunRecord> run = record.modeState.runs.Get(runKey);
        const int32_t kind = facts->RunKind(*run);
        // Without a content catalogue in the program no run can attach: it ends below.
        if ((kind == 0 || kind == 4) && facts->Catalog())
        {
            if (!reuse)
            {
                const float deadline = OrvanEngine::Time::get_realtimeSinceStartup() + EnterFloorOperation::kCatalogWaitSeconds;
                while (!CatalogWaitIsOver(Deref(facts->Catalog()), runKey, deadline))
                    co_yield OrvanEngine::New<OrvanEngine::WaitForSeconds>(EnterFloorOperation::kCatalogPollSeconds);
            }
            IFloorContentCatalog& catalog = Deref(facts->Catalog());
            if (catalog.IsLoaded())
            {
                if (std::shared_ptr<FloorModeConfig> config = catalog.FindConfig(runKey))
                {
                    floor->modeRun = facts->AttachRun(run);
                    floor->modeConfig = config;
                    attached = true;
                }
                else
                    LogError("Floor entry: the content catalogue has no entry for the mode run " + runKey);
            }
        }
        if (!attached)
        {
            ModeOps::SetActiveRun(&record, std::nullopt);
            floor->floorNumber = record.GetFloorNumber(true);
        }
    }

    // The floor's look, a copy with the run's overrides for a run's floor.
    const std::shared_ptr<EnvironmentSettings>* runLook =
        attached ? ModeRunEnvironmentTable::Entries().TryGet(definition->get_EnvironmentKind()) : nullptr;
    if (runLook && *runLook)
    {
        auto look = std::make_shared<EnvironmentSettings>(Deref(definition->environment.get()));
        const EnvironmentSettings& from = **runLook;
        look->thirdColour = from.thirdColour;
        look->fifthColour = from.fifthColour;
        for (int32_t i = 0; i < 4; ++i)
            look->values[i] = from.values[i];
        look->sixthColour = from.sixthColour;
        look->secondValue = from.secondValue;
        floor->environment = look;
    }
    else
        floor->environment = definition->environment;

    const int32_t placementFlag = facts->PlacementFlag();
    floor->bossKey = definition->HasEntries() ? definition->GetBossKey(record, floorNumber) : std::string();
    floor->counter = 0;
    floor->counterFlagA = floor->counterFlagB = false;
    floor->counterValue = 0;
    for (int32_t& s : floor->switches)
        s = 0;
    if (floor->modeConfig)
        for (int32_t index : floor->modeConfig->switches)
            At(floor->switches, index) = 1;
    if (floor->startValue == 0)
    {
        const double tuned = facts->StartValueOverride();
        floor->startValue = tuned != 0 ? tuned : facts->DefaultStartValue();
    }

    // Event 2, then the scene; resumed once it is ready (event 5 raised).
    Deref(ServiceRegistry::get_Events()).RaiseFloorPrepared(floor.get());
    co_yield Deref(ServiceRegistry::get_Coroutines()).RunDelayed(std::make_shared<LoadFloorSceneOperation>(reuse, progress), 0.0f);

    // The start anchor (a scene without anchors is the index error here).
    const std::shared_ptr<Battlefield> field = floor->battlefield;
    Deref(field.get());
    int32_t index = 0;
    if (placementFlag != 0)
        index = facts->PlacementIndex();
    else if (OrvanEngine::Ref<FloorSceneSettings> settings = CastTo<FloorSceneSettings>(field->sceneSettings, "FloorSceneSettings");
             settings && settings->randomStart)
        index = GameRandom::RangeInt(0, static_cast<int32_t>(field->anchors.size()));
    const BattlefieldAnchor anchor = At(field->anchors, index);
    field->startIndex = index;

    // The party, one character per fixed step.
    for (size_t i = 0; i < EntryGameModel().characters.size(); ++i)
    {
        const CharacterRef character = EntryGameModel().characters[i];
        PlaceCharacter(Deref(character.get()), *field, anchor);
        if (i + 1 < EntryGameModel().characters.size())
            co_yield OrvanEngine::New<OrvanEngine::WaitForFixedUpdate>();
    }

    Deref(ServiceRegistry::get_Events()).RaiseFloorEntered(floor.get());
    if (reuse)
        co_return;
    co_yield Deref(ServiceRegistry::get_Coroutines()).RunDelayed(std::make_shared<KindValueArgs>(FloorPhase::Start, 0.0f), 0.0f);
}
} // namespace Game
