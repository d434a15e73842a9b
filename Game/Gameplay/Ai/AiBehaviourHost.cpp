/*
 * Gives characters their AI behaviours and drives them, while AiService sets up the host and the
 * actions that behaviours strike with. Spawn, despawn and floor events create and remove
 * behaviours; Update then counts down each one's timer, lets it think when the timer runs out and
 * lets it act if the floor's phase and the character's state allow. The host keeps two views of
 * the same set, a list for the walk order and a map that owns the behaviours, and both must change
 * together. Behaviours may disappear in the middle of an update, so removal and the walk are built
 * around that.
 */
#include "Game/Gameplay/Ai/AiBehaviourHost.h"

#include <algorithm>

#include "Game/Base/Errors.h"
#include "Game/Base/GameRandom.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Events/GameEvents.h"
#include "Game/Events/GameplaySeams.h"
#include "Game/Generic/GameObjectUtil.h"
#include "Game/Generic/ResourceUtil.h"
#include "Game/Gameplay/Ai/AiSpecialFighters.h"
#include "Game/Gameplay/Ai/AiWorld.h"
#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/Characters/CharacterMover.h"
#include "Game/Gameplay/Characters/CharacterNodeTagger.h"
#include "Game/Gameplay/Characters/PathFollower.h"
#include "Game/Gameplay/Combat/AttackOps.h"
#include "Game/Gameplay/Combat/CombatOps.h"
#include "Game/Gameplay/Floors/Battlefield.h"
#include "Game/Gameplay/Floors/FloorState.h"
#include "Game/Gameplay/Floors/WalkableGraph.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Operations/CharacterOps.h"
#include "Game/Gameplay/Services/CoroutineService.h"
#include "ScriptApi/System.h"
#include "ScriptApi/Time.h"

