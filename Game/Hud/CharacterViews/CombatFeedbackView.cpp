/*
 * Drives a model's animators from combat events and from its character's state. For each event key
 * a single CombatRouterTable handler sits on the hub; it finds the routers of the event's
 * character, and each router's Dispatch fires the triggers of its best matching rules on the view.
 * Update is a second path, which polls the character each frame for locomotion and speed.
 * Initialize binds the owner and collects the animators, OnEnable builds a router from the
 * authored rules, and Update waits for both. Whoever changes the character behind a source must
 * call SourcesChanged, or events go on being routed by the old one.
 */
#include "Game/Hud/CharacterViews/CombatFeedbackView.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <unordered_map>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Events/GameEvents.h"
#include "Game/Gameplay/Operations/OperationPattern.h"
#include "Game/Gameplay/Services/ConsoleCommand.h"
#include "Game/Hud/CharacterViews/AnimatorGroupSync.h"
#include "Game/Gameplay/Characters/Character.h"
#include "Game/Presentation/SceneViews/CharacterView.h"
#include "ScriptApi/AnimationCurve.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Mathf.h"
#include "ScriptApi/Time.h"

namespace Game::Hud
{
namespace feedback_detail
{
// The facts a router uses when it is given none. A null character has a bonus of 0, so a condition
// that asks for a bonus fails on it.
class GameCombatFacts final : public ICombatFacts
{
public:
    bool IsSuspended() override { return false; }
    int32_t TotalBonus(Character* c, int32_t kind) override { return c ? c->GetTotalBonus(kind) : 0; }
};

// Makes a new engine string on every call, so results needed each frame are kept in statics below.
int32_t HashOf(const char* name) { return OrvanEngine::Animator::StringToHash(OrvanEngine::String::New(name)); }
} // namespace feedback_detail

std::shared_ptr<ICombatFacts> MakeGameCombatFacts() { return std::make_shared<feedback_detail::GameCombatFacts>(); }

// A 0 in value1 or value2 accepts any value. With value1 = 5 and bonusKind = 3, the event must
// carry 5 and the source's character must have a bonus of kind 3 above 0; with value1 = 0 the
// bonus is not looked at. The last test separates previews from models in play: a condition serves
// one or the other, never both, and a missing source matches nothing.
bool CombatAnimationCondition::Matches(const CombatEventContext& context, ICombatFacts& facts)
{
    if (skipWhileSuspended && facts.IsSuspended())
        return false;
    if (value1 != 0)
    {
        if (bonusKind != 0 && facts.TotalBonus(context.source ? context.source->GetCharacter() : nullptr, bonusKind) <= 0)
            return false;
        if (value1 != context.value1)
            return false;
    }
    if (value2 != 0 && value2 != context.value2)
        return false;
    return context.source && forDisplayOnly == context.source->IsDisplayOnly();
}

std::string CombatAnimationRouter::Rule::Text() const { return "rule " + EnumText(trigger) + " on key " + std::to_string(key); }

// Rules of one key keep the order they were added in, and only the first of a key subscribes to
// it. A rule whose key is refused by Subscribe is still stored but is never reached.
void CombatAnimationRouter::AddRule(Rule rule)
{
    if (!rule.condition)
    {
        LogError("Combat views: " + rule.Text() + " has no condition; it matches always at priority 0");
        rule.condition = std::make_shared<DefaultFeedbackCondition>();
    }
    // Taken now because the rule is moved into the list before the key is needed again.
    const int32_t key = rule.key;
    auto [it, added] = m_RulesByKey.try_emplace(key);
    it->second.push_back(std::move(rule));
    if (added)
        Subscribe(key);
}

// Each row holds the key, the event's name and the digits pasted into the handler's type: 017
// gives GameEvent017Handler. The digits are never read as a number, so their leading zero must
// stay. A new key needs a row here or below, an OnKey method of that number and room under
// kCombatEventKeyCount.
#define GAME_COMBAT_GAME_KEYS(X)                                                                                                    \
    X(0, AttackStarted, 017) X(1, PointActionStarted, 018) X(2, StatusEffectStarted, 027) X(3, StatusEffectExpired, 028)            \
        X(4, EffectTriggered, 029) X(5, CharacterDied, 013) X(9, BattlefieldCleared, 036) X(10, CharacterRevived, 014) X(11, HeroCue, 015)
// These rows name the whole handler type and belong to the menu side's hub. The numbering is
// shared with the list above, so no key may stand in both.
#define GAME_COMBAT_UI_KEYS(X) \
    X(6, ScriptedCueA, UiEvent024Handler) X(7, ScriptedCueB, UiEvent025Handler) X(8, ScriptedCueC, UiEvent026Handler) \
        X(12, CharacterEffectShown, UiEvent031Handler) X(13, EffectRequested, UiEvent032Handler)

// One hub handler a key for every router: an event goes to the routers of its character
// only, found in a table from character to routers, in the order the routers were made.
// The table is worked out again on the first event after a router comes or goes or a
// source's character changes (SourcesChanged).
class CombatRouterTable
{
public:
    static CombatRouterTable& Get()
    {
        // Never destroyed: a router left at exit still finds it.
        static CombatRouterTable* table = new CombatRouterTable;
        return *table;
    }
    // Raised by SourcesChanged and compared with m_Built on the next event, so many changes in a
    // row cost one rebuild.
    static uint64_t& Stamp()
    {
        static uint64_t stamp = 0;
        return stamp;
    }

