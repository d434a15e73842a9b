/*
 * Feeds a look's animator from the fight along two paths. Per instance, Begin names the character,
 * drops the cached references and resets the animator; Update then writes the measured speed frame
 * by frame. Across instances, the handlers added by Listen go from the character an event names to
 * its look and animator, and set Attack, Hit or Dead there. Both paths share one set of hashes,
 * and the Dead flag raised on a death is what Fights reads back. The console command finds
 * animators through the same look lookup as the handlers.
 */
#include "Game/Gameplay/Characters/CharacterAnimationDriver.h"

#include <cmath>
#include <cstdio>
#include <memory>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Events/GameEvents.h"
#include "Game/Events/GameplaySeams.h"
#include "Game/Gameplay/Ai/FightCommands.h"
#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/Characters/CharacterLook.h"
#include "Game/Gameplay/Characters/CharacterMover.h"
#include "Game/Presentation/Animation/StateBehaviours.h"
#include "Game/Presentation/SceneViews/SceneViewManager.h"
#include "Game/Gameplay/Floors/Battlefield.h"
#include "Game/Gameplay/Floors/FloorState.h"
#include "Game/Gameplay/Operations/OperationPattern.h"
#include "Game/Gameplay/Services/ConsoleCommand.h"
#include "ScriptApi/Animator.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Time.h"
#include "ScriptApi/Transform.h"
#include "ScriptApi/TypedLookups.h"

