#include "Game/Hud/CharacterViews/CombatFeedbackView.h"

#include <algorithm>
#include <array>
#include <cmath>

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
class GameCombatFacts final : public ICombatFacts
{
public:
    bool IsSuspended() override { return false; }
    int32_t TotalBonus(Character* c, int32_t kind) override { return c ? c->GetTotalBonus(kind) : 0; }
};

int32_t HashOf(const char* name) { return OrvanEngine::Animator::StringToHash(OrvanEngine::String::New(name)); }
} // namespace feedback_detail

std::shared_ptr<ICombatFacts> MakeGameCombatFacts() { return std::make_shared<feedback_detail::GameCombatFacts>(); }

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

CombatAnimationRouter::CombatAnimationRouter(ICombatAnimationTarget& target, ICombatViewSource& source, std::shared_ptr<ICombatFacts> facts)
    : m_Target(target), m_Source(source), m_Facts(facts ? std::move(facts) : MakeGameCombatFacts())
{
}

CombatAnimationRouter::~CombatAnimationRouter() { UnsubscribeAll(); }

void CombatAnimationRouter::AddRule(Rule rule)
{
    if (!rule.condition)
    {
        LogError("Combat views: " + rule.Text() + " has no condition; it matches always at priority 0");
        rule.condition = std::make_shared<DefaultFeedbackCondition>();
    }
    const int32_t key = rule.key;
    auto [it, added] = m_RulesByKey.try_emplace(key);
    it->second.push_back(std::move(rule));
    if (added)
        Subscribe(key);
}

#define GAME_COMBAT_GAME_KEYS(X)                                                                                                    \
    X(0, AttackStarted, 017) X(1, PointActionStarted, 018) X(2, StatusEffectStarted, 027) X(3, StatusEffectExpired, 028)            \
        X(4, EffectTriggered, 029) X(5, CharacterDied, 013) X(9, BattlefieldCleared, 036) X(10, CharacterRevived, 014) X(11, HeroCue, 015)
#define GAME_COMBAT_UI_KEYS(X) \
    X(6, ScriptedCueA, UiEvent024Handler) X(7, ScriptedCueB, UiEvent025Handler) X(8, ScriptedCueC, UiEvent026Handler) \
        X(12, CharacterEffectShown, UiEvent031Handler) X(13, EffectRequested, UiEvent032Handler)

void CombatAnimationRouter::Subscribe(int32_t key)
{
    if (key == kCombatEventKeyNone)
        return;
    if (key < 0 || key >= kCombatEventKeyCount)
    {
        LogError("Combat views: no event has the key " + std::to_string(key) + "; nothing is subscribed for it");
        return;
    }
    if (m_Subscribed[key])
        return;
    IGameEvents* events = ServiceRegistry::get_Events();
    IUiEvents* ui = Ui::ServiceRegistry::get_Events();
    switch (key)
    {
#define GAME_COMBAT_ADD_GAME(k, Name, nnn)                                                           \
    case k:                                                                                          \
        if (!events)                                                                                 \
            return;                                                                                  \
        events->add_##Name(GameEvent##nnn##Handler::BindRaw<&CombatAnimationRouter::OnKey##k>(this)); \
        break;
        GAME_COMBAT_GAME_KEYS(GAME_COMBAT_ADD_GAME)
#undef GAME_COMBAT_ADD_GAME
#define GAME_COMBAT_ADD_UI(k, Name, Handler)                                          \
    case k:                                                                           \
        if (!ui)                                                                      \
            return;                                                                   \
        ui->add_##Name(Handler::BindRaw<&CombatAnimationRouter::OnKey##k>(this));     \
        break;
        GAME_COMBAT_UI_KEYS(GAME_COMBAT_ADD_UI)
#undef GAME_COMBAT_ADD_UI
    default: return;
    }
    m_Subscribed[key] = true;
}

void CombatAnimationRouter::SubscribeResets()
{
    Subscribe(10);
    Subscribe(11);
}