    // A router added during a raise does not get that event, since the raise walks slots copied
    // beforehand.
    void Add(CombatAnimationRouter* router)
    {
        m_Routers.push_back(router);
        m_Dirty = true;
    }

    void Remove(CombatAnimationRouter* router)
    {
        const auto it = std::find(m_Routers.begin(), m_Routers.end(), router);
        if (it == m_Routers.end())
            return;
        // While a raise walks the slots they only empty; they close up after it.
        if (m_Raising > 0)
            *it = nullptr;
        else
            m_Routers.erase(it);
        // Erasing shifts the later slots, so the indexes kept in m_ByCharacter no longer fit.
        m_Dirty = true;
    }

    // Counts the routers that want a key and puts the handler on the hub for the first: three
    // routers on key 5 make one subscription and a count of 3. On false nothing was counted, so
    // the caller must not call Unwant for it.
    bool Want(int32_t key)
    {
        IGameEvents* events = ServiceRegistry::get_Events();
        IUiEvents* ui = Ui::ServiceRegistry::get_Events();
        const void* hub = nullptr;
        switch (key)
        {
#define GAME_COMBAT_HUB_GAME(k, Name, nnn) \
    case k: hub = events; break;
            GAME_COMBAT_GAME_KEYS(GAME_COMBAT_HUB_GAME)
#undef GAME_COMBAT_HUB_GAME
#define GAME_COMBAT_HUB_UI(k, Name, Handler) \
    case k: hub = ui; break;
            GAME_COMBAT_UI_KEYS(GAME_COMBAT_HUB_UI)
#undef GAME_COMBAT_HUB_UI
        default: return false;
        }
        if (!hub)
            return false;
        // A hub other than the remembered one has not been given the handler yet, so it is added
        // again even when the count is above 0. Unlisted keys have already returned, so they never
        // index these arrays.
        if (m_Wanted[key] == 0 || m_Hub[key] != hub)
        {
            switch (key)
            {
#define GAME_COMBAT_ADD_GAME(k, Name, nnn)                                                      \
    case k: events->add_##Name(GameEvent##nnn##Handler::BindRaw<&CombatRouterTable::OnKey##k>(this)); break;
                GAME_COMBAT_GAME_KEYS(GAME_COMBAT_ADD_GAME)
#undef GAME_COMBAT_ADD_GAME
#define GAME_COMBAT_ADD_UI(k, Name, Handler)                                    \
    case k: ui->add_##Name(Handler::BindRaw<&CombatRouterTable::OnKey##k>(this)); break;
                GAME_COMBAT_UI_KEYS(GAME_COMBAT_ADD_UI)
#undef GAME_COMBAT_ADD_UI
            default: return false;
            }
            m_Hub[key] = hub;
        }
        ++m_Wanted[key];
        return true;
    }