namespace Game
{
namespace
{
struct AnimDriverHashes
{
    int32_t speed, attack, hit, dead, idle;
    // Matched by index with kDriverStateNames, so both lists must keep the same order.
    int32_t states[5];
};
const AnimDriverHashes& AnimDriverHashesOf()
{
    // Built on the first call and kept, so the per-frame speed write neither creates nor hashes a
    // string.
    static const AnimDriverHashes h = [] {
        const auto hash = [](const char* s) { return OrvanEngine::Animator::StringToHash(OrvanEngine::String::New(s)); };
        return AnimDriverHashes{hash("Speed"), hash("Attack"), hash("Hit"), hash("Dead"), hash("Idle"),
                            {hash("Idle"), hash("Move"), hash("Attack"), hash("Hit"), hash("Death")}};
    }();
    return h;
}
const char* const kDriverStateNames[5] = {"Idle", "Move", "Attack", "Hit", "Death"};
// The fighter controller's attack machine, whose swing trigger fires while it is the current id.
constexpr const char* kAttackMachinePath = "Base.Attack";

OrvanEngine::Ref<OrvanEngine::GameObject> AnimDriverLookOf(const Character* c)
{
    // A character without a mover counts as having no look, and the scene view manager is not even
    // asked.
    if (!c || !c->Mover)
        return nullptr;
    // The model is the character's scene view; a look under the body is the older placing.
    if (const OrvanEngine::Ref<CharacterView> view = SceneViewManager::FindView(c))
        return view->get_gameObject();
    OrvanEngine::Ref<OrvanEngine::GameObject> body = c->Mover->get_gameObject();
    const std::string name = CharacterLook::ChildName(*c);
    // The name is empty when the prototype or its first asset name is missing; there is then no
    // child to search for.
    if (!body || name.empty())
        return nullptr;
    OrvanEngine::Ref<OrvanEngine::Transform> look = body->get_transform()->Find(name);
    return look ? look->get_gameObject() : nullptr;
}

OrvanEngine::Animator* AnimDriverAnimatorOfLook(const OrvanEngine::Ref<OrvanEngine::GameObject>& look)
{
    if (!look)
        return nullptr;
    OrvanEngine::Ref<OrvanEngine::Component> component = look->GetComponent("Animator");
    // The cast yields null both for a missing component and for one of another type, so callers
    // test one pointer. That pointer holds no reference: use it at once and do not store it.
    return dynamic_cast<OrvanEngine::Animator*>(component.Get());
}

OrvanEngine::Animator* AnimDriverAnimatorOfCharacter(const Character* c) { return AnimDriverAnimatorOfLook(AnimDriverLookOf(c)); }

// "animators record [FRAMES]", "animators playback", "animators off": every character's
// animator on the field records its frames (a ring of FRAMES, none: without bound), plays
// them back, or leaves its recorder.
struct AnimatorsRecorderWord
{
    const char* word;
    int32_t mode;
};
// Each entry's index must equal its mode, because Run prints kRecorderWords[mode].word.
const AnimatorsRecorderWord kRecorderWords[] = {{"off", 0}, {"playback", 1}, {"record", 2}};

class AnimatorsConsoleCommand final : public IGameOperation
{
public:
    explicit AnimatorsConsoleCommand(const std::vector<std::string>& words)
    {
        // With no words the mode stays -1, which makes Run list the animator states instead of
        // setting a recorder.
        if (words.empty())
            return;
        for (const AnimatorsRecorderWord& w : kRecorderWords)
            if (words[0] == w.word)
                m_Mode = w.mode;
        // A second word is accepted only after "record". "record 60" gives mode 2 and 60 frames,
        // while "playback 60" exceeds the one-word limit and "record -1" fails the range test;
        // both end in the usage error. An unknown word leaves the mode at -1 and ends there too.
        const bool counted = words.size() == 2 && m_Mode == 2;
        if (m_Mode < 0 || words.size() > (counted ? 2u : 1u) || (counted && (!TryParseInt32(words[1], m_Frames) || m_Frames < 0)))
            ThrowArgument("usage: animators, animators record [FRAMES], animators playback or animators off");
    }
    OrvanEngine::Enumerator Run() override
    {
        // Mode and frames are passed as parameters because a coroutine copies those into its own
        // frame. Captures would live in the temporary lambda, which is gone before the body
        // finishes running.
        return [](int32_t mode, int32_t frames) -> OrvanEngine::Enumerator {
            IGameModel* model = ServiceRegistry::get_Game();
            const FloorState* floor = model ? model->get_CurrentFloor() : nullptr;
            const Battlefield* field = floor ? floor->battlefield.get() : nullptr;
            if (!field)
                co_return;
            if (mode >= 0)
            {
                // Counts the animators that accepted the mode, not the characters on the field.
                int32_t count = 0;
                for (const CharacterRef& c : field->characters)
                    if (OrvanEngine::Animator* animator = AnimDriverAnimatorOfLook(AnimDriverLookOf(c.get())))
                        count += animator->SetRecorderMode(mode, frames) ? 1 : 0;
                Log("Animators: recorder " + std::string(kRecorderWords[mode].word) + " on " + std::to_string(count) + " animators");
                co_return;
            }
            for (const CharacterRef& c : field->characters)
            {
                OrvanEngine::Ref<OrvanEngine::GameObject> look = AnimDriverLookOf(c.get());
                OrvanEngine::Animator* animator = AnimDriverAnimatorOfLook(look);
                if (!animator)
                    continue;
                // A fighter is in the state it is going into: a hit shows from the transition's first update.
                const OrvanEngine::AnimatorStateInfo info =
                    animator->IsInTransition(0) ? animator->GetNextAnimatorStateInfo(0) : animator->GetCurrentAnimatorStateInfo(0);
                // Stays "?" when the state's name hash is none of the five known ones.
                const char* state = "?";
                for (int k = 0; k < 5; ++k)
                    if (info.m_Name == AnimDriverHashesOf().states[k])
                        state = kDriverStateNames[k];
                // Printed as zeros when neither hand path exists on the model.
                OrvanEngine::Vector3 hand(0, 0, 0);
                // A figure posed through its avatar's skeleton keeps the hand directly under it.
                OrvanEngine::Ref<OrvanEngine::Transform> tip = look->get_transform()->Find("Hips/Spine/UpperArm.R/LowerArm.R/Hand");
                if (!tip)
                    tip = look->get_transform()->Find("Hand");
                if (tip)
                    hand = tip->get_position();
                Log(CharacterAnimationDriver::StateText(c->Name, state, info.m_NormalizedTime, hand));
            }
        }(m_Mode, m_Frames);
    }

private:
    int32_t m_Mode = -1;
    int32_t m_Frames = 0;
};
} // namespace

// Looks up only what is still empty, so a missing animator is searched for again on the next call,
// and references already found stay until Begin clears them.
bool CharacterAnimationDriver::Bind()
{
    if (!m_Animator)
        m_Animator = get_gameObject()->GetComponent("Animator");
    // The look moves with the body wherever it sits: its own place gives the speed.
    if (!m_Body)
        m_Body = get_transform();
    return m_Animator && m_Body;
}

void CharacterAnimationDriver::Update()
{
    if (!Bind())
        return;
    auto* animator = dynamic_cast<OrvanEngine::Animator*>(m_Animator.Get());
    if (!animator)
        return;
    const OrvanEngine::Vector3 p = m_Body->get_position();
    const float dt = OrvanEngine::Time::get_deltaTime();
    // The first frame after Begin only records a position, so the jump of a reused look to its new
    // place is not read as speed. A zero frame time would divide by zero, so the animator keeps
    // its last value. Moving 0.3 in x and 0.4 in z within 0.1 s gives 0.5 / 0.1 = 5; height is
    // ignored.
    if (m_HasLastPosition && dt > 0.0f)
    {
        const float dx = p.x - m_LastPosition.x, dz = p.z - m_LastPosition.z;
        const float speed = std::sqrt(dx * dx + dz * dz) / dt;
        animator->SetFloat(AnimDriverHashesOf().speed, std::isfinite(speed) ? speed : 0.0f);
    }
    m_LastPosition = p;
    m_HasLastPosition = true;
}

bool CharacterAnimationDriver::Fights()
{
    IGameModel* model = ServiceRegistry::get_Game();
    const FloorState* floor = model ? model->get_CurrentFloor() : nullptr;
    const Battlefield* field = floor ? floor->battlefield.get() : nullptr;
    // An undressed look never fights. A missing battlefield or animator does not count against a
    // dressed one: only a finished field or a raised Dead flag does.
    if (m_Name.empty() || (field && field->finished))
        return false;
    auto* animator = Bind() ? dynamic_cast<OrvanEngine::Animator*>(m_Animator.Get()) : nullptr;
    return !animator || !animator->GetBool(AnimDriverHashesOf().dead);
}

void CharacterAnimationDriver::OnStrike()
{
    if (!Fights())
        return;
    // A log line costs the engine's stack trace (some forty allocations): a blow is told only while the fight is watched.
    if (!WatchFightCommand::IsWatching())
        return;
    Log(std::string(kLogPrefix) + "strike " + m_Name);
}

void CharacterAnimationDriver::Begin(const std::string& characterName)
{
    m_Name = characterName;
    m_HasLastPosition = false;
    // Must be cleared before Bind below, which would otherwise keep the references of the previous
    // dressing.
    m_Animator = nullptr;
    m_Body = nullptr;
    auto* animator = Bind() ? dynamic_cast<OrvanEngine::Animator*>(m_Animator.Get()) : nullptr;
    if (!animator)
        return;
    animator->SetFloat(AnimDriverHashesOf().speed, 0.0f);
    animator->SetBool(AnimDriverHashesOf().dead, false);
    // A trigger set but not yet consumed would survive the reset and start an attack or hit right
    // after Idle.
    animator->ResetTrigger(AnimDriverHashesOf().attack);
    animator->ResetTrigger(AnimDriverHashesOf().hit);
    // Enters Idle on layer 0 from its beginning, rather than waiting for a transition to lead
    // there.
    animator->Play(AnimDriverHashesOf().idle, 0, 0.0f);
}

void CharacterAnimationDriver::Listen(IGameEvents& events)
{
    // The fighters' attack machine carries the swing's time trigger (Game.FighterSwingLog): its triggers are the ones that fire.
    TimedStateTrigger::SetCurrent(OrvanEngine::Animator::StringToHash(OrvanEngine::String::New(kAttackMachinePath)));
    // The handlers capture nothing and look the animator up at each event, so they depend on no
    // driver instance, and a character without a look is simply passed over.
    events.add_AttackStarted(GameEvent017Handler::Lambda([](Character* attacker, Character*) {
        if (OrvanEngine::Animator* a = AnimDriverAnimatorOfCharacter(attacker))
            a->SetTrigger(AnimDriverHashesOf().attack);
    }));
    events.add_DamageDealt(GameEvent016Handler::Lambda(
        [](Character*, Character* target, OrvanEngine::Vector3, double, bool, bool, bool, HitKind, SkillKind, HitSource) {
            if (OrvanEngine::Animator* a = AnimDriverAnimatorOfCharacter(target))
                a->SetTrigger(AnimDriverHashesOf().hit);
        }));
    // Dead is a lasting flag, not a trigger: it holds until Begin lowers it, and Fights relies on
    // that.
    events.add_CharacterDied(GameEvent013Handler::Lambda([](Character* victim, Character*, bool, SkillKind) {
        if (OrvanEngine::Animator* a = AnimDriverAnimatorOfCharacter(victim))
            a->SetBool(AnimDriverHashesOf().dead, true);
    }));
}

bool CharacterAnimationDriver::DressesACharacter(OrvanEngine::GameObject* look)
{
    // A driver that was never given a name through Begin does not count as dressing anyone.
    const OrvanEngine::Ref<CharacterAnimationDriver> driver = look ? look->GetComponent<CharacterAnimationDriver>() : nullptr;
    return driver && !driver->GetName().empty();
}

bool CharacterAnimationDriver::IsActiveHerosLook(OrvanEngine::GameObject* look)
{
    IGameModel* model = ServiceRegistry::get_Game();
    // The floor facts are checked before the active character is asked for, so the query also
    // answers false when no floor state is current.
    if (!look || !model || !model->get_Player() || !IFloorStateFacts::Current())
        return false;
    const Character* hero = FloorState::GetActiveCharacter();
    return hero && AnimDriverLookOf(hero).Get() == look;
}

void CharacterAnimationDriver::RegisterCommands()
{
    // The words are parsed in the command's constructor, so a usage error arises when the command
    // is created, before Run starts.
    ConsoleCommands::Register(ConsoleCommandAttribute("animators"), "AnimatorsCommand",
                              [](const std::vector<std::string>& words) { return std::make_shared<AnimatorsConsoleCommand>(words); });
}

std::string CharacterAnimationDriver::StateText(const std::string& name, const char* state, float normalizedTime, OrvanEngine::Vector3 hand)
{
    // Only the state and numbers go through the fixed buffer, where snprintf cuts off rather than
    // overruns. The name is joined outside it, so its length is not limited; the format's leading
    // space separates the two.
    char text[96];
    std::snprintf(text, sizeof(text), " %s t %.3f hand %.3f %.3f %.3f", state, static_cast<double>(normalizedTime), static_cast<double>(hand.x),
                  static_cast<double>(hand.y), static_cast<double>(hand.z));
    return "Animators: " + name + text;
}
} // namespace Game