void CombatAnimationRouter::UnsubscribeAll()
{
    IGameEvents* events = ServiceRegistry::get_Events();
    IUiEvents* ui = Ui::ServiceRegistry::get_Events();
    // Every event of the table, added or not: a removal of a handler never added changes nothing.
    if (events)
    {
#define GAME_COMBAT_REMOVE_GAME(k, Name, nnn) events->remove_##Name(GameEvent##nnn##Handler::BindRaw<&CombatAnimationRouter::OnKey##k>(this));
        GAME_COMBAT_GAME_KEYS(GAME_COMBAT_REMOVE_GAME)
#undef GAME_COMBAT_REMOVE_GAME
    }
    if (ui)
    {
#define GAME_COMBAT_REMOVE_UI(k, Name, Handler) ui->remove_##Name(Handler::BindRaw<&CombatAnimationRouter::OnKey##k>(this));
        GAME_COMBAT_UI_KEYS(GAME_COMBAT_REMOVE_UI)
#undef GAME_COMBAT_REMOVE_UI
    }
    std::fill(std::begin(m_Subscribed), std::end(m_Subscribed), false);
}
#undef GAME_COMBAT_GAME_KEYS
#undef GAME_COMBAT_UI_KEYS

void CombatAnimationRouter::Dispatch(int32_t key, Character* character, int32_t value1, int32_t value2)
{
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

void CombatAnimationRouter::ResetIfOwner(Character* character)
{
    if (character && character == m_Source.GetCharacter())
        m_Target.ResetState();
}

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

void CombatFeedbackView::Initialize(CharacterView* view)
{
    if (m_Initialized)
        return;
    m_Owner = view;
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
    accesses.reserve(m_Animators.size());
    std::vector<IAnimatorAccess*> group;
    for (const OrvanEngine::Ref<OrvanEngine::Animator>& animator : m_Animators)
    {
        accesses.emplace_back(animator);
        group.push_back(&accesses.back());
    }
    AnimatorGroupSync(std::move(group)).Run();
}

void CombatFeedbackView::Reinitialize()
{
    BuildAnimators();
    PlayDefaultState();
    ++m_Reinitialized;
    const std::string state = defaultStateName ? defaultStateName->ToUTF8() : std::string("Idle");
    Log("Combat views: " + get_gameObject()->get_name()->ToUTF8() + " starts its " + std::to_string(get_AnimatorCount()) + " animators over in " + state + " at frame " +
        std::to_string(OrvanEngine::Time::get_frameCount()));
}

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
                rule.condition = std::shared_ptr<ICombatAnimationCondition>(kept.Get(), [kept](ICombatAnimationCondition*) {});
            }
            m_Router->AddRule(std::move(rule));
        }
    m_Router->SubscribeResets();
}

void CombatFeedbackView::OnEnable() { CreateRouter(); }

void CombatFeedbackView::OnDisable()
{
    if (m_Router)
        m_Router->UnsubscribeAll();
    m_Router.reset();
}

Character* CombatFeedbackView::GetCharacter() { return m_Owner ? m_Owner->get_Character() : nullptr; }
bool CombatFeedbackView::IsDisplayOnly() { return m_Owner && m_Owner->get_IsPreview(); }

float CombatFeedbackView::SpeedFactor(float progress, float current, float base, float blend, float curveValue)
{
    (void)progress;
    if (OrvanEngine::Mathf::Approximately(base, 0.0f) || !std::isfinite(base) || !std::isfinite(current))
        return 0.01f;
    const float ratio = current / base;
    const float value = (1.0f + (ratio - 1.0f) * std::clamp(blend, 0.0f, 1.0f)) * curveValue;
    return std::isfinite(value) ? std::clamp(value, 0.01f, 10.0f) : 0.01f;
}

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
    if (OrvanEngine::Mathf::Approximately(base, 0.0f))
    {
        LogWarning("Combat views: " + get_gameObject()->get_name()->ToUTF8() + " has a base speed of 0; its animators run at 0.01");
        SetFloatParameter(SpeedParameter(), 0.01f);
        return;
    }
    const float curve = speedCurve ? speedCurve->Evaluate(p) : 1.0f;
    SetFloatParameter(SpeedParameter(), SpeedFactor(p, current, base, speedBlend, curve));
}

namespace
{
bool s_TriggerTrace = false;

// `triggers` logs every fired trigger from now on, `triggers off` stops it.
class TriggerTraceCommand final : public IGameOperation
{
public:
    explicit TriggerTraceCommand(const std::vector<std::string>& words)
    {
        if (words.size() > 1 || (words.size() == 1 && words[0] != "off"))
            ThrowArgument("usage: triggers [off]");
        m_On = words.empty();
    }
    // The routine takes its value along: the console drops the command once the routine is made.
    OrvanEngine::Enumerator Run() override
    {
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

void CombatFeedbackView::PlayState(int32_t stateHash, int32_t layer)
{
    for (const OrvanEngine::Ref<OrvanEngine::Animator>& animator : m_Animators)
    {
        if (!animator)
            continue;
        animator->Play(stateHash, layer, 0.0f);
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