namespace Game
{
namespace
{
// A weak reference: being current does not keep the host alive, and Lock gives null once it is
// gone.
OrvanEngine::WeakRef<AiBehaviourHost>& AiCurrentHost()
{
    static OrvanEngine::WeakRef<AiBehaviourHost> host;
    return host;
}
// Needed for the characters list, which is reached through the concrete model. Use it where a
// model must exist; Update asks the registry itself because having none is normal there.
GameModel& AiModel() { return Deref(dynamic_cast<GameModel*>(ServiceRegistry::get_Game())); }
} // namespace

void AiBehaviourHost::LoadConfig()
{
    // Without the asset the distance keeps its built-in value.
    if (ResourceUtil::Exists(AiConfig::kResourcePath))
        config = ResourceUtil::LoadCopy<AiConfig>(AiConfig::kResourcePath);
}

// Reads the current host, not this one, and falls back to the built-in distance when there is no
// host or it has no config.
float AiBehaviourHost::KeepAwayDistance()
{
    OrvanEngine::Ref<AiBehaviourHost> host = AiService::get_Current();
    OrvanEngine::Ref<AiConfig> c = host ? host->GetConfig() : nullptr;
    return c ? c->keepAwayDistance : AiTuning::kDefaultKeepAwayDistance;
}

// The result is borrowed from the map and is good only until the behaviour is removed. A character
// without a behaviour gives null.
AiBehaviour* AiBehaviourHost::Find(Character* character) const
{
    auto it = behaviourByCharacter.find(character);
    return it == behaviourByCharacter.end() ? nullptr : it->second.get();
}

// The factory may decline a character, which then stays out of both the list and the map. Code
// that looks up or removes a behaviour has to expect that.
void AiBehaviourHost::CreateBehaviour(Character* character)
{
    Character& c = Deref(character);
    AiBehaviourRef made = AiBehaviourFactory::Create(c);
    if (!made)
        return;
    // Spread the first thinks: the player's own soon after 5 % of a quarter
    // interval, the others after 5 to 25 % of the interval.
    if (c.Owner)
    {
        // For an interval of 1 second the timer is set to 0.25, 0.2375 of it is ticked away at
        // once and 0.0125 is left before the first think.
        made->countdown.Restart(AiTuning::kTickInterval * 0.25f);
        made->countdown.Tick(0.95f * made->countdown.get_Duration());
    }
    else
        made->countdown.Tick(GameRandom::Range(AiTuning::kTickInterval * 0.75f, AiTuning::kTickInterval * 0.95f));
    // Checked before either container is touched, so a duplicate character leaves the list and the
    // map in step.
    if (behaviourByCharacter.count(character))
        ThrowArgument("An item with the same key has already been added. Key: " + c.Name);
    // The list takes the raw address before the move on the next line, because made no longer
    // holds the behaviour after it.
    behaviours.push_back(made.get());
    behaviourByCharacter.emplace(character, std::move(made));
}

// Strict counterpart of RemoveBehaviourIfPresent: a character without a behaviour is an error
// here.
void AiBehaviourHost::RemoveBehaviour(Character* character)
{
    auto it = behaviourByCharacter.find(character);
    if (it == behaviourByCharacter.end())
        ThrowKeyNotFound("The given key was not present in the dictionary.");
    // Ownership is taken out of the map first, since erasing the entry would otherwise release the
    // behaviour while its address is still needed for the list and for Stop. When Stop runs, the
    // host no longer finds it. Outside an update it is released on return.
    AiBehaviourRef owned = std::move(it->second);
    behaviourByCharacter.erase(it);
    behaviours.erase(std::find(behaviours.begin(), behaviours.end(), owned.get()));
    owned->Stop();
    // A behaviour may be removed while it acts (its attack killed someone): it goes after the update.
    if (m_Updating > 0)
        m_Removed.push_back(std::move(owned));
}

// The despawn event and the floor exit use this form, because a character may have been declined
// by the factory or already removed.
void AiBehaviourHost::RemoveBehaviourIfPresent(Character* character)
{
    if (behaviourByCharacter.count(character))
        RemoveBehaviour(character);
}

void AiBehaviourHost::CreateMissingBehaviours(FloorState*)
{
    // A copy of the list, so characters added to or taken from the model during the loop do not
    // disturb it. Those that already have a behaviour are skipped, as CreateBehaviour refuses
    // duplicates.
    const std::vector<CharacterRef> characters = AiModel().characters;
    for (const CharacterRef& c : characters)
        if (c && !behaviourByCharacter.count(c.get()))
            CreateBehaviour(c.get());
}

void AiBehaviourHost::RemoveAllBehaviours(FloorState*)
{
    const std::vector<CharacterRef> characters = AiModel().characters;
    // Goes from the last character to the first, the reverse of the order in which
    // CreateMissingBehaviours walks the list.
    for (auto it = characters.rbegin(); it != characters.rend(); ++it)
        if (*it)
            RemoveBehaviourIfPresent(it->get());
}

void AiBehaviourHost::AddCharacter(Character* character)
{
    CreateBehaviour(character);
    // A new character of the player's own makes the other side choose again.
    if (!Deref(character).Owner)
        return;
    FloorState* floor = AiModel().get_CurrentFloor();
    if (!floor || !floor->battlefield)
        return;
    const std::vector<CharacterRef> characters = floor->battlefield->characters;
    // The test is on IsHero alone, so each character of the battlefield other than a hero has its
    // target cleared, including those with an owner.
    for (const CharacterRef& c : characters)
        if (c && !c->IsHero)
            CharacterOps::SetTarget(c.get(), nullptr, OrvanEngine::Vector3::get_zero());
}

// Update holds a character back while AttackCooldown is above 0, so clearing it here lets the
// character act at its next think.
void AiBehaviourHost::ClearRecovery(Character* character, Character*, OrvanEngine::Vector3, int32_t) { Deref(character).AttackCooldown = 0; }

void AiBehaviourHost::Update()
{
    // Between a teardown and the next set-up there is no model: nobody thinks.
    IGameModel* model = ServiceRegistry::get_Game();
    if (!model)
        return;
    FloorState* floor = model->get_CurrentFloor();
    // A counter rather than a flag: if an update runs inside another, only the outermost one may
    // empty m_Removed. The guard's destructor does this on every way out, also when a think
    // throws.
    ++m_Updating;
    struct Done
    {
        AiBehaviourHost* host;
        ~Done()
        {
            if (--host->m_Updating == 0)
                host->m_Removed.clear();
        }
    } done{this};
    // A think or an act may remove behaviours (a kill): walk a copy, and skip any that went.
    // Removed ones stay alive in m_Removed until the update ends.
    const std::vector<AiBehaviour*> walk = behaviours;
    // Comparing the pointer as well as the character matters, because the character may have been
    // given a new behaviour since the walk was copied. The old one must then not be driven.
    const auto stillHere = [this](AiBehaviour* b) {
        const auto it = behaviourByCharacter.find(b->character);
        return it != behaviourByCharacter.end() && it->second.get() == b;
    };
    for (AiBehaviour* b : walk)
    {
        if (!stillHere(b))
            continue;
        // The frame time already carries the time scale: counting it again would square it.
        const float dt = OrvanEngine::Time::get_deltaTime();
        if (!b->countdown.Tick(dt))
            continue;
        // Must be read before Restart resets the remaining time. A duration of 0.25 with 0
        // remaining gives 0.25.
        const float elapsed = b->countdown.get_Duration() - b->countdown.get_Remaining();
        b->countdown.Restart();
        b->Tick(elapsed);
        // The behaviour may have gone during its think.
        if (!stillHere(b))
            continue;
        Character& c = Deref(b->character);
        // Thinking above happens in any phase, but acting needs a battlefield and phase 4. In
        // phase 1 the character just stands, and everything else goes to the last branch.
        if (floor && floor->battlefield && (floor->phase == 1 || floor->phase == 4))
        {
            // The order of these tests counts. Death comes first, so a dead character stops even
            // while its cooldown runs. The waiting states come before the stun and leave IsMoving
            // as it is, so a stunned character with a cooldown of 0.3 keeps its moving flag until
            // a think after the cooldown is over.
            if (floor->phase == 1)
                c.IsMoving = false;
            else if (c.IsDead)
                c.IsMoving = false;
            // A running action, the recovery, a hold or an exclusive ability use waits.
            else if (c.RoutineHandle || c.AttackCooldown > 0 || c.IsHeld || c.IsAbilityBusy)
                continue;
            else if (c.IsStunned)
                c.IsMoving = false;
            else
                b->Act(elapsed);
        }
        else
        {
            const OrvanEngine::Vector3 forward = Deref(Deref(c.Mover).get_Transform()).get_forward();
            CharacterOps::SetPlacement(&c, 0, 0, 0, forward.x, forward.y, forward.z);
            c.IsMoving = false;
        }
    }
}

void AiBehaviourHost::Subscribe()
{
    IGameEvents* events = ServiceRegistry::get_Events();
    // Without an event service m_Subscribed stays false, so a later call can try again. Once
    // bound, further calls do nothing, which keeps each handler from running twice per event.
    if (!events || m_Subscribed)
        return;
    const OrvanEngine::Ref<AiBehaviourHost> self(this);
    events->add_FloorEntered(GameEvent001Handler::Bind<&AiBehaviourHost::CreateMissingBehaviours>(self));
    events->add_FloorExited(GameEvent004Handler::Bind<&AiBehaviourHost::RemoveAllBehaviours>(self));
    events->add_CharacterSpawned(GameEvent010Handler::Bind<&AiBehaviourHost::AddCharacter>(self));
    events->add_CharacterDespawning(GameEvent012Handler::Bind<&AiBehaviourHost::RemoveBehaviourIfPresent>(self));
    events->add_AttackFinished(GameEvent021Handler::Bind<&AiBehaviourHost::ClearRecovery>(self));
    m_Subscribed = true;
}

void AiBehaviourHost::Unsubscribe()
{
    if (!m_Subscribed)
        return;
    // Cleared before the service is looked up, so the host counts as unsubscribed even if the
    // service is gone and can bind to a new one later.
    m_Subscribed = false;
    IGameEvents* events = ServiceRegistry::get_Events();
    if (!events)
        return;
    // These five removals mirror the five additions in Subscribe, with the same method and object
    // each time. A handler added there needs its line here.
    const OrvanEngine::Ref<AiBehaviourHost> self(this);
    events->remove_FloorEntered(GameEvent001Handler::Bind<&AiBehaviourHost::CreateMissingBehaviours>(self));
    events->remove_FloorExited(GameEvent004Handler::Bind<&AiBehaviourHost::RemoveAllBehaviours>(self));
    events->remove_CharacterSpawned(GameEvent010Handler::Bind<&AiBehaviourHost::AddCharacter>(self));
    events->remove_CharacterDespawning(GameEvent012Handler::Bind<&AiBehaviourHost::RemoveBehaviourIfPresent>(self));
    events->remove_AttackFinished(GameEvent021Handler::Bind<&AiBehaviourHost::ClearRecovery>(self));
}

void AiBehaviourHost::OnDestroy()
{
    // Comes first so that no event can add a behaviour once the containers are being emptied.
    Unsubscribe();
    behaviours.clear();
    behaviourByCharacter.clear();
    config = nullptr;
}

OrvanEngine::Ref<AiBehaviourHost> AiService::get_Current() { return AiCurrentHost().Lock(); }
void AiService::set_Current(const OrvanEngine::Ref<AiBehaviourHost>& host) { AiCurrentHost() = host; }

OrvanEngine::Enumerator AiService::SetupRoutine(bool)
{
    // The host has to exist before it gets its neighbour component and becomes current. Nothing
    // here waits: the routine runs through to co_return in one step.
    OrvanEngine::Ref<AiBehaviourHost> host = GameObjectUtil::CreatePersistentChild<AiBehaviourHost>(get_CachedTransform());
    // The node tags follow the fight beside the host.
    host->get_gameObject()->AddComponent<CharacterNodeTagger>();
    set_Current(host);
    // The behaviours strike through the game's own attack operations unless a caller
    // has put others in their place.
    if (!AiActions::Melee())
        AiActions::Melee() = [](Character& attacker, Character& target) -> GameOperationRef {
            // The operation runs on after this call, so it is given counted references instead of
            // the plain ones passed in. If either character cannot be found, no operation is made
            // and the caller gets null.
            CharacterRef a = CombatOps::FindRef(&attacker), t = CombatOps::FindRef(&target);
            return a && t ? std::make_shared<MeleeAttackOp>(a, t) : nullptr;
        };
    if (!AiActions::Ranged())
        AiActions::Ranged() = [](Character& shooter, OrvanEngine::Vector3 point) -> GameOperationRef {
            CharacterRef s = CombatOps::FindRef(&shooter);
            return s ? std::make_shared<RangedAttackOp>(s, point.x, point.y, point.z) : nullptr;
        };
    // An ally left far behind the hero is put back beside it, after the request's delay.
    if (!AiActions::CatchUpRequest())
        AiActions::CatchUpRequest() = [](Character& character, OrvanEngine::Vector3 point, float delay) {
            CharacterRef c = CombatOps::FindRef(&character);
            // A busy character's request is dropped, not queued. The state is looked at when the
            // request comes in, not when the delay is over.
            if (!c || c->get_IsBusy())
                return;
            // The delay is passed to the operation and RunDelayed gets 0, so a delay of 2 is not
            // waited for twice.
            Deref(ServiceRegistry::get_Coroutines()).RunDelayed(std::make_shared<RelocateCharacterOp>(c, point.x, point.y, point.z, delay), 0.0f);
        };
    co_return;
}

// Empties the three actions whoever set them, because SetupRoutine fills only empty ones. A caller
// with its own actions has to set them again after a teardown.
void AiService::OnTeardown()
{
    set_Current(nullptr);
    AiActions::Melee() = nullptr;
    AiActions::Ranged() = nullptr;
    AiActions::CatchUpRequest() = nullptr;
}

// Also registers components beyond the host and its config, among them the CharacterNodeTagger
// that SetupRoutine adds beside the host.
void RegisterAiClasses(OrvanEngine::ScriptImageBuilder& img)
{
    RegisterWalkableGraphClass(img);
    using OrvanEngine::MonoBehaviour;
    img.Class<AiConfig>("Ai", "AiConfig").Base<OrvanEngine::ScriptableObject>().Field("keepAwayDistance", &AiConfig::keepAwayDistance);
    img.Class<AiBehaviourHost>("Ai", "AiBehaviourHost")
        .Base<MonoBehaviour>()
        .Method("Awake", &AiBehaviourHost::Awake)
        .Method("OnEnable", &AiBehaviourHost::OnEnable)
        .Method("OnDisable", &AiBehaviourHost::OnDisable)
        .Method("OnDestroy", &AiBehaviourHost::OnDestroy)
        .Method("Update", &AiBehaviourHost::Update);
    img.Class<AiService>("Ai", "AiService").Base<Core::CoroutineHost>();
    img.Class<CharacterNodeTagger>("Game", "CharacterNodeTagger")
        .Base<MonoBehaviour>()
        .Method("FixedUpdate", &CharacterNodeTagger::FixedUpdate)
        .Method("OnDestroy", &CharacterNodeTagger::OnDestroy);
    img.Class<PathFollower>("Game", "PathFollower")
        .Base<MonoBehaviour>()
        .Method("OnEnable", &PathFollower::OnEnable)
        .Method("OnDisable", &PathFollower::OnDisable)
        .Method("FixedUpdate", &PathFollower::FixedUpdate);
}
} // namespace Game
