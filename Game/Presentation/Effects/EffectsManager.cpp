/*
 * Turns game and menu events into particle effects and scene popups. The handlers subscribed in
 * OnEnable pick an effect kind and mostly end in PlayAt, for a fixed point, or PlayOn, for a
 * transform to follow; both hand a spawn request to the tracker that Awake creates, and return
 * null without it. The tracker serves shared kinds from a pool that outlives floors and the others
 * from a pool made at floor entry. Later stops and extensions find an instance again by its kind
 * and the transform it follows, not through a stored handle. Popups have a pool of their own, made
 * and disposed with the floor.
 */
#include "Game/Presentation/Effects/EffectsManager.h"
#include "Game/Presentation/Effects/RewardIndicator.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <unordered_set>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Base/Json.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/Events/GameEvents.h"
#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/Abilities/AbilityUseContext.h"
#include "Game/Gameplay/Characters/CharacterMover.h"
#include "Game/Gameplay/Combat/AreaEffect.h"
#include "Game/Gameplay/Combat/StatusWatcher.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Combat/BuffService.h"
#include "Game/Gameplay/Combat/Projectile.h"
#include "Game/Gameplay/Floors/FloorDefinition.h"
#include "Game/Gameplay/Floors/FloorState.h"
#include "Game/Generic/GameObjectUtil.h"
#include "Game/Generic/ResourceUtil.h"
#include "Game/Heroes/CharacterSplashSettings.h"
#include "Game/Menus/MenuManager.h"
#include "Game/Presentation/SceneViews/CharacterView.h"
#include "Game/Presentation/SceneViews/FloatingHealthBar.h"
#include "Game/Presentation/SceneViews/SceneViewManager.h"
#include "Game/Presentation/SceneViews/PositionProviders.h"
#include "Game/Presentation/SceneViews/SceneCamera.h"
#include "ScriptApi/GameObject.h"
#include "Game/CoreServices/Layers.h"
#include "ScriptApi/Resources.h"
#include "ScriptApi/Time.h"