    // The count drops only when the tests before it pass, and all but the last router leave here.
    // From 3 it goes to 2 and 1 and returns; at 0 the handler comes off the hub.
    void Unwant(int32_t key)
    {
        if (key < 0 || key >= kCombatEventKeyCount || m_Wanted[key] == 0 || --m_Wanted[key] > 0)
            return;
        m_Hub[key] = nullptr;
        // A removal of a handler the hub does not hold changes nothing.
        IGameEvents* events = ServiceRegistry::get_Events();
        IUiEvents* ui = Ui::ServiceRegistry::get_Events();
        switch (key)
        {
#define GAME_COMBAT_REMOVE_GAME(k, Name, nnn)                                                                \
    case k:                                                                                                  \
        if (events)                                                                                          \
            events->remove_##Name(GameEvent##nnn##Handler::BindRaw<&CombatRouterTable::OnKey##k>(this));    \
        break;
            GAME_COMBAT_GAME_KEYS(GAME_COMBAT_REMOVE_GAME)
#undef GAME_COMBAT_REMOVE_GAME
#define GAME_COMBAT_REMOVE_UI(k, Name, Handler)                                            \
    case k:                                                                                \
        if (ui)                                                                            \
            ui->remove_##Name(Handler::BindRaw<&CombatRouterTable::OnKey##k>(this));       \
        break;
            GAME_COMBAT_UI_KEYS(GAME_COMBAT_REMOVE_UI)
#undef GAME_COMBAT_REMOVE_UI
        default: break;
        }
    }

    // These handlers cut each event down to its character and two numbers: value1 is a skill kind
    // and value2 an effect, with 0 where there is none. A rule that asks for a nonzero value1 on
    // key 0 or 5 therefore never matches.
    void OnKey0(Character* c, Character*) { Raise(0, c, 0, 0); }
    void OnKey1(Character* c, OrvanEngine::Vector3) { Raise(1, c, 0, 0); }
    void OnKey2(Character* c, SkillKind kind, float, AnyObject) { Raise(2, c, static_cast<int32_t>(kind), 0); }
    void OnKey3(Character* c, SkillKind kind, AnyObject) { Raise(3, c, static_cast<int32_t>(kind), 0); }
    void OnKey4(Character* c, SkillKind kind, AnyObject) { Raise(4, c, static_cast<int32_t>(kind), 0); }
    void OnKey5(Character* c, Character*, bool, SkillKind) { Raise(5, c, 0, 0); }
    // The object's type is not checked, but the pointer is only looked up and compared from here
    // on, never read through.
    void OnKey6(AnyObject o, float) { Raise(6, AsCharacter(o), 0, 0); }
    void OnKey7(AnyObject o, float) { Raise(7, AsCharacter(o), 0, 0); }
    void OnKey8(AnyObject o, float) { Raise(8, AsCharacter(o), 0, 0); }
    void OnKey9(Character* c) { Raise(9, c, 0, 0); }
    void OnKey10(Character* c) { Raise(10, c, 0, 0); }
    void OnKey11(Character* c) { Raise(11, c, 0, 0); }
    void OnKey12(Character* c, EffectId effect) { Raise(12, c, 0, static_cast<int32_t>(effect)); }
    void OnKey13(AnyObject o, SkillKind kind) { Raise(13, AsCharacter(o), static_cast<int32_t>(kind), 0); }

private:
    // The menu-side cues carry the character as an untyped object.
    static Character* AsCharacter(AnyObject o) { return reinterpret_cast<Character*>(o); }

