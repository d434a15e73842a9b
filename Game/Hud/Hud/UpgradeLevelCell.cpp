/*
 * Fills an upgrade row from the progression that IUpgradeProgression::Current() holds and turns a
 * tap into a purchase. Bind comes first: it stores the entry and level, sets the tint and title,
 * and leaves the row inactive. A later Refresh(true, level) reads the player's standing and sets
 * pips, bar, price, texts and state in one pass. OnTap buys whatever m_Entry and m_Level hold at
 * that moment, so those two fields tie what is shown to what is paid for. The factory at the end
 * makes the cells and hands them back to their pool.
 */
#include "Game/Hud/Hud/UpgradeLevelCell.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Hud/Hud/HudController.h"
#include "Game/Menus/MenuHelper.h"
#include "Game/Menus/MenuManager.h"
#include "Game/Presentation/Text/TextUtils.h"
#include "ScriptApi/Canvas.h"
#include "ScriptApi/System.h"

namespace Game::Hud
{
std::shared_ptr<IUpgradeProgression>& IUpgradeProgression::Current()
{
    // Callers get a reference to this one shared slot, so assigning through it swaps the
    // progression for all cells at once. It starts out null, which is why the cell's methods test
    // the pointer before use.
    static std::shared_ptr<IUpgradeProgression> s_Current;
    return s_Current;
}

float UpgradeBarValue(float ratio)
{
    // The negated test also catches NaN, which std::clamp would let through; it becomes 0. Zero
    // and negative ratios are returned as they are.
    if (!(ratio > 0.0f))
        return std::isnan(ratio) ? 0.0f : ratio;
    // A level just begun still shows on the bar: 0.02 gives 0.1, 0.5 stays 0.5 and 1.7 gives 1.
    return std::clamp(ratio, 0.1f, 1.0f);
}

std::string UpgradeCountText(const UpgradeProgress& progress)
{
    if (progress.maxed)
        return std::string();
    // snprintf cuts a longer text at 95 characters instead of overrunning. The formatted numbers
    // are temporaries that live until the call ends, so their c_str() pointers hold for it.
    char text[96];
    std::snprintf(text, sizeof text, UpgradeLevelCell::kCountPattern, MenuHelper::FormatNumber(progress.have).c_str(), MenuHelper::FormatNumber(progress.need).c_str());
    return text;
}

namespace
{
Player* CellPlayer()
{
    IGameModel* model = ServiceRegistry::get_Game();
    return model ? model->get_Player() : nullptr;
}

OrvanEngine::Color Colour(const float (&c)[4]) { return OrvanEngine::Color(c[0], c[1], c[2], c[3]); }

OrvanEngine::Ref<OrvanEngine::Sprite> CellSprite(const char* name)
{
    Ui::ISpriteCache* cache = Ui::ServiceRegistry::get_SpriteCache();
    return cache ? cache->GetLoadedSprite(UpgradeLevelCell::kSheet, name) : nullptr;
}

void Show(const OrvanEngine::Ref<OrvanEngine::GameObject>& go, bool on)
{
    if (go)
        go->SetActive(on);
}
} // namespace

void UpgradeLevelCell::Awake()
{
    m_CellButton = GetComponent<OrvanEngine::UI::Button>();
    if (m_CellButton)
        m_CellButton->get_onClick()->AddListener(OrvanEngine::ScriptAction<>(OrvanEngine::RefTo(this), &UpgradeLevelCell::OnTap));
    m_Pips.clear();
    // Inactive pips are collected too. The order found here is the level order that Refresh counts
    // by.
    if (PipsRoot)
        for (const OrvanEngine::Ref<OrvanEngine::UI::Image>& pip : PipsRoot->GetComponentsInChildren<OrvanEngine::UI::Image>(true))
            m_Pips.push_back(pip);
    if (BuyHighlight)
        BuyHighlight->set_enabled(false);
}

void UpgradeLevelCell::SetText(const OrvanEngine::Ref<OrvanEngine::UI::Text>& label, const std::string& text)
{
    if (label)
        label->set_text(OrvanEngine::String::New(text));
}

void UpgradeLevelCell::Bind(std::string entry, int32_t level, bool styleB)
{
    m_Entry = std::move(entry);
    m_Level = level;
    if (Background)
        Background->set_color(Colour(styleB ? kStyleB : kStyleA));
    IUpgradeProgression* progression = IUpgradeProgression::Current().get();
    SetText(TitleText, progression ? TextUtils::ToUpper(progression->Title(m_Entry)) : std::string());
    // An inactive Refresh puts out the highlight and clears m_IsActive; pips, price and state wait
    // for an active one.
    Refresh(false, level);
}

std::string UpgradeLevelCell::LevelLabel() const
{
    // m_Level picks the value, which is formatted and then placed in the label by the progression.
    // The result is empty without one.
    IUpgradeProgression* progression = IUpgradeProgression::Current().get();
    return progression ? progression->LevelLabel(m_Entry, MenuHelper::FormatNumber(progression->LevelValue(m_Entry, m_Level))) : std::string();
}

void UpgradeLevelCell::Refresh(bool active, int32_t level)
{
    m_IsActive = active;
    IUpgradeProgression* progression = IUpgradeProgression::Current().get();
    Player* player = CellPlayer();
    // On this path m_Level, m_State and the texts stay as they were, while m_IsActive already
    // holds what the caller asked for, even if the progression or player is absent.
    if (!active || !progression || !player)
    {
        if (BuyHighlight)
            BuyHighlight->set_enabled(false);
        return;
    }
    m_Level = level;
    SetText(PriceText, MenuHelper::FormatNumber(progression->Price(m_Entry, level)));
    for (size_t i = 0; i < m_Pips.size(); ++i)
    {
        const OrvanEngine::Ref<OrvanEngine::UI::Image>& pip = m_Pips[i];
        pip->set_enabled(true);
        // Levels count from 1 and pips from 0, so pip 0 asks for level 1 and pip 4 for level 5.
        const bool reached = progression->HasReached(*player, m_Entry, static_cast<int32_t>(i) + 1);
        pip->set_color(reached ? OrvanEngine::Color(1, 1, 1, 1) : Colour(kUpgradeUnreachedPip));
        // Moving each pip to the front in turn reverses them: 1, 2, 3 end up as 3, 2, 1 among the
        // siblings. m_Pips keeps its own order, so another Refresh gives the same result.
        pip->get_transform()->SetAsFirstSibling();
    }
    const UpgradeProgress progress = progression->Progress(*player, m_Entry, level);
    if (ProgressSlider)
        ProgressSlider->SetValue(UpgradeBarValue(progress.ratio));
    // A locked entry takes the open look even at a reached level; the owned look needs it both
    // unlocked and reached.
    const bool open = progression->IsLocked(*player, m_Entry) || !progression->HasReached(*player, m_Entry, level);
    if (open)
    {
        // LevelLabel reads m_Level, so the assignment above has to come first.
        SetText(LevelText, LevelLabel());
        Show(DoneMark, false);
        if (Icon)
        {
            Icon->set_sprite(CellSprite(kOpenSprite));
            Icon->set_color(OrvanEngine::Color(1, 1, 1, 1));
        }
        SetText(ProgressText, UpgradeCountText(progress));
        Show(ProgressRoot, true);
        if (PriceText)
            PriceText->get_gameObject()->SetActive(true);
        const bool buyable = progression->CanBuy(*player, m_Entry, level);
        if (BuyHighlight)
            BuyHighlight->set_enabled(buyable);
        m_State = buyable ? kBuyState : kWaitState;
    }
    else
    {
        // Both branches set the same parts, each undoing what the other hid or showed, so a row
        // can change between open and owned in either direction.
        if (BuyHighlight)
            BuyHighlight->set_enabled(false);
        Show(ProgressRoot, false);
        if (PriceText)
            PriceText->get_gameObject()->SetActive(false);
        SetText(ProgressText, std::string());
        SetText(LevelText, progression->OwnedLabel());
        Show(DoneMark, true);
        if (Icon)
        {
            Icon->set_sprite(CellSprite(kDoneSprite));
            Icon->set_color(Colour(kUpgradeDoneIcon));
        }
        m_State = kOwnedState;
    }
    // The caption is looked up by m_State, so this has to follow the branches that choose it.
    SetText(StateCaption, TextUtils::ToUpper(progression->Caption(m_State)));
}

void UpgradeLevelCell::OnTap()
{
    const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager();
    IUpgradeProgression* progression = IUpgradeProgression::Current().get();
    Player* player = CellPlayer();
    // A tap while a window opens or closes buys nothing.
    if ((manager && manager->get_IsBusy()) || !progression || !player)
        return;
    // The purchase comes before the HUD lookup: with no HUD or state button the level is still
    // bought and just the flight is left out.
    const double paid = progression->Purchase(*player, m_Entry, m_Level);
    const OrvanEngine::Ref<HudController> hud = HudController::Current();
    // The negated comparison rejects NaN as well as 0, and isfinite rejects an infinite price.
    if (!(paid > 0.0) || !std::isfinite(paid) || !hud || !StateButton)
        return;
    // The manager may be null here, since a tap is refused for a busy manager but not for an
    // absent one.
    const OrvanEngine::Ref<OrvanEngine::Camera> camera = manager ? manager->get_UiCamera() : OrvanEngine::Ref<OrvanEngine::Camera>();
    const OrvanEngine::Vector2 point = OrvanEngine::RectTransformUtility::WorldToScreenPoint(camera, StateButton->get_position());
    hud->FlyGain(kPriceCurrency, paid, point);
}

OrvanEngine::Ref<UpgradeLevelCell> UpgradeLevelCellFactory::Create()
{
    const OrvanEngine::Ref<OrvanEngine::GameObject> go = m_Objects.Create();
    OrvanEngine::Ref<UpgradeLevelCell> cell = go->GetComponent<UpgradeLevelCell>();
    // A prefab without the cell (or none at all) still gives a working, empty one.
    if (!cell)
    {
        if (!go->GetComponent<OrvanEngine::RectTransform>())
            go->AddComponent<OrvanEngine::RectTransform>();
        cell = go->AddComponent<UpgradeLevelCell>();
    }
    // This comes last so that a cell leaves inactive whether it came with the prefab or was added
    // above.
    go->SetActive(false);
    return cell;
}

void UpgradeLevelCellFactory::Recycle(const OrvanEngine::Ref<UpgradeLevelCell>& cell)
{
    // The pool deals in game objects, so the cell is handed back through the object it sits on.
    if (cell)
        m_Objects.Recycle(cell->get_gameObject());
}

void UpgradeLevelCellFactory::Destroy(const OrvanEngine::Ref<UpgradeLevelCell>& cell)
{
    if (cell)
        m_Objects.Destroy(cell->get_gameObject());
}

void RegisterUpgradeLevelCellClasses(OrvanEngine::ScriptImageBuilder& img)
{
    // The compiler checks the member pointers but not the name strings, so renaming a member does
    // not carry its string along.
    img.Class<UpgradeLevelCell>("Game", "UpgradeLevelCell")
        .Base<OrvanEngine::MonoBehaviour>()
        .Field("Background", &UpgradeLevelCell::Background)
        .Field("DoneMark", &UpgradeLevelCell::DoneMark)
        .Field("LevelText", &UpgradeLevelCell::LevelText)
        .Field("TitleText", &UpgradeLevelCell::TitleText)
        .Field("BuyHighlight", &UpgradeLevelCell::BuyHighlight)
        .Field("StateButton", &UpgradeLevelCell::StateButton)
        .Field("StateCaption", &UpgradeLevelCell::StateCaption)
        .Field("ProgressRoot", &UpgradeLevelCell::ProgressRoot)
        .Field("PriceText", &UpgradeLevelCell::PriceText)
        .Field("ProgressSlider", &UpgradeLevelCell::ProgressSlider)
        .Field("Icon", &UpgradeLevelCell::Icon)
        .Field("ProgressText", &UpgradeLevelCell::ProgressText)
        .Field("PipsRoot", &UpgradeLevelCell::PipsRoot)
        .Method("Awake", &UpgradeLevelCell::Awake)
        .Method("OnTap", &UpgradeLevelCell::OnTap);
}
} // namespace Game::Hud