namespace Game
{
namespace
{
// The shared pool's kinds and their first batches.
struct SharedRow
{
    int32_t kind, size;
};
// Awake takes the kinds from this list to tell the tracker what the shared pool serves, and
// SharedPoolSize looks sizes up in it. The batches that Awake has made ahead come from the pool
// table asset, not from the sizes here.
constexpr SharedRow kSharedKinds[] = {
    {2, 12},  {8, 6},   {7, 3},   {14, 1},  {15, 1},  {16, 2},  {17, 2},  {18, 2},  {22, 12}, {23, 1},  {24, 1},  {123, 1}, {26, 1},
    {27, 2},  {28, 1},  {29, 2},  {30, 1},  {31, 1},  {13, 1},  {32, 2},  {36, 12}, {37, 12}, {34, 4},  {35, 4},  {38, 32}, {39, 8},
    {42, 2},  {43, 2},  {44, 2},  {45, 2},  {46, 2},  {47, 2},  {48, 2},  {49, 2},  {50, 2},  {51, 2},  {52, 2},  {53, 2},  {115, 2},
    {116, 2}, {59, 16}, {61, 24}, {62, 8},  {69, 6},  {70, 1},  {71, 1},  {72, 3},  {73, 3},  {74, 8},  {76, 2},  {77, 3},  {80, 8},
    {81, 1},  {82, 1},  {83, 1},  {84, 8},  {85, 8},  {86, 8},  {87, 3},  {94, 12}, {95, 12}, {96, 1},  {97, 2},  {98, 2},  {99, 2},
    {100, 6}, {101, 6}, {102, 6}, {103, 1}, {105, 8}, {106, 1}, {109, 1}, {110, 1}, {111, 1}, {112, 6},
};
// Adding or dropping a row stops the build until this count is changed too, so the list can't
// shrink or grow unnoticed. It counts rows, not distinct kinds.
static_assert(std::size(kSharedKinds) == 75, "the shared pool serves 75 kinds");

// Projectile types and their launch and end kinds (0: none).
struct ProjectileRow
{
    int32_t type, launch, end;
};
// A type with no row gets 0 from both lookups further down and so plays nothing. Type 15 launches
// with 58 and has no end effect; types 14 and 21 launch differently but share end kind 57.
constexpr ProjectileRow kProjectiles[] = {
    {1, 34, 35},   {2, 36, 37},   {3, 38, 39},   {4, 40, 41},   {5, 42, 43},   {6, 94, 95},   {7, 44, 45},   {8, 46, 47},
    {9, 48, 49},   {10, 50, 51},  {11, 52, 53},  {12, 115, 116}, {13, 54, 55}, {14, 56, 57},  {15, 58, 0},   {16, 133, 134},
    {17, 149, 150}, {18, 153, 154}, {19, 155, 156}, {20, 159, 160}, {21, 161, 57}, {22, 166, 167},
};

// The floor's pool rows as the data lists them: a kind by member name and its first batch.
struct PoolRow
{
    // Has to be the exact text TryParseEnumName accepts for an EffectKind member. Renaming a
    // member without the data makes its row be skipped with an error.
    std::string kind;
    int32_t size = 0;
    // The quoted names are the field names in the JSON data. They belong to the data format, so a
    // C++ member can be renamed freely while these stay.
    static void Describe(JsonFields<PoolRow>& f) { f("kind", &PoolRow::kind)("size", &PoolRow::size); }
};
struct PoolTable
{
    std::vector<PoolRow> pools;
    static void Describe(JsonFields<PoolTable>& f) { f("pools", &PoolTable::pools); }
};
// Upper bound for a row's first batch, itself allowed: a size of 64 passes, 65 makes the row be
// skipped.
constexpr int32_t kMaxBatch = 64;

// The pool table's sizes split by the pool that serves each kind; a row the data builder
// would refuse is skipped here too, named.
void ReadPoolTable(OrderedDict<int32_t, int32_t>& shared, OrderedDict<int32_t, int32_t>& local)
{
    // With a missing or unreadable table both dictionaries stay as they came in. That is not
    // fatal: the pools then start without instances made ahead.
    const OrvanEngine::Ref<OrvanEngine::TextAsset> asset = ResourceUtil::LoadRaw<OrvanEngine::TextAsset>(EffectKinds::kPoolTable);
    if (!asset || !asset->get_text())
    {
        LogWarning(std::string(EffectsManager::kLogPrefix) + "no pool table at " + EffectKinds::kPoolTable + ": nothing is made before it is played");
        return;
    }
    PoolTable table;
    try
    {
        // The whole text is parsed before a row is copied out, so a parse error halfway through
        // can't leave the dictionaries partly filled.
        table = JsonRead<PoolTable>(asset->get_text()->ToUTF8());
    }
    catch (const std::exception& e)
    {
        LogError(std::string(EffectsManager::kLogPrefix) + "the pool table does not read: " + e.what());
        return;
    }
    for (const PoolRow& row : table.pools)
    {
        EffectKind kind{};
        // Refuses an unknown name, the name None, and sizes outside 1 to 64. One bad row costs
        // just itself: the loop goes on, and the error names the row and its size.
        if (!TryParseEnumName(row.kind, kind) || kind == EffectKind::None || row.size < 1 || row.size > kMaxBatch)
        {
            LogError(EffectsManager::kLogPrefix + std::string("pool row ") + row.kind + " (" + std::to_string(row.size) + ") skipped");
            continue;
        }
        // The kind decides which pool it belongs to, so the data does not have to say. A row for a
        // shared kind lands in the shared sizes and the rest in the floor's.
        const int32_t value = static_cast<int32_t>(kind);
        (EffectKinds::IsShared(value) ? shared : local).Set(value, row.size);
    }
}

// Where a body's effects go: 1.5 above its feet, 3 for the taller elites.
OrvanEngine::Vector3 BodyPosition(const Character& c)
{
    OrvanEngine::Vector3 p = c.GetPosition();
    p.y += EffectsManager::BodyHeight(c);
    return p;
}

// Null for a character without a mover, so callers test the result before they play on it. It is
// one of the two transforms Follows recognises, which is how an effect played on it can later be
// found by character.
OrvanEngine::Ref<OrvanEngine::Transform> MoverTransform(const Character& c) { return c.Mover ? c.Mover->get_Transform() : OrvanEngine::Ref<OrvanEngine::Transform>(); }

// The tracker's lifetime for a length the game gives: above 0 counts down, anything else
// (none, 0, no number) is the effect's own length.
float EffectLength(float duration) { return std::isfinite(duration) && duration > 0 ? duration : -1.0f; }

// Very large values make the text longer than the buffer; snprintf then cuts it short and still
// ends it with a zero.
std::string VectorText(const OrvanEngine::Vector3& v)
{
    char text[112];
    std::snprintf(text, sizeof(text), "(%.4f, %.4f, %.4f)", static_cast<double>(v.x), static_cast<double>(v.y), static_cast<double>(v.z));
    return text;
}
} // namespace

// Reads the same table as Awake but hands back just the shared half; the floor's half is read into
// a local and dropped. An unreadable table gives an empty dictionary, not a null pointer.
EffectInstanceTracker::KeySizes EffectsManager::SharedPoolSizes()
{
    auto shared = std::make_shared<OrderedDict<int32_t, int32_t>>();
    OrderedDict<int32_t, int32_t> local;
    ReadPoolTable(*shared, local);
    return shared;
}

// Searches the built-in list, not the pool table asset. Kind 38 gives 32; kind 54 has no row and
// gives 0, which here means not shared.
int32_t EffectKinds::SharedPoolSize(int32_t kind)
{
    for (const SharedRow& row : kSharedKinds)
        if (row.kind == kind)
            return row.size;
    return 0;
}

// Gives empty text both for 0 and for a number without an enum member, so log lines can append the
// result without testing for null.
std::string EffectKinds::NameOf(int32_t kind)
{
    if (kind == 0)
        return std::string();
    const char* name = EnumTableOf<EffectKind>().NameOf(kind);
    return name ? std::string(name) : std::string();
}

// Either flag is enough. The strike looks, the defeat burst and the follower marks branch on this,
// so a change here shifts them together.
bool IsAllyForEffects(const Character& character) { return character.RoleByte0 || character.IsCompanion; }

OrvanEngine::Ref<EffectsManager> EffectsManager::Create(const OrvanEngine::Ref<OrvanEngine::Transform>& parent)
{
    const OrvanEngine::Ref<EffectsManager> manager = GameObjectUtil::CreatePersistentChild<EffectsManager>(parent);
    manager->get_gameObject()->set_name(kObjectName);
    return manager;
}

// The reference points into the live manager, or to defaults that last as long as the program when
// no manager is registered. Callers should not keep it beyond the manager's life.
const SharedViewSettings& EffectsManager::CurrentViewSettings()
{
    static const SharedViewSettings kDefaults;
    const EffectsManager* manager = Current();
    return manager ? manager->m_ViewSettings : kDefaults;
}

// Asks the registry anew at each call instead of caching. The result is null when nothing is
// registered as the effects service or when the object there is of another type.
EffectsManager* EffectsManager::Current() { return dynamic_cast<EffectsManager*>(Ui::ServiceRegistry::GetObject(Ui::UiService::Effects).Get()); }

// Loads the tables first and creates the tracker near the end. The other methods test m_Tracker to
// learn whether the manager is ready, so an event that arrives earlier plays nothing.
void EffectsManager::Awake()
{
    // A tracker already in place means the setup has run. A second pass would replace it and lose
    // sight of the effects it is running.
    if (m_Tracker)
        return;
    auto shared = std::make_shared<OrderedDict<int32_t, int32_t>>();
    auto local = std::make_shared<OrderedDict<int32_t, int32_t>>();
    ReadPoolTable(*shared, *local);
    m_BuffVisuals.Load();
    // The table gets this manager as its spawner. When PlayEffect asks the table to play an id,
    // the table calls back into SpawnAt or SpawnAttached, which leave the instance in
    // m_LastSpawned.
    m_EffectTable = EffectTable(this, EffectTable::Load());
    m_ActionEffects.Load();
    m_Palette = EffectColorPalette::Load();
    m_ViewSettings = SharedViewSettings::Load();
    Log(std::string(kLogPrefix) + "shared view settings: " + m_ViewSettings.Describe());
    m_StatusKinds = EffectConfig::Load();
    BonusGroups::Load();
    // Serves as the parent for a factory made below. Under the persistent root the pooled objects
    // don't hang on one scene; without such a root the manager's own transform has to do.
    OrvanEngine::Ref<OrvanEngine::Transform> root = Core::ServiceRegistry::get_PersistentRoot();
    if (!root)
        root = get_transform();
    // The shared kinds come from the menu side's particle pool, made ahead to their sizes where it was made,
    // before any floor; the floor's own kinds from the tracker's pool at its entry. Without the menu side (a scene
    // of its own) the manager makes the shared pool itself.
    std::shared_ptr<EffectInstanceTracker::Pool> sharedPool = Ui::ServiceRegistry::Get<EffectInstanceTracker::Pool>(Ui::UiService::ParticlePool);
    // The menu side's pool is accepted just when its factory is a ParticleObjectFactory. With
    // another factory type the cast gives null, and the pool is treated as absent and replaced.
    std::shared_ptr<ParticleObjectFactory> factory = sharedPool ? std::dynamic_pointer_cast<ParticleObjectFactory>(sharedPool->get_Factory()) : nullptr;
    // Remembered for OnDestroy, which disposes a pool made here but must leave the menu side's
    // alone.
    m_OwnsSharedPool = !factory;
    if (!factory)
    {
        factory = std::make_shared<ParticleObjectFactory>(root);
        sharedPool = EffectInstanceTracker::MakePool(factory, shared);
    }
    // Taken from the built-in list and not from the sizes just read, so a shared kind without a
    // row in the data is still passed to the tracker as shared.
    std::unordered_set<int32_t> sharedKinds;
    for (const SharedRow& row : kSharedKinds)
        sharedKinds.insert(row.kind);
    m_Tracker = std::make_unique<EffectInstanceTracker>(factory, std::move(sharedKinds), sharedPool, local);
    Log(std::string(kLogPrefix) + "the shared kinds come from " + (m_OwnsSharedPool ? "the manager's own pool" : "the menu side's particle pool") + ", " +
        std::to_string(shared->size()) + " kinds made ahead");
    const OrvanEngine::Ref<EffectsManager> self(this);
    // The lambda may outlive the manager, so it tests its reference first. A Ref to a destroyed
    // object tests as false, and a release that comes too late is then ignored.
    m_Tracker->set_ReleaseListener([self](const OrvanEngine::Ref<ParticleEffect>& effect) {
        if (self)
            self->OnEffectReleased(effect);
    });
}

void EffectsManager::OnEnable()
{
    // Every add below has its counterpart in OnDisable with the same event, handler type and
    // method. Keep the two lists in step: a handler left on would go on being called after the
    // manager is switched off, and twice per event once it is switched on again.
    const OrvanEngine::Ref<EffectsManager> self(this);
    // The menu side's events are heard even where the game's hub is missing.
    if (IGameEvents* events = ServiceRegistry::get_Events())
    {
        events->add_FloorEntered(GameEvent001Handler::Bind<&EffectsManager::LoadOnFloorEvent>(self));
        events->add_FloorExited(GameEvent004Handler::Bind<&EffectsManager::UnloadOnFloorEvent>(self));
        events->add_AttackResolved(GameEvent020Handler::Bind<&EffectsManager::PlayStrikeEffect>(self));
        events->add_ProjectileLaunched(GameEvent054Handler::Bind<&EffectsManager::PlayProjectileTrail>(self));
        events->add_ProjectileHit(GameEvent055Handler::Bind<&EffectsManager::PlayProjectileImpact>(self));
        events->add_CharacterSpawned(GameEvent010Handler::Bind<&EffectsManager::PlayReadyEffects>(self));
        events->add_CharacterDied(GameEvent013Handler::Bind<&EffectsManager::OnCharacterDefeated>(self));
        events->add_CharacterRevived(GameEvent014Handler::Bind<&EffectsManager::PlayCharacterBurst>(self));
        // The start and the end of a relocation share one handler, so a move plays the arrival
        // effect twice, at the character's position at the time of each event.
        events->add_CharacterRelocationStarted(GameEvent093Handler::Bind<&EffectsManager::PlayArrivalEffect>(self));
        events->add_CharacterRelocated(GameEvent094Handler::Bind<&EffectsManager::PlayArrivalEffect>(self));
        events->add_ItemEquipped(GameEvent041Handler::Bind<&EffectsManager::RefreshIndicatorsOf>(self));
        events->add_BuffAdded(GameEvent076Handler::Bind<&EffectsManager::ShowBuffEffect>(self));
        // Removal is handled in two steps. StopBuffEffect runs while the buff is on its way out
        // and leaves it out of the count by pointer; the indicators are judged again on the later
        // event.
        events->add_BuffRemoving(GameEvent077Handler::Bind<&EffectsManager::StopBuffEffect>(self));
        events->add_BuffRemoved(GameEvent078Handler::Bind<&EffectsManager::RefreshBuffIndicators>(self));
        events->add_BuffRefreshed(GameEvent079Handler::Bind<&EffectsManager::ExtendBuffEffect>(self));
        // This handler and the next two lead to PlayMoment with the moments 28, 29 and 30. What is
        // played depends on that number and the ability kind, not on the event's name.
        events->add_StatusEffectExpired(GameEvent028Handler::Bind<&EffectsManager::PlayKindEffect>(self));
        events->add_EffectTriggered(GameEvent029Handler::Bind<&EffectsManager::PlayActionKindEffect>(self));
        events->add_StatusEffectEnded(GameEvent030Handler::Bind<&EffectsManager::PlayFrontKindEffect>(self));
        events->add_HeldChanged(GameEvent087Handler::Bind<&EffectsManager::ToggleFlagEffect>(self));
        events->add_CharacterInterrupted(GameEvent088Handler::Bind<&EffectsManager::ToggleConditionEffect>(self));
        events->add_StatusEffectStarted(GameEvent027Handler::Bind<&EffectsManager::PlayActionStartEffect>(self));
        events->add_MultiHitScored(GameEvent057Handler::Bind<&EffectsManager::PlayActiveCharacterRunEffect>(self));
        events->add_AreaEffectStarted(GameEvent100Handler::Bind<&EffectsManager::PlayAreaObjectEffect>(self));
    }
    if (IUiEvents* ui = Ui::ServiceRegistry::get_Events())
    {
        ui->add_FloatingLabelShown(UiEvent008Handler::Bind<&EffectsManager::PlayScreenPointEffect>(self));
        // The way a finished popup gets back to its pool. It arrives as a plain object, and
        // ReleasePopup works out whether it belongs there.
        ui->add_SceneEffectSignalled(UiEvent027Handler::Bind<&EffectsManager::ReleasePopup>(self));
    }
}

void EffectsManager::OnDisable()
{
    // The handlers are bound afresh instead of being stored. That relies on two bindings of the
    // same target and method comparing equal, so the reference and the method must be the ones
    // used in OnEnable.
    const OrvanEngine::Ref<EffectsManager> self(this);
    // The menu side's events are heard even where the game's hub is missing.
    if (IGameEvents* events = ServiceRegistry::get_Events())
    {
        events->remove_FloorEntered(GameEvent001Handler::Bind<&EffectsManager::LoadOnFloorEvent>(self));
        events->remove_FloorExited(GameEvent004Handler::Bind<&EffectsManager::UnloadOnFloorEvent>(self));
        events->remove_AttackResolved(GameEvent020Handler::Bind<&EffectsManager::PlayStrikeEffect>(self));
        events->remove_ProjectileLaunched(GameEvent054Handler::Bind<&EffectsManager::PlayProjectileTrail>(self));
        events->remove_ProjectileHit(GameEvent055Handler::Bind<&EffectsManager::PlayProjectileImpact>(self));
        events->remove_CharacterSpawned(GameEvent010Handler::Bind<&EffectsManager::PlayReadyEffects>(self));
        events->remove_CharacterDied(GameEvent013Handler::Bind<&EffectsManager::OnCharacterDefeated>(self));
        events->remove_CharacterRevived(GameEvent014Handler::Bind<&EffectsManager::PlayCharacterBurst>(self));
        events->remove_CharacterRelocationStarted(GameEvent093Handler::Bind<&EffectsManager::PlayArrivalEffect>(self));
        events->remove_CharacterRelocated(GameEvent094Handler::Bind<&EffectsManager::PlayArrivalEffect>(self));
        events->remove_ItemEquipped(GameEvent041Handler::Bind<&EffectsManager::RefreshIndicatorsOf>(self));
        events->remove_BuffAdded(GameEvent076Handler::Bind<&EffectsManager::ShowBuffEffect>(self));
        events->remove_BuffRemoving(GameEvent077Handler::Bind<&EffectsManager::StopBuffEffect>(self));
        events->remove_BuffRemoved(GameEvent078Handler::Bind<&EffectsManager::RefreshBuffIndicators>(self));
        events->remove_BuffRefreshed(GameEvent079Handler::Bind<&EffectsManager::ExtendBuffEffect>(self));
        events->remove_StatusEffectExpired(GameEvent028Handler::Bind<&EffectsManager::PlayKindEffect>(self));
        events->remove_EffectTriggered(GameEvent029Handler::Bind<&EffectsManager::PlayActionKindEffect>(self));
        events->remove_StatusEffectEnded(GameEvent030Handler::Bind<&EffectsManager::PlayFrontKindEffect>(self));
        events->remove_HeldChanged(GameEvent087Handler::Bind<&EffectsManager::ToggleFlagEffect>(self));
        events->remove_CharacterInterrupted(GameEvent088Handler::Bind<&EffectsManager::ToggleConditionEffect>(self));
        events->remove_StatusEffectStarted(GameEvent027Handler::Bind<&EffectsManager::PlayActionStartEffect>(self));
        events->remove_MultiHitScored(GameEvent057Handler::Bind<&EffectsManager::PlayActiveCharacterRunEffect>(self));
        events->remove_AreaEffectStarted(GameEvent100Handler::Bind<&EffectsManager::PlayAreaObjectEffect>(self));
    }
    if (IUiEvents* ui = Ui::ServiceRegistry::get_Events())
    {
        ui->remove_FloatingLabelShown(UiEvent008Handler::Bind<&EffectsManager::PlayScreenPointEffect>(self));
        ui->remove_SceneEffectSignalled(UiEvent027Handler::Bind<&EffectsManager::ReleasePopup>(self));
    }
}

void EffectsManager::LateUpdate()
{
    // The kill splash cooldown advances here, tracker or not. JudgeKillSplash depends on it:
    // without the tick a cooldown once started would not run down.
    if (const OrvanEngine::Ref<CharacterSplashSettings>& splashes = CharacterSplashSettings::Shared())
        splashes->get_CooldownTimer().Tick(OrvanEngine::Time::get_deltaTime());
    // LateUpdate comes after the frame's Update calls, so the tracker works with the positions
    // that characters and projectiles reached in them.
    if (m_Tracker)
        m_Tracker->Update(OrvanEngine::Time::get_deltaTime());
}

void EffectsManager::OnDestroy()
{
    if (!m_Tracker)
        return;
    // Instances go back before their pools are disposed, and the popups below follow the same
    // order. The other way round, live ones would have no pool left to return to.
    m_Tracker->ReleaseAll();
    if (m_Popups)
    {
        m_Popups->ReleaseAll();
        m_Popups->Dispose();
        m_Popups.reset();
    }
    // The menu side's pool keeps its instances for the next run; the manager's own goes with it.
    if (m_OwnsSharedPool)
        m_Tracker->get_SharedPool().Dispose();
    // Dropped after the disposal above, because the shared pool is reached through the tracker.
    m_Tracker.reset();
    m_PlayedById.clear();
}

// Plays an effect that stays at one point and belongs to no character, so neither FindOn nor the
// clean-up at a defeat will find it. Null comes back when there is no tracker or the spawn gave no
// instance; callers use that to decide whether to log.
OrvanEngine::Ref<ParticleEffect> EffectsManager::PlayAt(int32_t kind, int32_t option, const OrvanEngine::Color* colour, float x, float y, float z, float duration,
                                                        float scale)
{
    if (!m_Tracker)
        return nullptr;
    // A length that is none, or no number, is the effect's own.
    EffectSpawnRequest request = EffectSpawnRequest::AtPoint(nullptr, option != 0, x, y, z, scale, EffectLength(duration));
    // A null colour leaves the flag false, so the request carries no tint. A given colour is
    // copied into the request, and the pointer need be valid just for the length of this call.
    request.params.hasColour = colour != nullptr;
    if (colour)
        request.params.colour = *colour;
    return m_Tracker->Spawn(kind, request);
}

// The target given here is what Follows compares later. Pass the character's mover transform or
// its view's model root if the effect must be found, stopped or hidden by character; another
// transform plays, but is tied to nobody.
OrvanEngine::Ref<ParticleEffect> EffectsManager::PlayOn(const OrvanEngine::Ref<OrvanEngine::Transform>& target, int32_t kind, const OrvanEngine::Color* colour,
                                                        int32_t option, float duration, float scale, float factor)
{
    if (!m_Tracker || !target)
        return nullptr;
    EffectSpawnRequest request = EffectSpawnRequest::AtTransform(target, target, option != 0, scale, EffectLength(duration), factor);
    request.params.hasColour = colour != nullptr;
    if (colour)
        request.params.colour = *colour;
    return m_Tracker->Spawn(kind, request);
}

// The object serves as a name: its name is read as an EffectKind member and that kind is played
// from the pools. The object itself is not copied or shown.
OrvanEngine::Ref<ParticleEffect> EffectsManager::PlayNamed(const OrvanEngine::Ref<OrvanEngine::GameObject>& named, int32_t option, float x, float y, float z,
                                                           float duration, float scale)
{
    const std::string name = named ? named->get_name()->ToUTF8() : std::string();
    EffectKind kind{};
    // A null object, an unknown name and the name None end alike, in a warning and a null result.
    if (!named || !TryParseEnumName(name, kind) || kind == EffectKind::None)
    {
        // A stray object in a picker's list must not end the handler that played it.
        LogWarning(std::string(kLogPrefix) + "no effect kind is named " + (named ? "\"" + name + "\"" : std::string("(no object)")) + ": nothing played");
        return nullptr;
    }
    return PlayAt(static_cast<int32_t>(kind), option, nullptr, x, y, z, duration, scale);
}

// Decides whose effect this is from the transform it follows. Handlers that call PlayOn directly
// use the mover, while effects of the effect table hang on the model root, so both are compared;
// testing just one would leave the other group running after a defeat.
bool EffectsManager::Follows(const ParticleEffect& effect, const Character* character) const
{
    const OrvanEngine::Ref<OrvanEngine::Transform>& target = effect.get_Target();
    if (!target || !character)
        return false;
    if (target == MoverTransform(*character))
        return true;
    // Reached when the mover did not match. Without scene views, or without a view for this
    // character, there is no model root to compare and the answer is no.
    const SceneViewManager* views = SceneViewManager::Current();
    const OrvanEngine::Ref<CharacterView> view = views ? views->GetCharacterView(character) : OrvanEngine::Ref<CharacterView>();
    return view && target == view->get_ModelRoot();
}

// Gives the first match in the tracker's order, fading effects included. Kind 0 stands for no
// effect and finds nothing, so the result of a failed kind lookup can be passed in unchecked.
OrvanEngine::Ref<ParticleEffect> EffectsManager::FindOn(const Character* character, int32_t kind) const
{
    if (kind == 0 || !m_Tracker)
        return nullptr;
    for (const OrvanEngine::Ref<ParticleEffect>& effect : m_Tracker->GetInstances())
        if (effect && effect->get_Kind() == kind && Follows(*effect, character))
            return effect;
    return nullptr;
}

// Like FindOn, but blind to effects that are already fading. Callers that keep one marker per
// character need this: a marker on its way out would otherwise count as present and hold back its
// replacement.
OrvanEngine::Ref<ParticleEffect> EffectsManager::FindLiveOn(const Character* character, int32_t kind) const
{
    if (kind == 0 || !m_Tracker)
        return nullptr;
    for (const OrvanEngine::Ref<ParticleEffect>& effect : m_Tracker->GetInstances())
        if (effect && effect->get_Kind() == kind && !effect->IsFading() && Follows(*effect, character))
            return effect;
    return nullptr;
}

// Asks the first match that FindOn gives, so a fading effect still counts as long as it reports
// that it is playing.
bool EffectsManager::HasOn(const Character* character, int32_t kind) const
{
    const OrvanEngine::Ref<ParticleEffect> effect = FindOn(character, kind);
    return effect && effect->IsPlaying();
}

// Appends to the list without clearing it, so the caller decides whether to start empty. A target
// followed by two matching effects is listed twice.
void EffectsManager::CollectStatusTargets(std::vector<std::pair<OrvanEngine::Ref<OrvanEngine::Transform>, int32_t>>& out) const
{
    // With both kinds unset nothing can match, and the walk over the live effects is spared.
    if (!m_Tracker || (m_StatusKinds.statusB == 0 && m_StatusKinds.statusC == 0))
        return;
    for (const OrvanEngine::Ref<ParticleEffect>& effect : m_Tracker->GetInstances())
    {
        if (!effect || !effect->get_Target())
            continue;
        const int32_t kind = effect->get_Kind();
        // Turns the two configured kinds into state numbers: statusB gives 2, statusC gives 3,
        // another kind gives 0 and is left out. If both were set to the same kind, statusB would
        // win, as it is tested first.
        const int32_t state = kind == m_StatusKinds.statusB ? 2 : kind == m_StatusKinds.statusC ? 3 : 0;
        if (state != 0 && effect->IsPlaying() && !effect->IsFading())
            out.emplace_back(effect->get_Target(), state);
    }
}

void EffectsManager::StopOn(const Character* character, int32_t kind) { StopEffect(FindOn(character, kind)); }

// Accepts null, so a search result can be passed straight in whether or not something was found.
void EffectsManager::StopEffect(const OrvanEngine::Ref<ParticleEffect>& effect)
{
    if (effect)
        effect->Stop();
}

// Hides by moving objects to another layer instead of switching them off, so the effects keep
// their playing state and remaining time. Showing again uses the layer the effect itself
// remembers, so hiding twice in a row loses nothing. Effects started after the call are not
// touched by it.
void EffectsManager::SetCharacterEffectsVisible(const Character* character, bool visible)
{
    if (!m_Tracker || !character)
        return;
    for (const OrvanEngine::Ref<ParticleEffect>& effect : m_Tracker->GetInstances())
        if (effect && Follows(*effect, character))
            GameObjectUtil::SetLayerRecursively(effect->get_gameObject(), visible ? effect->get_OriginalLayer() : Core::Layers::Layer01);
}

void EffectsManager::LoadFloorEffects()
{
    // A floor entered while the last one's pool is still there keeps it (a kept floor's
    // return, or an exit that skipped the unload): a second pool would be an error.
    if (m_Tracker && !m_Tracker->get_HasOwnPool())
        m_Tracker->CreateOwnPool();
    // A floor that kept its popup pool skips this. The new pool starts small and grows by one
    // popup at a time, and its objects hang under the persistent root, or under the manager if
    // there is none.
    if (!m_Popups)
    {
        OrvanEngine::Ref<OrvanEngine::Transform> root = Core::ServiceRegistry::get_PersistentRoot();
        if (!root)
            root = get_transform();
        m_Popups = std::make_shared<ScenePopupPool>(std::make_shared<ScenePopupFactory>(root), 1, nullptr, PoolGrowth::AddOne, false);
    }
    // If the game, floor, player or floor facts are absent, this step is passed over. The marks
    // then come up with the next event that calls RefreshIndicators for the character.
    IGameModel* game = ServiceRegistry::get_Game();
    if (game && game->get_CurrentFloor() && game->get_Player() && IFloorStateFacts::Current())
        if (Character* active = FloorState::GetActiveCharacter())
            RefreshIndicators(active);
    // Comes last because the ambient kind may be one the floor's own pool serves, and that pool
    // has to exist by now.
    RefreshAmbientEffect();
}

void EffectsManager::UnloadFloorEffects()
{
    // Goes first, because the ambient effect is found through the tracker's list of instances, and
    // ReleaseOwn below takes the floor's kinds out of play.
    StopAmbientEffect();
    // The floor's own kinds go with its pool; the shared ones play out.
    if (m_Tracker)
        m_Tracker->ReleaseOwn();
    // Popups still out are given back first, so the pool goes without leaving any behind.
    if (m_Popups)
    {
        m_Popups->ReleaseAll();
        m_Popups->Dispose();
        m_Popups.reset();
    }
}

// Shared first half of both popup plays. The prefab is also the pool's key, so popups of different
// prefabs are kept apart, and ReleasePopup hands the same key back.
OrvanEngine::Ref<ScenePopup> EffectsManager::TakePopup(const OrvanEngine::Ref<OrvanEngine::GameObject>& key)
{
    if (!key)
    {
        LogWarning(std::string(kLogPrefix) + "a scene popup without a prefab plays nothing");
        return nullptr;
    }
    if (!m_Popups)
    {
        LogWarning(std::string(kLogPrefix) + "no floor's popups are loaded: " + key->get_name()->ToUTF8() + " plays nothing");
        return nullptr;
    }
    // The count rises for popups really handed out. LogEffects prints it beside the number given
    // back, so a gap between the two shows popups that did not return to the pool.
    const OrvanEngine::Ref<ScenePopup> popup = m_Popups->Get(key);
    if (popup)
        ++m_PopupsPlayed;
    return popup;
}

OrvanEngine::Ref<ScenePopup> EffectsManager::PlayPopupAt(const OrvanEngine::Ref<OrvanEngine::GameObject>& key, float x, float y, float z)
{
    const OrvanEngine::Ref<ScenePopup> popup = TakePopup(key);
    if (!popup)
        return nullptr;
    // Popups are reused, so the target is set on each play, null included. One left over from an
    // earlier use could pull the popup away from the point set next.
    popup->SetTarget(nullptr);
    popup->get_transform()->set_position(OrvanEngine::Vector3(x, y, z));
    popup->Play();
    return popup;
}

OrvanEngine::Ref<ScenePopup> EffectsManager::PlayPopupOn(const OrvanEngine::Ref<OrvanEngine::Transform>& target, const OrvanEngine::Ref<OrvanEngine::GameObject>& key)
{
    const OrvanEngine::Ref<ScenePopup> popup = TakePopup(key);
    if (!popup)
        return nullptr;
    popup->SetTarget(target);
    // Moved before Play, so that it starts at the target and not where its last use ended. With a
    // null target the popup still plays, but is not moved.
    if (target)
        popup->get_transform()->set_position(target->get_position());
    popup->Play();
    return popup;
}

// Sorts what arrives into four cases: no popup at all, a popup whose pool is gone, a popup of
// another maker, and one of this pool. Just the last is released and counted.
void EffectsManager::ReleasePopup(AnyObject object)
{
    auto* popup = dynamic_cast<ScenePopup*>(object);
    if (!popup)
    {
        LogWarning(std::string(kLogPrefix) + "a finished scene effect that is no popup is left alone");
        return;
    }
    const OrvanEngine::Ref<ScenePopup> ref(popup);
    if (!m_Popups)
    {
        // Its pool went with the floor: nothing can take it back, so it stops saying it is over.
        LogWarning(std::string(kLogPrefix) + "popup " + popup->get_gameObject()->get_name()->ToUTF8() + " has no pool to go back to; it is switched off");
        popup->Recycle();
        return;
    }
    // One placed in a scene or copied by another factory is not the pool's: giving it back would throw
    // from the event or be refused, and it would say it is over every frame.
    if (!popup->get_Key() || popup->get_Maker() != m_Popups->get_Factory().get())
    {
        LogWarning(std::string(kLogPrefix) + "popup " + popup->get_gameObject()->get_name()->ToUTF8() + " is not one of the popup pool's; it is switched off");
        popup->get_gameObject()->SetActive(false);
        return;
    }
    // The position, key and frame numbers are put into text before Release, because afterwards the
    // popup is the pool's again and may be reset or handed out.
    char text[200];
    const OrvanEngine::Vector3 at = popup->get_transform()->get_position();
    std::snprintf(text, sizeof(text), " back at (%.4f, %.4f, %.4f), played at frame %d, back at frame %d after saying it was over %d times", static_cast<double>(at.x),
                  static_cast<double>(at.y), static_cast<double>(at.z), popup->get_PlayedFrame(), OrvanEngine::Time::get_frameCount(), popup->get_Announcements());
    Log(std::string(kLogPrefix) + "popup " + popup->get_Key()->get_name()->ToUTF8() + " as " + popup->get_gameObject()->get_name()->ToUTF8() + text);
    // The key has to be the one given to Get, or the popup would be filed under the wrong prefab.
    m_Popups->Release(ref, popup->get_Key());
    ++m_PopupsReleased;
}

void EffectsManager::LoadOnFloorEvent(FloorState* floor)
{
    // A return to a kept floor whose pool is still there: its effects were not unloaded, so
    // reloading would restart the ambient effect for nothing. A return without that pool goes on
    // and loads like a first entry.
    if (floor && floor->reentered && m_Tracker && m_Tracker->get_HasOwnPool())
        return;
    // The floor's own preset chooses its ambient effect (none for most).
    m_AmbientKind = AmbientKindOfFloor(floor);
    // Has to follow the assignment above, since LoadFloorEffects ends by playing m_AmbientKind.
    LoadFloorEffects();
}

namespace
{
struct PresetAmbient
{
    // An EffectKind member name. Left empty it means no ambient effect, which is a normal setting
    // and not reported as an error.
    std::string AmbientEffect;
    static void Describe(JsonFields<PresetAmbient>& f) { f("AmbientEffect", &PresetAmbient::AmbientEffect); }
};
} // namespace

// Gives 0 in four cases: an empty name, an unknown name, the name None, and text that does not
// parse. The first is silent; the other three are data mistakes and are logged, but the floor
// still loads.
int32_t EffectsManager::AmbientKindOfPreset(const std::string& text)
{
    try
    {
        const PresetAmbient preset = JsonRead<PresetAmbient>(text);
        if (preset.AmbientEffect.empty())
            return 0;
        EffectKind kind{};
        if (TryParseEnumName(preset.AmbientEffect, kind) && kind != EffectKind::None)
            return static_cast<int32_t>(kind);
        LogError(std::string(kLogPrefix) + "the preset's ambient effect " + preset.AmbientEffect + " is no effect kind: none plays");
    }
    catch (const std::exception& e)
    {
        LogError(std::string(kLogPrefix) + "the preset does not read: " + e.what());
    }
    return 0;
}

int32_t EffectsManager::AmbientKindOfFloor(const FloorState* floor)
{
    if (!floor || !floor->environment || floor->environment->name.empty())
        return 0;
    const std::string& name = floor->environment->name;
    // Results are kept by environment name, 0 included. A preset is thus loaded and parsed at its
    // first use, and a faulty one is reported then and not at each later entry.
    const auto found = m_PresetAmbient.find(name);
    if (found != m_PresetAmbient.end())
        return found->second;
    // A missing preset counts as no ambient effect, the same as a preset that names none.
    const OrvanEngine::Ref<OrvanEngine::TextAsset> asset = ResourceUtil::LoadRaw<OrvanEngine::TextAsset>("Environments/" + name);
    const int32_t kind = asset && asset->get_text() ? AmbientKindOfPreset(asset->get_text()->ToUTF8()) : 0;
    m_PresetAmbient[name] = kind;
    return kind;
}

void EffectsManager::UnloadOnFloorEvent(FloorState* floor)
{
    // A floor kept for a return keeps its effects.
    if (floor && floor->keep != 0)
        return;
    // A null floor gets here too: with nothing to say that the effects should be kept, they are
    // unloaded.
    UnloadFloorEffects();
}

// The four hero looks must stay consecutive enum members starting at HeroStrikeA, because the pick
// is added to the first. A pick of 2 gives the third look; 7 is clamped to 3 and gives the fourth.
// For an ally the pick is ignored and companion decides.
int32_t EffectsManager::StrikeKind(bool activeHero, bool ally, bool companion, int32_t pick)
{
    if (!ally)
        return activeHero ? static_cast<int32_t>(EffectKind::HeroStrikeA) + std::clamp(pick, 0, 3) : static_cast<int32_t>(EffectKind::Strike);
    return static_cast<int32_t>(companion ? EffectKind::CompanionStrike : EffectKind::AllyStrike);
}

int32_t EffectsManager::NextPick()
{
    // Its own draws: the fight's seeded stream stays as it is without effects.
    m_Draw ^= m_Draw << 13;
    // Together with the shifts before and after, this is one xorshift step. The state must not be
    // 0, since from 0 each step yields 0 again and the same look would repeat.
    m_Draw ^= m_Draw >> 17;
    m_Draw ^= m_Draw << 5;
    // The top two bits of the 32-bit state, so 0 to 3, one value for each hero look in StrikeKind.
    // A state of 0xC0000000 or more gives 3.
    return static_cast<int32_t>(m_Draw >> 30);
}

void EffectsManager::PlayStrikeEffect(Character* character, OrvanEngine::Vector3 position, bool)
{
    if (!character)
        return;
    const bool ally = IsAllyForEffects(*character);
    const bool active = !ally && character->get_IsActiveHero();
    // A pick is drawn for the active hero alone, so the strikes of other characters do not advance
    // the sequence of looks.
    const int32_t kind = StrikeKind(active, ally, character->IsCompanion, active ? NextPick() : 0);
    const OrvanEngine::Ref<ParticleEffect> effect = PlayAt(kind, 0, nullptr, position.x, position.y, position.z);
    if (!effect || !IsAllyForEffects(*character))
        return;
    // An ally's strike is turned to its facing as the camera sees it.
    SceneViewManager* views = SceneViewManager::Current();
    const OrvanEngine::Ref<CharacterView> view = views ? views->GetCharacterView(character) : OrvanEngine::Ref<CharacterView>();
    const OrvanEngine::Ref<SceneCamera> camera = views ? views->get_SceneCamera() : OrvanEngine::Ref<SceneCamera>();
    const OrvanEngine::Ref<OrvanEngine::Transform> rig = camera ? camera->get_Rig() : OrvanEngine::Ref<OrvanEngine::Transform>();
    const OrvanEngine::Ref<OrvanEngine::ParticleSystem> main = effect->get_MainSystem();
    // If one of these is missing, the strike simply stays unturned; it is already playing by now.
    if (!view || !rig || !main)
        return;
    // atan2(x, z) gives the heading around the vertical axis: 0 for facing +z, 90 degrees for +x.
    // The difference m is the ally's heading as seen from the camera.
    const OrvanEngine::Vector3 a = view->get_ModelRoot()->get_forward(), b = rig->get_forward();
    const float m = (std::atan2(a.x, a.z) - std::atan2(b.x, b.z)) * 57.29578f;
    // The start rotation is in radians, hence the way back from degrees. An ally facing +x under a
    // camera facing +z has m = 90 and gets -180 degrees, about -3.14; one facing the same way as
    // the camera has m = 0 and gets -90 degrees.
    main->set_startRotation((-90.0f - m) * 0.017453292f);
}

void EffectsManager::OnCharacterDefeated(Character* character, Character*, bool, SkillKind reason)
{
    if (!character)
        return;
    if (!character->IsHero)
    {
        // Runs for each defeated character that is no hero, allies included, and before the early
        // return below, so the cooldown and the menu side's event do not depend on that reason.
        JudgeKillSplash(*character);
        // The second elite kind's own exit says nothing more.
        if (character->EnemyVariant2)
        {
            // Leaves the whole handler, not just this block: the stopping of attached effects
            // further down is passed over as well.
            if (static_cast<int32_t>(reason) == kEliteReason)
                return;
            const OrvanEngine::Vector3 p = character->GetPosition();
            PlayAt(static_cast<int32_t>(EffectKind::RunBurst), 0, nullptr, p.x, p.y, p.z);
        }
    }
    else if (IsAllyForEffects(*character))
    {
        // Heroes on the allied side get their burst at body height. A hero that is not an ally
        // plays no burst here and goes straight on to the stopping of its effects.
        const OrvanEngine::Vector3 p = BodyPosition(*character);
        PlayAt(static_cast<int32_t>(EffectKind::HeroDefeat), 0, nullptr, p.x, p.y, p.z);
    }
    if (!m_Tracker)
        return;
    // Everything following the character ends with it, newest first.
    int32_t stopped = 0;
    // Copies the followers into a buffer before stopping them, because stopping may change what
    // the tracker holds while a walk over its own list is under way. The buffer is a member so its
    // memory is reused from one defeat to the next.
    m_Tracker->GetFollowing(m_Following);
    // The index is unsigned, so it is tested and then lowered in one step. Three entries are
    // visited as 2, 1, 0, and an empty list ends at once instead of wrapping below zero.
    for (size_t i = m_Following.size(); i-- > 0;)
        if (Follows(*m_Following[i], character))
        {
            m_Following[i]->Stop();
            ++stopped;
        }
    // Emptied so that no references to pooled instances are held between defeats.
    m_Following.clear();
    if (stopped > 0)
        Log(std::string(kLogPrefix) + std::to_string(stopped) + " effects of " + character->Name + " stopped at its defeat");
}

void EffectsManager::JudgeKillSplash(Character& character)
{
    const OrvanEngine::Ref<CharacterSplashSettings>& splashes = CharacterSplashSettings::Shared();
    if (!splashes)
        return;
    // A character without a prototype is judged as kind 0.
    const int32_t kind = character.Prototype ? static_cast<int32_t>(character.Prototype->Kind) : 0;
    const CountdownTimer& timer = splashes->get_CooldownTimer();
    // The roll and the time left are copied before Judge runs, since judging may draw the next
    // roll or restart the cooldown. The log has to show the values that led to this verdict.
    const float roll = splashes->Roll;
    const float left = timer.get_IsFinished() ? 0.0f : timer.get_Remaining();
    const bool allowed = splashes->Judge(kind);
    // The roll and the time left exactly (%.9g reads back as the same float): a reader can judge it again.
    char detail[96];
    std::snprintf(detail, sizeof(detail), "roll %.9g, cooldown %.9g s left) is %s at %.2f s", static_cast<double>(roll), static_cast<double>(left),
                  allowed ? "allowed" : "refused", static_cast<double>(OrvanEngine::Time::get_time()));
    // The bracket opened in this text is closed inside detail, right after the time left.
    Log(std::string(kLogPrefix) + "the kill splash of " + character.Name + " (kind " + std::to_string(kind) + ", " + detail);
    // Event 31 carries the verdict as its value: 1 allowed, 0 refused.
    if (IUiEvents* ui = Ui::ServiceRegistry::get_Events())
        ui->RaiseCharacterEffectShown(&character, static_cast<EffectId>(allowed ? 1 : 0));
}

void EffectsManager::PlayArrivalEffect(Character* character)
{
    if (!character)
        return;
    // This prototype has an arrival effect of its own, placed at body height, which replaces the
    // common puff instead of joining it.
    if (character->get_PrototypeNumber() == kGolemPrototype)
    {
        const OrvanEngine::Vector3 p = BodyPosition(*character);
        PlayAt(static_cast<int32_t>(EffectKind::GolemArrival), 0, nullptr, p.x, p.y, p.z);
        return;
    }
    // The arrival puff is the effect table's, played where the character stands.
    PlayEffect(CharacterEffectTarget(*character), kArrivalEffect, -1);
}

void EffectsManager::PlayReadyEffects(Character* character)
{
    if (!character || !character->Prototype)
        return;
    // May be null. The effects that follow the character are then left out, while the one at a
    // fixed point and the refresh at the end still run.
    const OrvanEngine::Ref<OrvanEngine::Transform> mover = MoverTransform(*character);
    // A timed follower wears its aura for the rest of its life (-1: no end set), coloured by its bonus of group 14.
    if (character->get_Kind() == CharacterKind::Follower && mover)
        PlayOn(mover, static_cast<int32_t>(EffectKind::TimedAura), AuraColour(m_Palette, BonusGroups::KindOf(*character, kLookGroup)), 0,
               AuraSeconds(character->ExpiryTime, OrvanEngine::Time::get_fixedTime()), 1, 1);
    if (character->get_PrototypeNumber() == kGolemPrototype)
    {
        const OrvanEngine::Vector3 p = BodyPosition(*character);
        PlayAt(static_cast<int32_t>(EffectKind::GolemArrival), 0, nullptr, p.x, p.y, p.z);
    }
    if (character->IsEnemy && mover)
    {
        // The two bonuses are tested separately, so an enemy with both wears both effects. The
        // size 1.333 matches what IndicatorScale gives these kinds for an elite.
        if (character->GetTotalBonus(140) > 0)
            PlayOn(mover, static_cast<int32_t>(EffectKind::EliteBonusA), nullptr, 0, -1, 1.333f, 1);
        if (character->GetTotalBonus(141) > 0)
            PlayOn(mover, static_cast<int32_t>(EffectKind::EliteBonusB), nullptr, 0, -1, 1.333f, 1);
        const FloorState* floor = ServiceRegistry::get_Game() ? ServiceRegistry::get_Game()->get_CurrentFloor() : nullptr;
        // EnemyVariant2 is enough on an ordinary floor; with modeRun set on the floor, each enemy
        // that has a mover gets the effect.
        if (character->EnemyVariant2 || (floor && floor->modeRun))
            PlayOn(mover, static_cast<int32_t>(EffectKind::EliteReady), nullptr, 0, -1, 1, 1);
    }
    // Comes after the effects of the spawn itself and adds the marks for bonuses and buffs the
    // character already has as it enters.
    RefreshIndicators(character);
}

// Hands out a pointer into the palette, so the palette must live at least as long as the play
// call. Kinds 114 and 95 share a colour, and an unlisted kind gives null, which PlayOn takes as no
// tint.
const OrvanEngine::Color* EffectsManager::AuraColour(const EffectColorPalette& palette, int32_t groupKind)
{
    switch (groupKind)
    {
    case 114:
    case 95: return &palette.AuraA;
    case 109: return &palette.AuraB;
    case 117: return &palette.AuraC;
    default: return nullptr;
    }
}

float EffectsManager::AuraSeconds(float expiry, float now)
{
    // It ends a second before the character does; an expiry already past is no length.
    const float left = expiry - now - 1.0f;
    // An expiry of 30 at time 12 gives 17 s. An expiry of 12.5 at time 12 comes to -0.5 and is
    // raised to 0.01, because a value of 0 or less would be read as the effect's own length and
    // play far too long. An expiry of 0, or one that is not finite, gives -1.
    return std::isfinite(expiry) && expiry > 0 ? std::max(left, 0.01f) : -1.0f;
}

void EffectsManager::PlayCharacterBurst(Character* character)
{
    if (!character)
        return;
    const OrvanEngine::Vector3 p = character->GetPosition();
    PlayAt(static_cast<int32_t>(EffectKind::RestoreBurst), 0, nullptr, p.x, p.y, p.z);
    // The defeat stopped what followed the character, marks included, so a revived one needs them
    // judged and started again.
    RefreshIndicators(character);
}

// The two item stacks are not looked at. The marks depend on bonus totals, which are read from the
// character itself, so it does not matter which item came or went.
void EffectsManager::RefreshIndicatorsOf(Character* character, ItemStack*, ItemStack*) { RefreshIndicators(character); }

// Type 3 gives 38. A type without a row gives 0, and the caller then plays nothing.
int32_t EffectsManager::ProjectileLaunchKind(int32_t type)
{
    for (const ProjectileRow& row : kProjectiles)
        if (row.type == type)
            return row.launch;
    return 0;
}

// Type 3 gives 39. Type 15 is listed with 0, the same answer a type without a row gets, so its hit
// plays nothing either way.
int32_t EffectsManager::ProjectileEndKind(int32_t type)
{
    for (const ProjectileRow& row : kProjectiles)
        if (row.type == type)
            return row.end;
    return 0;
}

void EffectsManager::PlayProjectileTrail(Projectile* projectile)
{
    if (!projectile)
        return;
    const ProjectileSettings& settings = projectile->get_Settings();
    const int32_t kind = ProjectileLaunchKind(settings.kind);
    const Character* owner = projectile->get_Shooter();
    // Type 3 shot by a companion flies without a launch effect. Its hit still plays kind 39, since
    // PlayProjectileImpact does not ask who shot. A projectile without a shooter keeps its effect.
    if (kind == 0 || (settings.kind == 3 && owner && owner->IsCompanion))
        return;
    // A positive extraB is used directly as the size, so 2 doubles the effect; 0 or less means the
    // normal size.
    const float scale = settings.extraB > 0 ? static_cast<float>(settings.extraB) : 1.0f;
    PlayOn(projectile->get_transform(), kind, nullptr, 0, -1, scale, 1);
}

void EffectsManager::PlayProjectileImpact(Projectile* projectile, AnyObject)
{
    if (!projectile)
        return;
    const ProjectileSettings& settings = projectile->get_Settings();
    const int32_t kind = ProjectileEndKind(settings.kind);
    if (kind == 0)
        return;
    const float scale = settings.extraB > 0 ? static_cast<float>(settings.extraB) : 1.0f;
    // The effect is played at the point and not on the projectile, so it does not depend on the
    // projectile's transform lasting beyond the hit.
    const OrvanEngine::Vector3 p = projectile->get_transform()->get_position();
    PlayAt(kind, 0, nullptr, p.x, p.y, p.z, -1, scale);
}

float EffectsManager::BodyHeight(const Character& character) { return FloatingHealthBar::IsElite(character) ? 3.0f : 1.5f; }

float EffectsManager::CharacterEffectScale(const Character& character)
{
    if (!FloatingHealthBar::IsElite(character))
        return 1.0f;
    // Worked sizes for elites: prototype 5 gives 1.5, or 1.5 x 1.05 = 1.575 with EnemyVariant1;
    // other prototypes give 1.75, or 1.8375 with it.
    const float scale = character.get_PrototypeNumber() == 5 ? 1.5f : 1.75f;
    return character.EnemyVariant1 ? scale * 1.05f : scale;
}

// Asked when an indicator is started. One that is already running keeps the size it began with.
float EffectsManager::IndicatorScale(int32_t kind, const Character& character)
{
    if (!FloatingHealthBar::IsElite(character))
        return 1.0f;
    if (kind == static_cast<int32_t>(EffectKind::StatusBoost) || kind == static_cast<int32_t>(EffectKind::StatusBuff))
        return 1.75f;
    if (kind == static_cast<int32_t>(EffectKind::EliteBonusA) || kind == static_cast<int32_t>(EffectKind::EliteBonusB))
        return 1.333f;
    return 1.0f;
}

// Brings one mark to the wanted state and may be called as often as one likes: a mark that is
// already as asked is left alone. A fading mark doesn't count as shown, so switching it on again
// during its fade starts a new instance.
void EffectsManager::SetIndicator(Character* character, int32_t kind, bool show)
{
    if (!character)
        return;
    const OrvanEngine::Ref<ParticleEffect> found = FindLiveOn(character, kind);
    if (!show)
    {
        StopEffect(found);
        return;
    }
    if (found)
        return;
    if (const OrvanEngine::Ref<OrvanEngine::Transform> mover = MoverTransform(*character))
        PlayOn(mover, kind, nullptr, 0, -1, IndicatorScale(kind, *character), 1);
}

void EffectsManager::RefreshIndicators(Character* character)
{
    // Marks are for heroes and elites. Ordinary enemies, and characters without a prototype to
    // read bonuses from, are turned away here, so callers need not sort them out first.
    if (!character || !character->Prototype || (!character->IsHero && !FloatingHealthBar::IsElite(*character)))
        return;
    SetIndicator(character, static_cast<int32_t>(EffectKind::StatusBoost), character->GetTotalBonus(38) > 0 || character->GetTotalBonus(147) > 0);
    // Starts as false and takes the answer of the last kind asked; the assignment inside the
    // condition below is deliberate, and the loop ends at the first kind found. Without a buff
    // service it stays false, which takes the mark off.
    bool buffed = false;
    if (const BuffService* buffs = dynamic_cast<const BuffService*>(ServiceRegistry::get_BuffService()))
        for (const int32_t k : {37, 39, 138, 40, 41, 132, 149})
            if ((buffed = buffs->HasEffect(character, k)))
                break;
    SetIndicator(character, static_cast<int32_t>(EffectKind::StatusBuff), buffed);
    // A follower on the player's side marks its bonus of group 14, one mark at most.
    if (!IsAllyForEffects(*character) || character->get_Kind() != CharacterKind::Follower)
        return;
    // One value is compared in the three calls below, so at most one of them shows its mark and
    // the others switch theirs off. That is how a changed bonus trades the old mark for the new
    // one.
    const int32_t g = BonusGroups::KindOf(*character, kLookGroup);
    SetIndicator(character, static_cast<int32_t>(EffectKind::FollowerMarkA), g == 117);
    SetIndicator(character, static_cast<int32_t>(EffectKind::FollowerMarkC), g == 109);
    SetIndicator(character, static_cast<int32_t>(EffectKind::FollowerMarkB), g == 114);
}

namespace
{
std::string SecondsText(double seconds)
{
    char text[48];
    std::snprintf(text, sizeof(text), "%.3f", seconds);
    return text;
}

// The buff's end stops its effect; the effect's own time only backs that up, a little
// longer so the two never race (the tracker counts the frame the effect began in).
constexpr float kBuffEffectSlack = 0.25f;
// A buff with 5 s left gives its effect 5.25 s. With 0 or less the result is -1, the effect's own
// length.
float BuffEffectTime(float seconds) { return seconds > 0 ? seconds + kBuffEffectSlack : -1.0f; }

std::string BuffMoment()
{
    return "at frame " + std::to_string(OrvanEngine::Time::get_frameCount()) + ", time " + SecondsText(OrvanEngine::Time::get_time());
}
} // namespace

OrvanEngine::Vector3 CharacterEffectTarget::GetEffectPosition() const { return m_Character.GetPosition(); }

// The model root, in contrast to the mover transform most handlers here use; Follows knows both.
// Null without scene views or a view for the character, and SpawnAttached then spawns nothing.
OrvanEngine::Ref<OrvanEngine::Transform> CharacterEffectTarget::GetEffectAnchor() const
{
    const SceneViewManager* views = SceneViewManager::Current();
    const OrvanEngine::Ref<CharacterView> view = views ? views->GetCharacterView(&m_Character) : OrvanEngine::Ref<CharacterView>();
    return view ? view->get_ModelRoot() : OrvanEngine::Ref<OrvanEngine::Transform>();
}

bool EffectsManager::PlayEffect(const EffectPlayTarget& target, int32_t id, float duration)
{
    // Looked up before playing so that the log can tell an id missing from the table from an entry
    // that was refused.
    const EffectTable::Row* row = m_EffectTable.Find(id);
    // The table answers with a bool, while the instance comes back through this member. It is
    // cleared first, so that an instance from an earlier call can't pass for this one's.
    m_LastSpawned = nullptr;
    if (!m_EffectTable.Play(target, id, duration))
    {
        Log(std::string(kLogPrefix) + "effect " + std::to_string(id) + (row ? " is not played for its target or duration" : " has no entry in the effect table"));
        return false;
    }
    const OrvanEngine::Ref<ParticleEffect> played = m_LastSpawned;
    m_LastSpawned = nullptr;
    // From here on row is used without a test, because a successful play means that the id has an
    // entry.
    if (!played)
    {
        // The entry was taken, but no pool had an instance of its kind (or it has no anchor).
        Log(std::string(kLogPrefix) + "effect " + std::to_string(id) + " of kind " + EffectKinds::NameOf(row->kind) + " has no instance to play");
        return false;
    }
    // Kept so that OnEffectReleased can say under which id the instance was played. Effects
    // started directly with PlayAt or PlayOn have no such entry.
    m_PlayedById.push_back(PlayedById{played, id});
    const OrvanEngine::Vector3 at = target.GetEffectPosition();
    Log(std::string(kLogPrefix) + "effect " + std::to_string(id) + " plays " + EffectKinds::NameOf(row->kind) + (row->attach ? " on" : " at") + " its target at " +
        SecondsText(at.x) + ", " + SecondsText(at.z) + " as " + played->get_gameObject()->get_name()->ToUTF8() + ", " + BuffMoment());
    return true;
}

void EffectsManager::OnEffectReleased(const OrvanEngine::Ref<ParticleEffect>& effect)
{
    // Each release the tracker reports comes through here, also for effects not played by id;
    // those match no entry and write no line.
    for (size_t i = 0; i < m_PlayedById.size(); ++i)
        if (m_PlayedById[i].instance == effect)
        {
            Log(std::string(kLogPrefix) + "effect " + std::to_string(m_PlayedById[i].id) + " ends as " + effect->get_gameObject()->get_name()->ToUTF8() +
                (effect->get_IsStopping() ? ", stopped" : ", played out") + ", " + BuffMoment());
            // Erasing shifts the later entries down, so the loop is left at once instead of going
            // on with an index that no longer fits.
            m_PlayedById.erase(m_PlayedById.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
    // Instances destroyed under the tracker are never given back: forget them too.
    std::erase_if(m_PlayedById, [](const PlayedById& p) { return !static_cast<bool>(p.instance); });
}

void EffectsManager::SpawnAt(int32_t kind, int32_t option, OrvanEngine::Vector3 position, float duration, float scale)
{
    // m_SpawnScale is 1 except while PlayBuffEffect is at work, so effects played through the
    // table at other times keep the size from their row.
    m_LastSpawned = PlayAt(kind, option, nullptr, position.x, position.y, position.z, duration, scale * m_SpawnScale);
}

void EffectsManager::SpawnAttached(const OrvanEngine::Ref<OrvanEngine::Transform>& anchor, int32_t kind, bool attachFlag, float duration, float scale,
                                   float factor)
{
    // Without an anchor the member is set to null, which PlayEffect then reports as having no
    // instance to play. The attach flag travels as PlayOn's option.
    m_LastSpawned = anchor ? PlayOn(anchor, kind, nullptr, attachFlag ? 1 : 0, duration, scale * m_SpawnScale, factor * m_SpawnFactor)
                           : OrvanEngine::Ref<ParticleEffect>();
}

// Goes from the buff to its effect id and from there to the table row's kind. A gap in either step
// gives 0, and FindLiveOn finds nothing for 0.
int32_t EffectsManager::BuffEffectKind(const Buff& buff) const
{
    const int32_t id = m_BuffVisuals.GetEffectId(buff);
    const EffectTable::Row* row = id != 0 ? m_EffectTable.Find(id) : nullptr;
    return row ? row->kind : 0;
}

bool EffectsManager::PlayBuffEffect(Character& character, const BuffVisuals::Match& match, float seconds)
{
    const SceneViewManager* views = SceneViewManager::Current();
    // Buff effects need the character's view, so without one the attempt ends here and the table
    // is not asked.
    if (!views || !views->GetCharacterView(&character))
        return false;
    // The table plays the effect; an elite's is drawn larger, its particles too where the row asks.
    const bool elite = FloatingHealthBar::IsElite(character);
    // The sizes travel in members because the table stands between this method and the spawn
    // callbacks that multiply by them. An elite of prototype 5 without EnemyVariant1 gets 2.25
    // here, and a factor of 1.5 below if the match is sized.
    m_SpawnScale = elite ? 2.25f : 1.0f;
    m_SpawnFactor = elite && match.sized ? CharacterEffectScale(character) : 1.0f;
    const bool played = PlayEffect(CharacterEffectTarget(character), match.effect, BuffEffectTime(seconds));
    // Must be put back whether or not something played, or the next effect from the table would
    // come out at this character's size.
    m_SpawnScale = m_SpawnFactor = 1.0f;
    return played;
}

void EffectsManager::ShowBuffEffect(Character* character, Buff* buff)
{
    if (!character || !buff)
        return;
    const BuffVisuals::Match match = m_BuffVisuals.Find(*buff);
    if (match.effect != 0)
    {
        const int32_t kind = BuffEffectKind(*buff);
        // A live effect of this kind is stopped and a new one started, so a buff added on top
        // shows visibly. ExtendBuffEffect, in contrast, lets the running one go on.
        StopEffect(FindLiveOn(character, kind));
        // The buff's own time: a resumed boost has less left than its whole length.
        const float seconds = buff->GetRemaining();
        if (PlayBuffEffect(*character, match, seconds))
            Log(std::string(kLogPrefix) + EffectKinds::NameOf(kind) + " on " + character->Name + " for its buff of " + SecondsText(seconds) + " s, " + BuffMoment());
    }
    RefreshIndicators(character);
    // The caster's own marks may depend on the buff too. If it cast on itself, the call above has
    // already done the work.
    if (buff->Caster && buff->Caster != character)
        RefreshIndicators(buff->Caster);
}

void EffectsManager::StopBuffEffect(Character* character, Buff* buff)
{
    if (!character || !buff)
        return;
    const int32_t kind = BuffEffectKind(*buff);
    const OrvanEngine::Ref<ParticleEffect> effect = FindLiveOn(character, kind);
    if (!effect)
        return;
    // Stacks of one status share its effect: it stays while another of them lasts.
    float longest = 0;
    // The ending buff can still be in the list at this point, so it is skipped by pointer, and
    // others already marked as removed are skipped as well. What counts is the effect kind, so a
    // different buff that maps to the same effect also keeps it alive.
    if (const BuffService* buffs = dynamic_cast<const BuffService*>(ServiceRegistry::get_BuffService()))
        if (const std::vector<BuffRef>* list = buffs->GetBuffList(character))
            for (const BuffRef& other : *list)
                if (other && other.get() != buff && !other->Removed && BuffEffectKind(*other) == kind)
                    longest = std::max(longest, other->GetRemaining());
    if (longest > 0)
    {
        // The effect now belongs to the buff that lasts longest. With 3 s and 7 s left on two
        // others it is set to 7.25 s.
        effect->set_RemainingTime(BuffEffectTime(longest));
        return;
    }
    StopEffect(effect);
    Log(std::string(kLogPrefix) + EffectKinds::NameOf(kind) + " on " + character->Name + " stopped as its buff ends with " + SecondsText(buff->GetRemaining()) +
        " s left, " + BuffMoment());
}

void EffectsManager::RefreshBuffIndicators(Character* character, Buff* buff)
{
    // Works with a null buff as well, in which case just the character is refreshed. A null
    // character is turned away by RefreshIndicators itself.
    RefreshIndicators(character);
    if (buff && buff->Caster && buff->Caster != character)
        RefreshIndicators(buff->Caster);
}

void EffectsManager::ExtendBuffEffect(Character* character, Buff* buff)
{
    if (!character || !buff)
        return;
    const BuffVisuals::Match match = m_BuffVisuals.Find(*buff);
    const int32_t kind = BuffEffectKind(*buff);
    if (match.effect == 0)
        return;
    const float seconds = buff->GetRemaining();
    // A running effect just gets a new time and goes on without a visible restart. If it has ended
    // or is fading, it is played again below.
    if (const OrvanEngine::Ref<ParticleEffect> effect = FindLiveOn(character, kind))
    {
        effect->set_RemainingTime(BuffEffectTime(seconds));
        return;
    }
    if (PlayBuffEffect(*character, match, seconds))
        Log(std::string(kLogPrefix) + EffectKinds::NameOf(kind) + " on " + character->Name + " for its renewed buff of " + SecondsText(seconds) + " s, " +
            BuffMoment());
}

void EffectsManager::PlayScreenPointEffect(OrvanEngine::Vector2 point)
{
    const OrvanEngine::Ref<MenuManager>& menus = Ui::ServiceRegistry::get_MenuManager();
    const OrvanEngine::Ref<OrvanEngine::Camera> camera = menus ? menus->get_UiCamera() : OrvanEngine::Ref<OrvanEngine::Camera>();
    if (!camera || !std::isfinite(point.x) || !std::isfinite(point.y))
        return;
    // On the plane the flying icons cross, in front of the menu camera: at its own depth 0
    // a perspective camera would put the burst at its eye, where nothing is drawn.
    const OrvanEngine::Vector3 p = camera->ScreenToWorldPoint(OrvanEngine::Vector3(point.x, point.y, kScreenPointDepth));
    // The camera's position, rotation and field of view go into the log with both points, so the
    // conversion from screen to world can be followed from the log alone.
    if (PlayAt(static_cast<int32_t>(EffectKind::ScreenBurst), 0, nullptr, p.x, p.y, p.z))
    {
        const OrvanEngine::Ref<OrvanEngine::Transform> eye = camera->get_transform();
        const OrvanEngine::Quaternion q = eye->get_rotation();
        char pose[160];
        std::snprintf(pose, sizeof(pose), "(%.6f, %.6f, %.6f, %.6f), field of view %.4f", static_cast<double>(q.x), static_cast<double>(q.y), static_cast<double>(q.z),
                      static_cast<double>(q.w), static_cast<double>(camera->get_fieldOfView()));
        Log(std::string(kLogPrefix) + "ScreenBurst at screen point (" + SecondsText(point.x) + ", " + SecondsText(point.y) + "), world " + VectorText(p) +
            ", menu camera at " + VectorText(eye->get_position()) + " turned " + pose + ", " + BuffMoment());
    }
}

// Holds until a floor entry that loads its effects puts the kind from its own preset in place.
// Passing 0 stops the ambient effect.
void EffectsManager::SetAmbientEffect(int32_t kind)
{
    m_AmbientKind = kind;
    RefreshAmbientEffect();
}

OrvanEngine::Ref<OrvanEngine::Transform> EffectsManager::AmbientAnchor() const
{
    const SceneViewManager* views = SceneViewManager::Current();
    const OrvanEngine::Ref<SceneCamera> camera = views ? views->get_SceneCamera() : OrvanEngine::Ref<SceneCamera>();
    return camera ? camera->effectAnchor : OrvanEngine::Ref<OrvanEngine::Transform>();
}

OrvanEngine::Ref<ParticleEffect> EffectsManager::get_Ambient() const
{
    // Looked up, not kept: once retired the instance is the pool's to hand out again.
    const OrvanEngine::Ref<OrvanEngine::Transform> anchor = AmbientAnchor();
    if (m_AmbientPlaying == 0 || !anchor || !m_Tracker)
        return nullptr;
    // Fading instances are skipped because the old effect may still be on the same anchor, with
    // the same kind, while its replacement plays. Taking the old one would leave the new one
    // running at the next stop.
    for (const OrvanEngine::Ref<ParticleEffect>& effect : m_Tracker->GetInstances())
        if (effect && effect->get_Kind() == m_AmbientPlaying && effect->get_Target() == anchor && !effect->IsFading())
            return effect;
    return nullptr;
}

void EffectsManager::RefreshAmbientEffect()
{
    // Stops the running effect first, also when nothing takes its place because the kind is 0 or
    // the scene camera has no anchor.
    StopAmbientEffect();
    const OrvanEngine::Ref<OrvanEngine::Transform> anchor = AmbientAnchor();
    if (m_AmbientKind == 0 || !anchor)
        return;
    // The anchor is placed before the play, so the effect starts at its final place in the view.
    PlaceAmbientAnchor(anchor);
    if (PlayOn(anchor, m_AmbientKind, nullptr, 0, -1, 1, 1))
    {
        // Set just after a successful play. m_AmbientKind holds what is wanted, m_AmbientPlaying
        // what was really started, and get_Ambient searches for the latter.
        m_AmbientPlaying = m_AmbientKind;
        Log(std::string(kLogPrefix) + "ambient " + EffectKinds::NameOf(m_AmbientKind) + " on the scene camera, " + BuffMoment());
    }
}

void EffectsManager::PlaceAmbientAnchor(const OrvanEngine::Ref<OrvanEngine::Transform>& anchor)
{
    const SceneViewManager* views = SceneViewManager::Current();
    const OrvanEngine::Ref<SceneCamera> camera = views ? views->get_SceneCamera() : OrvanEngine::Ref<SceneCamera>();
    if (!camera || !camera->ambientPoint)
        return;
    // Under the camera the anchor keeps this place in the view as the camera moves.
    const OrvanEngine::Vector3 p = camera->ambientPoint->GetPosition();
    // A position that is not finite would throw the anchor, and the effect on it, out of the
    // scene; the anchor stays where it was instead.
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
        return;
    anchor->set_position(p);
    const OrvanEngine::Ref<OrvanEngine::Transform> eye = camera->get_Rig();
    const OrvanEngine::Quaternion q = eye ? eye->get_rotation() : OrvanEngine::Quaternion::get_identity();
    char pose[120];
    std::snprintf(pose, sizeof(pose), "(%.6f, %.6f, %.6f, %.6f)", static_cast<double>(q.x), static_cast<double>(q.y), static_cast<double>(q.z), static_cast<double>(q.w));
    Log(std::string(kLogPrefix) + "the ambient point " + VectorText(p) + " from " + OrvanEngine::ToUTF8(camera->ambientPoint->get_gameObject()->get_name()) +
        ", the camera at " + (eye ? VectorText(eye->get_position()) : std::string("none")) + " turned " + pose);
}

void EffectsManager::StopAmbientEffect()
{
    // The tracker gives it back once its fade is over.
    StopEffect(get_Ambient());
    // Reset after the lookup above, since get_Ambient searches by this value and would find
    // nothing to stop if it were already 0.
    m_AmbientPlaying = 0;
}

void EffectsManager::LogEffects() const
{
    // Printed before the tracker is tested, so the popup counts are logged even when there is no
    // tracker.
    if (m_PopupsPlayed > 0)
        Log(std::string(SceneViewManager::kLogPrefix) + "popups played " + std::to_string(m_PopupsPlayed) + ", given back " + std::to_string(m_PopupsReleased) +
            (m_Popups ? "" : ", no pool"));
    if (!m_Tracker)
        return;
    const SceneViewManager* views = SceneViewManager::Current();
    for (const OrvanEngine::Ref<ParticleEffect>& effect : m_Tracker->GetInstances())
    {
        if (!effect)
            continue;
        std::string on;
        if (const OrvanEngine::Ref<OrvanEngine::Transform>& target = effect->get_Target())
        {
            // Starts as the name of the followed object and is replaced by the character's name if
            // a view's model root or mover matches, the same two transforms that Follows accepts.
            on = " on " + target->get_gameObject()->get_name()->ToUTF8();
            if (views)
                for (int32_t i = 0; i < views->get_ViewCount(); ++i)
                    if (const OrvanEngine::Ref<CharacterView> view = views->GetViewAt(i))
                        if (view->get_Character() && (target == view->get_ModelRoot() || target == MoverTransform(*view->get_Character())))
                            on = " on " + view->get_CharacterName();
        }
        Log(std::string(SceneViewManager::kLogPrefix) + "effect " + EffectKinds::NameOf(effect->get_Kind()) + " (kind " + std::to_string(effect->get_Kind()) + ") as " +
            effect->get_gameObject()->get_name()->ToUTF8() + " at " +
            VectorText(effect->get_transform()->get_position()) + on + (effect->IsFading() ? " fading" : ""));
    }
}

// A fixed choice from moment, ability kind, caster and target count to a kind, a place and a size,
// with no side effects. An empty result has kind 0, which PlayMoment takes as nothing to play. At
// moment 29, ability 10 with three targets gives VolleyBurst at the character, and with none it
// gives nothing.
EffectsManager::MomentEffect EffectsManager::MomentEffectOf(int32_t moment, int32_t abilityKind, bool companion, int32_t count)
{
    using K = EffectKind;
    const auto make = [](K kind, Place place, float scale = 1) { return MomentEffect{static_cast<int32_t>(kind), place, scale}; };
    if (moment == 28)
        switch (abilityKind)
        {
        case 1:
            // A companion shows nothing for ability 1 at this moment; its look for that ability,
            // CompanionBurst, comes at moment 29.
            return companion ? MomentEffect{} : make(K::SkillBurst, Place::At);
        // Group 2's bonus kinds choose among the spin's looks; none configured: the plain one.
        case 2:
            return make(K::SpinAura, Place::On, companion ? 0.75f : 1.0f);
        case 4:
            return make(K::TargetMark, Place::OnTarget);
        case 11:
            return make(companion ? K::CompanionSpark : K::SkillSpark, Place::At);
        case 13:
            return make(K::FrontMark, Place::Front);
        case 14:
            return make(K::SkillFlash, Place::At);
        case 20:
            return make(K::SkillFlare, Place::At);
        case 34:
            return make(K::SkillAura, Place::On);
        default:
            return {};
        }
    if (moment == 29)
        switch (abilityKind)
        {
        case 1:
            return make(companion ? K::CompanionBurst : K::ActionBurst, Place::At);
        case 10:
            return count > 0 ? make(K::VolleyBurst, Place::At) : MomentEffect{};
        case 26:
            return make(K::BodyBlast, Place::BodyFront);
        case 28:
            // The look of a companion's ability 1 at four times the size, whoever uses the
            // ability.
            return make(K::CompanionBurst, Place::At, 4.0f);
        default:
            return {};
        }
    if (moment == 30)
        switch (abilityKind)
        {
        case 13:
            return make(K::FrontBlast, Place::Front);
        case 7:
            return count >= 1 ? make(K::FrontSweep, Place::Front) : MomentEffect{};
        case 6:
            return make(K::GroundMark, Place::At);
        default:
            return {};
        }
    return {};
}

// This handler and the two after it differ in the moment number alone; PlayMoment does the rest.
void EffectsManager::PlayKindEffect(Character* character, SkillKind kind, AnyObject record) { PlayMoment(28, character, kind, record); }
void EffectsManager::PlayActionKindEffect(Character* character, SkillKind kind, AnyObject record) { PlayMoment(29, character, kind, record); }
void EffectsManager::PlayFrontKindEffect(Character* character, SkillKind kind, AnyObject record) { PlayMoment(30, character, kind, record); }

void EffectsManager::PlayMoment(int32_t moment, Character* character, SkillKind kind, AnyObject record)
{
    if (!character)
        return;
    // The record can be of another type or null, and the cast then gives null. The target count is
    // taken as 0 in that case, and an effect meant for the target is not played.
    const AbilityUseContext* use = dynamic_cast<const AbilityUseContext*>(record);
    const MomentEffect e = MomentEffectOf(moment, static_cast<int32_t>(kind), character->IsCompanion, use ? use->TargetCount : 0);
    if (e.kind == 0)
        return;
    const OrvanEngine::Ref<OrvanEngine::Transform> mover = MoverTransform(*character);
    // Without a mover there is no facing to read, so +z stands in, and the effects placed in front
    // still get a definite point.
    const OrvanEngine::Vector3 forward = mover ? mover->get_forward() : OrvanEngine::Vector3(0, 0, 1);
    OrvanEngine::Vector3 p = character->GetPosition();
    OrvanEngine::Ref<ParticleEffect> played;
    switch (e.place)
    {
    case Place::On:
        if (mover)
            played = PlayOn(mover, e.kind, nullptr, 0, -1, e.scale, 1);
        break;
    case Place::OnTarget:
        if (use && use->Target)
            if (const OrvanEngine::Ref<OrvanEngine::Transform> target = MoverTransform(*use->Target))
            {
                // Moved to the target so that the log line below names the place where the effect
                // really plays.
                p = use->Target->GetPosition();
                played = PlayOn(target, e.kind, nullptr, 0, -1, e.scale, 1);
            }
        break;
    case Place::Front:
        // In front at the height of the feet. For BodyFront the point is raised to body height and
        // lies 2 ahead: a character of normal height at the origin facing +z gets (0, 1.5, 2).
        p = p + forward * kFront;
        played = PlayAt(e.kind, 0, nullptr, p.x, p.y, p.z, -1, e.scale);
        break;
    case Place::BodyFront:
        p = BodyPosition(*character) + forward * 2.0f;
        played = PlayAt(e.kind, 0, nullptr, p.x, p.y, p.z, -1, e.scale);
        break;
    case Place::At:
        played = PlayAt(e.kind, 0, nullptr, p.x, p.y, p.z, -1, e.scale);
        break;
    }
    if (played)
        Log(std::string(kLogPrefix) + "ability " + std::to_string(static_cast<int32_t>(kind)) + " moment " + std::to_string(moment) + " of " + character->Name + " plays " +
            EffectKinds::NameOf(e.kind) + " at " + VectorText(p) + ", " + BuffMoment());
}

void EffectsManager::ToggleFlagEffect(Character* character)
{
    if (!character)
        return;
    const int32_t kind = static_cast<int32_t>(EffectKind::HeldMarker);
    // One event reports both the start and the end of being held, so the character's present state
    // decides. The marker has no end time set by this handler and is therefore stopped here when
    // the hold is over.
    if (!character->IsHeld)
    {
        StopEffect(FindLiveOn(character, kind));
        return;
    }
    if (const OrvanEngine::Ref<OrvanEngine::Transform> mover = MoverTransform(*character))
        if (PlayOn(mover, kind, nullptr, 0, -1, 1, 1))
            Log(std::string(kLogPrefix) + "held " + character->Name + " shows " + EffectKinds::NameOf(kind) + ", " + BuffMoment());
}

void EffectsManager::ToggleConditionEffect(Character* character)
{
    if (!character)
        return;
    const int32_t kind = static_cast<int32_t>(EffectKind::HaltMarker);
    // Without a buff service the character counts as not halted, so a marker that is still live is
    // taken off.
    const bool halted = ServiceRegistry::get_BuffService() && StatusWatcher::IsAffectedNow(*character);
    const OrvanEngine::Ref<ParticleEffect> live = FindLiveOn(character, kind);
    if (!halted)
    {
        if (live)
        {
            StopEffect(live);
            Log(std::string(kLogPrefix) + "halt of " + character->Name + " ends, " + BuffMoment());
        }
        return;
    }
    // The halt's notice comes as it starts and as it ends; one marker while it lasts.
    if (live)
        return;
    if (const OrvanEngine::Ref<OrvanEngine::Transform> mover = MoverTransform(*character))
        if (PlayOn(mover, kind, nullptr, 0, -1, 1, 1))
            Log(std::string(kLogPrefix) + "halt of " + character->Name + " shows " + EffectKinds::NameOf(kind) + ", " + BuffMoment());
}

void EffectsManager::PlayActiveCharacterRunEffect(Player* player, int32_t)
{
    Character* active = player ? player->get_ActiveCharacter() : nullptr;
    // If the player is null then so is active, and the test ends before the player is used on its
    // right side.
    if (!active || !player->modeState.get_IsRunActive())
        return;
    const OrvanEngine::Vector3 p = active->GetPosition();
    PlayAt(static_cast<int32_t>(EffectKind::RunBurst), 0, nullptr, p.x, p.y, p.z);
}

void EffectsManager::PlayActionStartEffect(Character* character, SkillKind kind, float amount, AnyObject)
{
    // Hands the manager itself over, so that the action rows can be played through PlayActionRowOn
    // and PlayActionRowAt below and share the same tracker and log.
    if (character && character->Prototype)
        m_ActionEffects.Play(*this, *character, static_cast<int32_t>(kind), amount);
}

void EffectsManager::PlayActionRowOn(Character& character, int32_t kind, float duration)
{
    // Follows the character, so it is also stopped with the others at a defeat. Without a mover
    // nothing is played and nothing is logged.
    if (const OrvanEngine::Ref<OrvanEngine::Transform> mover = MoverTransform(character))
        if (PlayOn(mover, kind, nullptr, 0, duration, 1, 1))
            Log(std::string(kLogPrefix) + "action start of " + character.Name + " plays " + EffectKinds::NameOf(kind) + " on it for " +
                (duration > 0 ? SecondsText(duration) + " s" : std::string("its own length")) + ", " + BuffMoment());
}

void EffectsManager::PlayActionRowAt(Character& character, int32_t kind, float duration)
{
    // Fixed where the character stands at this moment: the effect stays behind if the character
    // walks on, and a defeat does not stop it.
    const OrvanEngine::Vector3 p = character.GetPosition();
    if (PlayAt(kind, 0, nullptr, p.x, p.y, p.z, duration))
        Log(std::string(kLogPrefix) + "action start of " + character.Name + " plays " + EffectKinds::NameOf(kind) + " at " + VectorText(p) + ", " + BuffMoment());
}

void EffectsManager::PlayAreaObjectEffect(AreaEffect* area)
{
    // Area effects of kind 4 get this glow; other kinds are passed over here.
    if (!area || area->get_Kind() != 4)
        return;
    const OrvanEngine::Ref<OrvanEngine::Transform> t = area->get_CachedTransform();
    // An area effect without a cached transform gets its glow at the world's origin.
    const OrvanEngine::Vector3 p = t ? t->get_position() : OrvanEngine::Vector3(0, 0, 0);
    const float duration = area->get_Properties().Duration;
    // The glow is timed to the area: a duration of 6 plays it for 6 s. A duration that is 0,
    // negative or not finite leaves the glow its own length.
    PlayAt(static_cast<int32_t>(EffectKind::AreaGlow), 0, nullptr, p.x, p.y, p.z, std::isfinite(duration) && duration > 0 ? duration : -1.0f, 1);
}

void RegisterEffectsManagerClasses(OrvanEngine::ScriptImageBuilder& img)
{
    // The effect, popup and indicator classes are registered along with the manager that works
    // with them, so one call brings in the whole group.
    RegisterParticleEffectClasses(img);
    RegisterScenePopupClasses(img);
    RegisterRewardIndicatorClasses(img);
    // The quoted method names are the callback names the engine looks for. They have to stay as
    // they are even if a C++ method is renamed.
    img.Class<EffectsManager>("Game", "EffectsManager")
        .Base<OrvanEngine::MonoBehaviour>()
        .Method("Awake", &EffectsManager::Awake)
        .Method("OnEnable", &EffectsManager::OnEnable)
        .Method("OnDisable", &EffectsManager::OnDisable)
        .Method("LateUpdate", &EffectsManager::LateUpdate)
        .Method("OnDestroy", &EffectsManager::OnDestroy);
}
} // namespace Game
