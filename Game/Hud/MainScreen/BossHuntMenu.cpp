/*
 * Turns the stage table and the player's progress into window content. OpenStage takes the next
 * stage from BossHuntStages::Current, copies it with its linked stage into an InputParameter and
 * has the menu manager open the window with it. OnOpened takes the copies over, fills the rows
 * through RefreshTexts and starts a routine on the window that calls FollowStep once a frame. A
 * new OnOpened, OnOpenRoutine and the closing end that routine through StopFollowing, so no two
 * run side by side. The lookups rest on the order and the links that Read enforces.
 */
#include "Game/Hud/MainScreen/BossHuntMenu.h"

#include <cfenv>
#include <cmath>
#include <limits>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Base/Json.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Menus/MenuHelper.h"
#include "Game/Menus/MenuManager.h"
#include "Game/Screens/Windows/ScrollListMenu.h"
#include "Game/Utilities/Localization/LocalizedText.h"
#include "ScriptApi/Resources.h"

namespace Game
{
namespace
{
void HuntLog(const std::string& text) { Log(std::string(BossHuntMenu::kLogPrefix) + text); }

void HuntText(const OrvanEngine::Ref<OrvanEngine::UI::Text>& label, const std::string& text)
{
    if (label)
        label->set_text(OrvanEngine::String::New(text));
}

// Must not return: HuntInt and Read use the tested value right after the check and have no exit of
// their own.
[[noreturn]] void HuntRefuse(const std::string& field, const std::string& problem)
{
    ThrowArgument(std::string(BossHuntStages::kPath) + ": field " + field + ": " + problem);
}

// The kind and the whole-number test come before GetInt64, and the range is tested on 64 bits
// before the cast, so 2147483648 is refused and not wrapped. A missing field is refused too, not
// read as 0.
int32_t HuntInt(const JsonIn& in, const std::string& at, const char* field)
{
    JsonIn v(nullptr, false);
    if (!in.FindMember(field, v) || v.GetKind() != JsonIn::Kind::Number || !v.IsInteger() || v.GetInt64() < 0 || v.GetInt64() > INT32_MAX)
        HuntRefuse(at + "." + field, "a whole number from 0 to 2147483647 is needed");
    return static_cast<int32_t>(v.GetInt64());
}
} // namespace

BossHuntStages BossHuntStages::Read(const std::string& text)
{
    BossHuntStages table;
    json_detail::Parse(text, 0, false, [&](const JsonIn& in) {
        JsonIn list(nullptr, false);
        if (in.GetKind() != JsonIn::Kind::Object || !in.FindMember("stages", list) || list.GetKind() != JsonIn::Kind::Array)
            HuntRefuse("stages", "a list of stages is needed");
        for (int32_t i = 0; i < list.Size(); ++i)
        {
            const std::string at = "stages[" + std::to_string(i) + "]";
            const JsonIn s = list.Element(i);
            if (s.GetKind() != JsonIn::Kind::Object)
                HuntRefuse(at, "an object is needed");
            BossHuntStage stage;
            JsonIn id(nullptr, false);
            if (!s.FindMember("id", id) || id.GetKind() != JsonIn::Kind::String || id.GetString().empty())
                HuntRefuse(at + ".id", "a name is needed");
            stage.id = id.GetString();
            if (table.Find(stage.id))
                HuntRefuse(at + ".id", "the stage '" + stage.id + "' comes twice");
            stage.threshold = HuntInt(s, at, "threshold");
            // NextAbove returns the first stage over the progress and so needs strictly rising
            // thresholds: after 100, another 100 is refused and 101 passes. The first stage may
            // start at 0.
            if (!table.stages.empty() && stage.threshold <= table.stages.back().threshold)
                HuntRefuse(at + ".threshold", "the thresholds must rise from stage to stage");
            stage.factor = HuntInt(s, at, "factor");
            stage.figureA = HuntInt(s, at, "figureA");
            stage.figureB = HuntInt(s, at, "figureB");
            stage.figureC = HuntInt(s, at, "figureC");
            JsonIn linked(nullptr, false);
            if (s.FindMember("linked", linked))
            {
                if (linked.GetKind() != JsonIn::Kind::String)
                    HuntRefuse(at + ".linked", "a stage's name or an empty text is needed");
                stage.linked = linked.GetString();
            }
            table.stages.push_back(std::move(stage));
        }
        JsonIn tiers(nullptr, false);
        const bool hasTiers = in.FindMember("tiers", tiers);
        if (hasTiers && tiers.GetKind() != JsonIn::Kind::Array)
            HuntRefuse("tiers", "a list of tier records is needed");
        for (int32_t i = 0; hasTiers && i < tiers.Size(); ++i)
        {
            const std::string at = "tiers[" + std::to_string(i) + "]";
            const JsonIn t = tiers.Element(i);
            if (t.GetKind() != JsonIn::Kind::Object)
                HuntRefuse(at, "an object is needed");
            ModeTierRecord record;
            record.tier = HuntInt(t, at, "tier");
            // Ties each tier to its place, record 0 being tier 1; FindTier computes its index from
            // this.
            if (record.tier != i + 1)
                HuntRefuse(at + ".tier", "the tiers must count up from 1 (" + std::to_string(i + 1) + " is next)");
            for (auto [field, target] : {std::pair{"name", &record.name}, std::pair{"icon", &record.icon}})
            {
                JsonIn v(nullptr, false);
                if (!t.FindMember(field, v) || v.GetKind() != JsonIn::Kind::String || v.GetString().empty())
                    HuntRefuse(at + "." + field, "a text is needed");
                *target = v.GetString();
            }
            table.tiers.push_back(std::move(record));
        }
        // Runs once all stages are in, so that a stage can link to one further down the list.
        for (size_t i = 0; i < table.stages.size(); ++i)
            if (!table.stages[i].linked.empty() && !table.Find(table.stages[i].linked))
                HuntRefuse("stages[" + std::to_string(i) + "].linked", "no stage '" + table.stages[i].linked + "'");
    });
    return table;
}

const BossHuntStages& BossHuntStages::Current()
{
    // Both failures are answered with an empty table, not an exception, so the static counts as
    // initialised and the asset is not tried again. OpenStage then finds no stage and returns
    // false.
    static const BossHuntStages table = [] {
        const OrvanEngine::Ref<OrvanEngine::TextAsset> asset = OrvanEngine::Resources::Load<OrvanEngine::TextAsset>(kPath);
        if (!asset)
        {
            LogError(std::string(BossHuntMenu::kLogPrefix) + "no stages at " + kPath);
            return BossHuntStages();
        }
        try
        {
            return Read(asset->get_text()->ToUTF8());
        }
        catch (const std::exception& e)
        {
            LogError(std::string(BossHuntMenu::kLogPrefix) + ErrorMessage(e));
            return BossHuntStages();
        }
    }();
    return table;
}

const ModeTierRecord* BossHuntStages::FindTier(int32_t tier) const
{
    // The lower bound matters for 0, which would pass the size test and index before the list.
    // With 3 tiers, 1 to 3 give indices 0 to 2.
    if (tier < 1 || static_cast<size_t>(tier) > tiers.size())
        return nullptr;
    return &tiers[static_cast<size_t>(tier - 1)];
}

const BossHuntStage* BossHuntStages::Find(const std::string& id) const
{
    for (const BossHuntStage& stage : stages)
        if (stage.id == id)
            return &stage;
    return nullptr;
}

const BossHuntStage* BossHuntStages::NextAbove(int32_t progress) const
{
    // Strictly above: with thresholds 100 and 250, a progress of 99 gives the first stage, 100
    // already the second, 250 none.
    for (const BossHuntStage& stage : stages)
        if (stage.threshold > progress)
            return &stage;
    return nullptr;
}

double BossHuntMenu::Strength(const Player* player)
{
    if (!player)
        return 0;
    // The index is checked before the hero is asked for. Without a usable hero the level alone
    // counts; level 12 beside a hero's 30 gives 30.
    const bool hero = player->activeCharacterIndex >= 0 && static_cast<size_t>(player->activeCharacterIndex) < player->characters.size();
    const Character* active = hero ? player->get_ActiveCharacter() : nullptr;
    return std::max<double>(player->level, active ? active->Int1 : 0);
}

double BossHuntMenu::ScaledAmount(double strength, int32_t factor)
{
    // Has to leave before the lower limit below, which would turn the 0 into 1.
    if (factor == 0)
        return 0;
    double x = strength * factor;
    // Keeps zero, negative and not-a-number products away from log10: strength 0 with factor 5
    // gives 1.
    if (std::isnan(x) || x < 1)
        x = 1;
    if (!std::isfinite(x))
        x = std::numeric_limits<double>::max();
    // The power of ten above x, which brings x / b to at least 0.1 and below 1. For 1665, b is
    // 10000, 16.65 rounds to 17 and the result is 1700; 1250 stands at 12.5 and gives 1200.
    const double b = std::pow(10.0, std::floor(std::log10(x)) + 1);
    // Near the top of the double range the power overflows to infinity. Going on would multiply
    // infinity by zero, so x is returned unrounded.
    if (!std::isfinite(b))
        return x;
    // Two decimals of x / b, a half going to the even digit (the default rounding mode).
    const int mode = std::fegetround();
    // nearbyint obeys the current rounding mode, so the mode is set for this one call and then put
    // back.
    std::fesetround(FE_TONEAREST);
    const double digits = std::nearbyint(x / b * 100.0);
    std::fesetround(mode);
    return b * digits / 100.0;
}

void BossHuntMenu::OnAwake()
{
    // Taken before any following moves the anchor; FollowStep hands over this resting place each
    // time, not the current one.
    if (Anchor)
        m_AnchorHome = Anchor->get_localPosition();
}

void BossHuntMenu::OnOpened(const OrvanEngine::Ref<OrvanEngine::ScriptObject>& parameters)
{
    // Comes first, so that opening again does not overwrite the handle of a routine still running.
    StopFollowing();
    // Without parameters (the menu check's opening) an empty stage shows and nothing follows.
    if (!parameters)
    {
        m_View = nullptr;
        m_Stage = BossHuntStage();
        m_Linked.reset();
        RefreshTexts();
        return;
    }
    auto* boxed = dynamic_cast<InputParameter*>(parameters.Get());
    if (!boxed)
        ThrowInvalidCast("Specified cast is not valid.");
    m_View = boxed->BosshuntView;
    m_Stage = boxed->Stage;
    m_Linked = boxed->Linked;
    RefreshTexts();
    // The content is still inactive while its window loads it: the window runs the routine.
    auto* window = dynamic_cast<ScrollListMenu*>(Opener.Get());
    if (!window)
        ThrowInvalidCast("Specified cast is not valid.");
    // Kept because the routine has to be stopped on the object that started it, which is not this
    // menu.
    m_FollowHost = OrvanEngine::RefTo(window);
    m_Follow = window->StartCoroutine(FollowRoutine(OrvanEngine::WeakRef<BossHuntMenu>(OrvanEngine::RefTo(this))));
}

OrvanEngine::Enumerator BossHuntMenu::FollowRoutine(OrvanEngine::WeakRef<BossHuntMenu> self)
{
    // Never ends by itself: one placement now, then one a frame until the window's show stops it.
    for (;;)
    {
        const OrvanEngine::Ref<BossHuntMenu> menu = self.Lock();
        if (!menu)
            co_return;
        menu->FollowStep();
        co_yield nullptr;
    }
}

void BossHuntMenu::FollowStep()
{
    auto* window = dynamic_cast<ScrollListMenu*>(Opener.Get());
    if (!window)
        ThrowInvalidCast("Specified cast is not valid.");
    window->AlignToAnchor(Anchor, m_AnchorHome);
}

OrvanEngine::Enumerator BossHuntMenu::OnOpenRoutine(OrvanEngine::Ref<OrvanEngine::ScriptObject>)
{
    // The body has no co_yield or co_return and so is a plain function: the following stops at the
    // call itself, not when the returned routine is stepped.
    StopFollowing();
    HuntLog("the window is open; the panel stays where it followed to");
    return FinishedRoutine();
}

void BossHuntMenu::StopFollowing()
{
    if (m_Follow && m_FollowHost)
        m_FollowHost->StopCoroutine(m_Follow);
    // Cleared even when nothing ran, so a repeated call changes nothing and get_IsFollowing turns
    // false.
    m_Follow = nullptr;
    m_FollowHost = nullptr;
}

void BossHuntMenu::RefreshTexts()
{
    HuntText(TitleText, LocalizedText::Get(kTitleKey));
    IGameModel* model = ServiceRegistry::get_Game();
    // Without a model or a player the strength is 0; the amount is then 1 for a stage with a
    // factor and 0 for the empty stage.
    const double amount = ScaledAmount(Strength(model ? model->get_Player() : nullptr), m_Stage.factor);
    HuntText(AmountRow, MenuHelper::FormatNumber(amount));
    HuntText(FigureARow, MenuHelper::FormatNumber(m_Stage.figureA));
    // Shows the linked stage's figureB, not the one of the stage itself.
    HuntText(FigureBRow, m_Linked ? MenuHelper::FormatNumber(m_Linked->figureB) : std::string(kZeroText));
    HuntText(FigureCRow, MenuHelper::FormatNumber(m_Stage.figureC));
    HuntLog("stage " + m_Stage.id + ": amount " + MenuHelper::FormatNumber(amount) + ", figures " + MenuHelper::FormatNumber(m_Stage.figureA) + ", " +
            (m_Linked ? MenuHelper::FormatNumber(m_Linked->figureB) : std::string(kZeroText)) + ", " + MenuHelper::FormatNumber(m_Stage.figureC));
}

bool BossHuntMenu::OpenStage(const OrvanEngine::Ref<OrvanEngine::Transform>& tapped, const OrvanEngine::Ref<OrvanEngine::Component>& view, int32_t progress)
{
    const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager();
    if (!manager || manager->get_IsBusy())
        return false;
    const BossHuntStages& table = BossHuntStages::Current();
    const BossHuntStage* stage = table.NextAbove(progress);
    if (!stage)
    {
        HuntLog("no stage lies above " + std::to_string(progress) + " points");
        return false;
    }
    // Stage and link are copied by value, so the open menu holds no pointer into the table.
    auto content = OrvanEngine::New<InputParameter>();
    content->BosshuntView = view;
    content->Stage = *stage;
    if (const BossHuntStage* linked = stage->linked.empty() ? nullptr : table.Find(stage->linked))
        content->Linked = *linked;
    auto window = OrvanEngine::New<ScrollListMenu::InputParameters>();
    window->CenterOnTm = tapped;
    window->ContentParams = content;
    HuntLog("stage " + stage->id + " opens above " + std::to_string(progress) + " points");
    manager->OpenMenu(kWindowId, kMenuId, window, false);
    return true;
}
} // namespace Game