    // Routers are walked by slot, which keeps each character's list in the order they were made.
    // One whose source has no character yet is left out until the table is next rebuilt.
    void Rebuild()
    {
        m_ByCharacter.clear();
        for (uint32_t i = 0; i < m_Routers.size(); ++i)
            if (m_Routers[i])
                if (Character* c = m_Routers[i]->m_Source.GetCharacter())
                    m_ByCharacter[c].push_back(i);
        m_Dirty = false;
        m_Built = Stamp();
    }

    // Can be entered again from a trigger that raises another event. m_Raising counts that depth,
    // and the slots close up only when the outermost raise ends, so the indexes held by every walk
    // stay right.
    void Raise(int32_t key, Character* character, int32_t value1, int32_t value2)
    {
        if (!character)
            return;
        if (m_Dirty || m_Built != Stamp())
            Rebuild();
        const auto it = m_ByCharacter.find(character);
        if (it == m_ByCharacter.end())
            return;
        // A trigger may take a view away, or bind another: walk a copy of the slots (a
        // character has one or two models; more go to the heap).
        std::array<uint32_t, 8> few{};
        // Lives outside the branch because slots may point into it for the whole walk.
        std::vector<uint32_t> many;
        // Not to be used once the walk starts: a nested raise may rebuild the table and destroy
        // this list.
        const std::vector<uint32_t>& listed = it->second;
        const uint32_t* slots = few.data();
        const size_t count = listed.size();
        if (count <= few.size())
            std::copy(listed.begin(), listed.end(), few.begin());
        else
            slots = (many = listed).data();
        ++m_Raising;
        for (size_t i = 0; i < count; ++i)
        {
            const uint32_t slot = slots[i];
            // A slot is null once its router is gone. The hub handler is shared, so routers that
            // never asked for this key are passed over here.
            CombatAnimationRouter* router = slot < m_Routers.size() ? m_Routers[slot] : nullptr;
            if (!router || !router->IsSubscribed(key))
                continue;
            // On keys 10 and 11 the rules fire first and the model is reset after them.
            router->Dispatch(key, character, value1, value2);
            // Its own trigger may have taken the router away (its slot is empty then).
            if ((key == 10 || key == 11) && m_Routers[slot] == router)
                router->ResetIfOwner(character);
        }
        if (--m_Raising == 0 && std::find(m_Routers.begin(), m_Routers.end(), nullptr) != m_Routers.end())
        {
            m_Routers.erase(std::remove(m_Routers.begin(), m_Routers.end(), nullptr), m_Routers.end());
            // Closing up moved the slots, so the table has to be worked out again.
            m_Dirty = true;
        }
    }

