/*
 * Takes a character from the pool, fills it from a SpawningData record and places its body in the
 * world. Spawn does the work in a fixed order: prototype and stats, side and modifiers, health,
 * body, then the list the character belongs to. Two events frame it, one raised early on a
 * half-filled character and one when all is set. Physics goes through ICharacterBodies, whose
 * current implementation can be swapped, so Spawn itself never touches a character controller.
 */
#include "Game/Gameplay/Operations/CharacterSpawner.h"

#include "Game/Base/Errors.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Config/PerkCatalog.h"
#include "Game/Events/GameEvents.h"
#include "Game/Gameplay/Characters/CharacterLook.h"
#include "Game/Gameplay/Characters/CharacterMover.h"
#include "Game/Gameplay/Characters/CharacterPrototype.h"
#include "Game/Gameplay/Floors/FloorState.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Generic/ObjectPool.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Physics.h"
#include "ScriptApi/Time.h"
#include "ScriptApi/Transform.h"

namespace Game
{
namespace
{
class EngineCharacterBodies final : public ICharacterBodies
{
public:
    // Reuses the body's controller when it has one, so a body sized again keeps a single
    // controller. It ends enabled, even if it was disabled before.
    void SizeController(const OrvanEngine::Ref<OrvanEngine::GameObject>& body, float radius, float height) override
    {
        OrvanEngine::Ref<OrvanEngine::CharacterController> controller = Deref(body).GetComponent<OrvanEngine::CharacterController>();
        if (!controller)
            controller = body->AddComponent<OrvanEngine::CharacterController>();
        Deref(controller).set_radius(radius);
        controller->set_height(height);
        controller->set_enabled(true);
    }
    // The controller is added where the body is sized (SizeController); a body that wakes before keeps none yet.
    OrvanEngine::Ref<OrvanEngine::CharacterController> AddController(const OrvanEngine::Ref<OrvanEngine::GameObject>& body) override
    {
        return Deref(body).GetComponent<OrvanEngine::CharacterController>();
    }
};
} // namespace

// Fallback for implementations without controllers; EngineCharacterBodies overrides it.
OrvanEngine::Ref<OrvanEngine::CharacterController> ICharacterBodies::AddController(const OrvanEngine::Ref<OrvanEngine::GameObject>&) { return nullptr; }

// A body without a controller counts as disabled.
bool ICharacterBodies::IsControllerEnabled(const OrvanEngine::Ref<OrvanEngine::GameObject>& body)
{
    OrvanEngine::Ref<OrvanEngine::CharacterController> controller = Deref(body).GetComponent<OrvanEngine::CharacterController>();
    return controller && controller->get_enabled();
}

void ICharacterBodies::Move(const OrvanEngine::Ref<OrvanEngine::GameObject>& body, OrvanEngine::Vector3 step)
{
    // Needs a controller on the body, so SizeController has to come first.
    Deref(Deref(body).GetComponent<OrvanEngine::CharacterController>().Get()).Move(step);
}

std::shared_ptr<ICharacterBodies>& ICharacterBodies::Current()
{
    // Allocated once and not deleted, so it stays valid during static destruction. The returned
    // reference lets a caller install another implementation.
    static auto* bodies = new std::shared_ptr<ICharacterBodies>(std::make_shared<EngineCharacterBodies>());
    // Assigning null brings the engine implementation back at the next call.
    if (!*bodies)
        *bodies = std::make_shared<EngineCharacterBodies>();
    return *bodies;
}

OrvanEngine::Enumerator CharacterSpawner::Run()
{
    // Finishes at once without spawning; the work is in Spawn, which callers use directly.
    return []() -> OrvanEngine::Enumerator { co_return; }();
}

// Returned by reference, so a caller can also reset the numbering.
int32_t& CharacterSpawner::SpawnCount()
{
    static int32_t count = 0;
    return count;
}

SpawningData CharacterSpawner::CreateSpawningDataFor(Character& character)
{
    SpawningData data;
    // A plain pointer that the data does not own: the character must live until Spawn has copied
    // it.
    data.Template = &character;
    data.Level = character.Rank;
    data.Hero = 1;
    // Party makes Spawn put the copy in the model's list with its body inactive.
    data.Party = 1;
    return data;
}

CharacterRef CharacterSpawner::Spawn(const SpawningData& data)
{
    CharacterRef taken = Deref(ServiceRegistry::get_CharacterPool()).Get();
    Character& c = Deref(taken.get());
    // The template's progression, or the prototype's key.
    if (data.Template)
        c.CopyFrom(*data.Template);   // resolves the copied prototype
    else
    {
        c.PrototypeName = Deref(data.Prototype.get()).Id;
        c.ResolvePrototype();
    }
    // Stats of the record's own: the character gets a prototype of its own with them.
    if (data.FloatStats.Count() > 0 && c.Prototype)
    {
        // The prototype is copied because other characters may share it; writing the stats into
        // the original would change them too.
        auto own = std::make_shared<CharacterPrototype>(*c.Prototype);
        for (const auto& [stat, value] : data.FloatStats)
            own->StatValues.Set(EnumText(stat), static_cast<double>(value));
        own->Initialize();
        c.Prototype = std::move(own);
    }
    IGameEvents& events = Deref(ServiceRegistry::get_Events());
    // Handlers run before the level, owner, side, name and health below are assigned, so they must
    // not rely on those.
    events.RaiseCharacterCreated(&c);
    // Level, owner and flags.
    c.Rank = data.Level;
    GameModel& model = Deref(dynamic_cast<GameModel*>(ServiceRegistry::get_Game()));
    c.Owner = data.Hero ? model.get_Player() : nullptr;
    c.IsDead = false;
    c.IsHero = data.Hero != 0;
    ++Character::SideChanges();
    c.IsCompanion = data.Companion != 0 || data.SecondCompanion != 0;
    c.IsSummoned = data.SecondCompanion != 0;
    c.EnemyVariant1 = data.EnemyVariant1 != 0;
    c.EnemyVariant2 = data.EnemyVariant2 != 0;
    c.EnemyVariant3 = data.EnemyVariant3 != 0;
    // A variant flag alone is enough to make an enemy.
    c.IsEnemy = data.Enemy != 0 || c.EnemyVariant1 || c.EnemyVariant2 || c.EnemyVariant3;
    c.SpawnOption = data.Extra;
    c.OwnModifiers.Entries.insert(c.OwnModifiers.Entries.end(), data.OwnModifiers.Entries.begin(), data.OwnModifiers.Entries.end());
    c.FallbackModifiers.Entries.insert(c.FallbackModifiers.Entries.end(), data.FallbackModifiers.Entries.begin(), data.FallbackModifiers.Entries.end());
    if (Player* owner = data.AbilityOwner)
    {
        Character* active = owner->get_ActiveCharacter();
        // Walks a copy of the list, so changes to the owner's sockets cannot disturb the loop.
        for (const SocketEntryRef& socket : std::vector<SocketEntryRef>(owner->runestones.sockets))
        {
            const std::string key = Deref(socket.get()).id ? *socket->id : std::string();
            const int32_t ability = static_cast<int32_t>(RunestoneCatalog::GetEntryValue(key));
            const RunestoneDefinition* definition = RunestoneCatalog::FindEntry(key);
            // The active character is only dereferenced for a non-zero ability, so this order of
            // tests matters for an owner without one.
            if (ability != 0 && Deref(active).HasAbilityId(ability) && definition && definition->Perk)
                c.GrantedModifiers.Entries.push_back(*definition->Perk);
        }
    }
    // The id text counts every spawn of the run.
    const int32_t number = SpawnCount()++;
    c.Name = std::string(data.Hero ? kHeroIdPattern : kOtherIdPattern) + " " + std::to_string(number);
    // Comes after rank, stats and modifiers are in place. A factor of 0.5 on a maximum of 200
    // leaves 100; zero or less keeps full health, and a factor above 1 is not clamped here.
    c.Health = c.GetMaxHealth(true);
    if (data.HealthFactor > 0)
        c.Health *= data.HealthFactor;
    // The body.
    OrvanEngine::Ref<CharacterMover> mover = c.Mover;
    OrvanEngine::Ref<OrvanEngine::GameObject> body = Deref(mover).get_gameObject();
    body->set_name(kObjectNamePrefix + c.Name);
    Deref(ICharacterBodies::Current().get()).SizeController(body, c.get_Radius() * (c.IsEnemy ? kEnemyRadiusFactor : 1.0f), kControllerHeight);
    c.ApplyLayer();
    CharacterLook::Dress(c);
    OrvanEngine::Ref<OrvanEngine::Transform> t = body->get_transform();
    t->set_position(OrvanEngine::Vector3(data.PositionX, data.PositionY, data.PositionZ));
    t->set_rotation(OrvanEngine::Quaternion(data.RotationX, data.RotationY, data.RotationZ, data.RotationW));
    // Companion is tested first, so a character that is both hero and companion gets the
    // companion's tag and, below, its hit mask.
    body->set_tag(c.IsCompanion ? kCompanionTag : c.IsHero ? kHeroTag : kOtherTag);
    c.HitMask = c.IsCompanion ? kCompanionHitMask : c.IsHero ? kHeroHitMask : kOtherHitMask;
    // The party waits inactive; everyone else joins the fight at once.
    c.InParty = data.Party != 0;
    if (c.InParty)
    {
        model.characters.push_back(taken);
        body->SetActive(false);
    }
    else
    {
        Deref(Deref(model.get_CurrentFloor()).battlefield.get()).characters.push_back(taken);
        // Activated only after size, layer, position and tag are set, so the body does not wake
        // half prepared.
        body->SetActive(true);
    }
    // An absolute fixed time: a lifetime of 5 at time 40 gives 45. Without a positive lifetime it
    // is 0.
    c.ExpiryTime = data.Lifetime > 0 ? OrvanEngine::Time::get_fixedTime() + data.Lifetime : 0.0f;
    c.ExtraReference = data.ExtraReference;
    c.AttackCooldown = 0;
    c.StateValue = 1;
    events.RaiseCharacterSpawned(&c);
    return taken;
}
} // namespace Game