    // Not owned: routers enter in their constructor and leave in their destructor. Null entries
    // exist only while a raise is under way.
    std::vector<CombatAnimationRouter*> m_Routers;
    // Holds slots in m_Routers, good only while m_Dirty is false and m_Built equals the stamp.
    std::unordered_map<Character*, std::vector<uint32_t>> m_ByCharacter;
    bool m_Dirty = true;
    uint64_t m_Built = 0;
    int32_t m_Raising = 0;
    int32_t m_Wanted[kCombatEventKeyCount] = {};
    // The hub each key's handler was last added to, kept only for comparison and never called
    // through.
    const void* m_Hub[kCombatEventKeyCount] = {};
};

// Target and source are kept as references and must outlive the router; a view passes itself for
// both and owns the router.
CombatAnimationRouter::CombatAnimationRouter(ICombatAnimationTarget& target, ICombatViewSource& source, std::shared_ptr<ICombatFacts> facts)
    : m_Target(target), m_Source(source), m_Facts(facts ? std::move(facts) : MakeGameCombatFacts())
{
    CombatRouterTable::Get().Add(this);
}

// May run inside a raise, when a trigger leads to the view being disabled; Remove then just
// empties the slot.
CombatAnimationRouter::~CombatAnimationRouter()
{
    UnsubscribeAll();
    CombatRouterTable::Get().Remove(this);
}

void CombatAnimationRouter::SourcesChanged() { ++CombatRouterTable::Stamp(); }

// The flag is set only when Want has counted this router, so UnsubscribeAll gives back exactly
// what was taken. After a refusal, such as a missing hub, a later call can try again.
void CombatAnimationRouter::Subscribe(int32_t key)
{
    if (key == kCombatEventKeyNone)
        return;
    if (key < 0 || key >= kCombatEventKeyCount)
    {
        LogError("Combat views: no event has the key " + std::to_string(key) + "; nothing is subscribed for it");
        return;
    }
    if (!m_Subscribed[key] && CombatRouterTable::Get().Want(key))
        m_Subscribed[key] = true;
}

// Needed even without rules on these keys: the table resets a model on 10 and 11 only if its
// router is subscribed to them.
void CombatAnimationRouter::SubscribeResets()
{
    Subscribe(10);
    Subscribe(11);
}

void CombatAnimationRouter::UnsubscribeAll()
{
    for (int32_t key = 0; key < kCombatEventKeyCount; ++key)
        if (m_Subscribed[key])
        {
            CombatRouterTable::Get().Unwant(key);
            m_Subscribed[key] = false;
        }
}
#undef GAME_COMBAT_GAME_KEYS
#undef GAME_COMBAT_UI_KEYS

// Takes two passes, one for the best priority and one to fire every matching rule that has it.
// Matching rules of priority 2, 5 and 5 fire the two with 5, in the order they were added.
void CombatAnimationRouter::Dispatch(int32_t key, Character* character, int32_t value1, int32_t value2)
{
    // Tested again although the table chose by character: an earlier router's trigger in the same
    // raise may have changed the source's character.
    if (!character || character != m_Source.GetCharacter())
        return;
    const auto it = m_RulesByKey.find(key);
    if (it == m_RulesByKey.end())
        return;
    const CombatEventContext context{&m_Source, value1, value2};
    // The best priority of the matching rules, never below 0: rules below 0 never fire.
    int32_t best = 0;
    for (const Rule& rule : it->second)
        if (rule.condition->Matches(context, *m_Facts) && rule.condition->Priority() > best)
            best = rule.condition->Priority();
    // Rules may fire triggers that change nothing here, but copy the list: a trigger never adds rules.
    for (const Rule& rule : it->second)
        if (rule.condition->Priority() >= best && rule.condition->Matches(context, *m_Facts))
            m_Target.FireTrigger(rule.trigger);
}

// The rules just fired may have given the source another character, which must not be reset for
// this event.
void CombatAnimationRouter::ResetIfOwner(Character* character)
{
    if (character && character == m_Source.GetCharacter())
        m_Target.ResetState();
}

// The states sent are 0 stopped, 1 moving, 2 busy and 3 display only. A character both busy and
// moving sends 2, a stunned one sends 0 whatever else it does, and without a character the last
// state stays.
void CombatAnimationRouter::UpdateLocomotion()
{
    if (m_Source.IsDisplayOnly())
    {
        m_Target.SetLocomotion(3);
        return;
    }
    const Character* c = m_Source.GetCharacter();
    if (!c)
        return;
    // Held or stunned: stopped; then busy with an action; then moving.
    m_Target.SetLocomotion(c->IsHeld || c->IsStunned || c->IsDead ? 0 : c->get_IsBusy() ? 2 : c->IsMoving ? 1 : 0);
}

int32_t CombatFeedbackView::LocomotionParameter()
{
    static const int32_t hash = feedback_detail::HashOf(kLocomotionName);
    return hash;
}

int32_t CombatFeedbackView::SpeedParameter()
{
    static const int32_t hash = feedback_detail::HashOf(kSpeedName);
    return hash;
}

// Only the first call counts; a later one with another view is ignored.
void CombatFeedbackView::Initialize(CharacterView* view)
{
    if (m_Initialized)
        return;
    m_Owner = view;
    // OnEnable may already have put the router in the table while there was no owner, and so no
    // character to list it under.
    CombatAnimationRouter::SourcesChanged();
    BuildAnimators();
    m_Initialized = true;
}

void CombatFeedbackView::BuildAnimators()
{
    m_Animators.clear();
    for (const OrvanEngine::Ref<OrvanEngine::Animator>& animator : get_gameObject()->GetComponentsInChildren<OrvanEngine::Animator>(false))
        if (animator)
            m_Animators.push_back(animator);
    // Parts found after the body take its state; a lone body (or none) is left as it is.
    if (m_Animators.size() < 2)
        return;
    std::vector<EngineAnimatorAccess> accesses;
    // Keeps the elements in place: the loop stores pointers to them, which would dangle if the
    // vector grew and moved.
    accesses.reserve(m_Animators.size());
    std::vector<IAnimatorAccess*> group;
    for (const OrvanEngine::Ref<OrvanEngine::Animator>& animator : m_Animators)
    {
        accesses.emplace_back(animator);
        group.push_back(&accesses.back());
    }
    AnimatorGroupSync(std::move(group)).Run();
}

// Collects the animators again before playing, so parts that were added since take part in the
// fresh start and those removed are dropped.
void CombatFeedbackView::Reinitialize()
{
    BuildAnimators();
    PlayDefaultState();
    ++m_Reinitialized;
    const std::string state = defaultStateName ? defaultStateName->ToUTF8() : std::string("Idle");
    Log("Combat views: " + get_gameObject()->get_name()->ToUTF8() + " starts its " + std::to_string(get_AnimatorCount()) + " animators over in " + state + " at frame " +
        std::to_string(OrvanEngine::Time::get_frameCount()));
}

// Empty records are skipped. A record without a condition goes on with a null one, for which
// AddRule puts in a default. The trigger number is cast unchecked; FireTrigger copes with numbers
// outside its list.
void CombatFeedbackView::CreateRouter()
{
    m_Router = std::make_unique<CombatAnimationRouter>(*this, *this, facts);
    if (rules)
        for (int32_t i = 0; i < rules->Length(); ++i)
        {
            const OrvanEngine::Ref<CombatAnimationRule>& record = (*rules)[i];
            if (!record)
                continue;
            CombatAnimationRouter::Rule rule;
            rule.key = record->key;
            rule.trigger = static_cast<CombatTrigger>(record->trigger);
            if (record->condition)
            {
                // The router keeps the condition while the rule lives; the record keeps the object.
                const OrvanEngine::Ref<CombatAnimationCondition> kept = record->condition;
                // The deleter frees nothing; the reference it captures holds the engine's object
                // and is let go with the last copy of the pointer.
                rule.condition = std::shared_ptr<ICombatAnimationCondition>(kept.Get(), [kept](ICombatAnimationCondition*) {});
            }
            m_Router->AddRule(std::move(rule));
        }
    m_Router->SubscribeResets();
}

void CombatFeedbackView::OnEnable() { CreateRouter(); }

// Owner and animators stay, so the next OnEnable needs only a new router.
void CombatFeedbackView::OnDisable()
{
    if (m_Router)
        m_Router->UnsubscribeAll();
    m_Router.reset();
}

// Asks the owner each time, so the per-frame update follows a change of character at once; the
// router table follows only after SourcesChanged.
Character* CombatFeedbackView::GetCharacter() { return m_Owner ? m_Owner->get_Character() : nullptr; }
bool CombatFeedbackView::IsDisplayOnly() { return m_Owner && m_Owner->get_IsPreview(); }

// Blends from 1 towards current / base and multiplies by the curve. With base 2, current 3, blend
// 0.5 and curve 1 the ratio is 1.5 and the result 1.25; blend 0 leaves the curve alone, blend 1
// takes the full ratio.
float CombatFeedbackView::SpeedFactor(float progress, float current, float base, float blend, float curveValue)
{
    (void)progress;
    if (OrvanEngine::Mathf::Approximately(base, 0.0f) || !std::isfinite(base) || !std::isfinite(current))
        return 0.01f;
    const float ratio = current / base;
    const float value = (1.0f + (ratio - 1.0f) * std::clamp(blend, 0.0f, 1.0f)) * curveValue;
    // std::clamp hands a NaN straight back, so the value is tested first. An infinite one becomes
    // 0.01, not 10.
    return std::isfinite(value) ? std::clamp(value, 0.01f, 10.0f) : 0.01f;
}

// Previews get their locomotion state but no speed.
void CombatFeedbackView::Update()
{
    if (!m_Initialized || !m_Router)
        return;
    m_Router->UpdateLocomotion();
    if (IsDisplayOnly() || m_Animators.empty())
        return;
    Character* c = GetCharacter();
    if (!c)
        return;
    const float p = std::clamp(c->ActionTimer.get_Progress(), 0.0f, 1.0f);
    const float current = c->GetScaledFloatStat(true), base = c->GetScaledFloatStat(false);
    // SpeedFactor would answer 0.01 for this too; caught here, it is logged with the model's name.
    if (OrvanEngine::Mathf::Approximately(base, 0.0f))
    {
        LogWarning("Combat views: " + get_gameObject()->get_name()->ToUTF8() + " has a base speed of 0; its animators run at 0.01");
        SetFloatParameter(SpeedParameter(), 0.01f);
        return;
    }
    // Without a curve the factor is 1, so progress then has no effect on the speed.
    const float curve = speedCurve ? speedCurve->Evaluate(p) : 1.0f;
    SetFloatParameter(SpeedParameter(), SpeedFactor(p, current, base, speedBlend, curve));
}

namespace
{
// One switch for all views.
bool s_TriggerTrace = false;

// `triggers` logs every fired trigger from now on, `triggers off` stops it.
class TriggerTraceCommand final : public IGameOperation
{
public:
    explicit TriggerTraceCommand(const std::vector<std::string>& words)
    {
        // No words turn the log on, the single word off stops it, and anything else is refused
        // before a routine is made.
        if (words.size() > 1 || (words.size() == 1 && words[0] != "off"))
            ThrowArgument("usage: triggers [off]");
        m_On = words.empty();
    }
    // The routine takes its value along: the console drops the command once the routine is made.
    OrvanEngine::Enumerator Run() override
    {
        // A parameter is copied into the coroutine's own frame. A capture would stay in the lambda
        // object, which is gone at the end of this statement.
        return [](bool on) -> OrvanEngine::Enumerator {
            CombatFeedbackView::SetTriggerTrace(on);
            Log(on ? "Combat views: fired triggers are logged" : "Combat views: fired triggers are not logged");
            co_return;
        }(m_On);
    }

private:
    bool m_On = true;
};
} // namespace

void CombatFeedbackView::SetTriggerTrace(bool on) { s_TriggerTrace = on; }
bool CombatFeedbackView::TriggerTrace() { return s_TriggerTrace; }

void CombatFeedbackView::RegisterConsoleWord()
{
    ConsoleCommands::Register(ConsoleCommandAttribute("triggers"), "TriggerTraceCommand",
                              [](const std::vector<std::string>& words) { return std::make_shared<TriggerTraceCommand>(words); });
}

void CombatFeedbackView::SetLocomotion(int32_t state)
{
    if (m_Animators.empty())
        return;
    for (const OrvanEngine::Ref<OrvanEngine::Animator>& animator : m_Animators)
        if (animator)
            animator->SetInteger(LocomotionParameter(), state);
}

void CombatFeedbackView::FireTrigger(CombatTrigger trigger)
{
    if (m_Animators.empty())
        return;
    if (TriggerTrace())
        Log("Combat views: " + get_gameObject()->get_name()->ToUTF8() + " fires " + EnumText(trigger));
    // The listed triggers' hashes are worked out once; a number outside the list is hashed by its text.
    static const auto listed = [] {
        // Covers trigger values 0 to 6. A negative number becomes a huge index after the cast to
        // size_t below and so takes the path that hashes its text.
        std::array<int32_t, 7> hashes{};
        for (size_t i = 0; i < hashes.size(); ++i)
            hashes[i] = feedback_detail::HashOf(EnumText(static_cast<CombatTrigger>(i)).c_str());
        return hashes;
    }();
    const auto index = static_cast<size_t>(trigger);
    const int32_t hash = index < listed.size() ? listed[index] : feedback_detail::HashOf(EnumText(trigger).c_str());
    for (const OrvanEngine::Ref<OrvanEngine::Animator>& animator : m_Animators)
        if (animator)
            animator->SetTrigger(hash);
}

// Starts the state from its beginning on every live animator and leaves locomotion at 0 until the
// next UpdateLocomotion.
void CombatFeedbackView::PlayState(int32_t stateHash, int32_t layer)
{
    for (const OrvanEngine::Ref<OrvanEngine::Animator>& animator : m_Animators)
    {
        if (!animator)
            continue;
        animator->Play(stateHash, layer, 0.0f);
        // A trigger still set from before would pull the animator out of the state it was just put
        // in. The loop starts at 1 and leaves value 0 alone.
        for (int32_t t = 1; t <= static_cast<int32_t>(CombatTrigger::Stagger); ++t)
            animator->ResetTrigger(feedback_detail::HashOf(EnumText(static_cast<CombatTrigger>(t)).c_str()));
        animator->SetInteger(LocomotionParameter(), 0);
    }
}

int32_t CombatFeedbackView::GetDefaultStateHash() const
{
    return OrvanEngine::Animator::StringToHash(defaultStateName ? defaultStateName : OrvanEngine::String::New("Idle"));
}

void CombatFeedbackView::PlayDefaultState()
{
    if (!m_Animators.empty())
        PlayState(GetDefaultStateHash(), 0);
}

void CombatFeedbackView::SetFloatParameter(int32_t hash, float value)
{
    if (m_Animators.empty())
        return;
    for (const OrvanEngine::Ref<OrvanEngine::Animator>& animator : m_Animators)
        if (animator)
            animator->SetFloat(hash, value);
}

// The first live animator speaks for the whole group; with none the snapshot is a default one.
AnimatorStateSnapshot CombatFeedbackView::GetStateSnapshot(int32_t layer) const
{
    for (const OrvanEngine::Ref<OrvanEngine::Animator>& animator : m_Animators)
        if (animator)
            return AnimatorStateSnapshot::From(animator->GetCurrentAnimatorStateInfo(layer));
    return {};
}

std::string CombatFeedbackView::get_ModelName() const { return get_gameObject()->get_name()->ToUTF8(); }

size_t CombatFeedbackView::get_AnimatorCount() const
{
    size_t live = 0;
    for (const OrvanEngine::Ref<OrvanEngine::Animator>& animator : m_Animators)
        live += animator ? 1 : 0;
    return live;
}

// True only if every live animator has the state. The flag makes a model without live animators
// answer false, where the loop alone would find nothing missing.
bool CombatFeedbackView::HasState(int32_t layer, int32_t stateHash) const
{
    bool any = false;
    for (const OrvanEngine::Ref<OrvanEngine::Animator>& animator : m_Animators)
    {
        if (!animator)
            continue;
        if (!animator->HasState(layer, stateHash))
            return false;
        any = true;
    }
    return any;
}
} // namespace Game::Hud
