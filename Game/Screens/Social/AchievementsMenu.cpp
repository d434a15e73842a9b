#include "Game/Screens/Social/AchievementsMenu.h"

#include <cstdio>

#include "Game/AppServices/Achievements/AchievementLog.h"
#include "Game/AppServices/Achievements/AchievementReporter.h"
#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Bootstrap/UiBootstrap.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/CoreServices/GameCenterService.h"
#include "Game/Events/GameEvents.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Operations/SaveOps.h"
#include "Game/Presentation/Text/TextUtils.h"
#include "Game/Screens/Social/RankingList.h"
#include "Game/Utilities/Localization/LocalizedText.h"
#include "ScriptApi/Canvas.h"
#include "ScriptApi/Resources.h"
#include "ScriptApi/System.h"

namespace Game
{
namespace
{
using App::AchievementLog;
using App::AchievementReporter;

Player* AchievementsPlayer()
{
    IGameModel* game = ServiceRegistry::get_Game();
    return game ? game->get_Player() : nullptr;
}

void AchievementsSetText(const OrvanEngine::Ref<OrvanEngine::UI::Text>& label, const std::string& text)
{
    if (label)
        label->set_text(OrvanEngine::String::New(text));
}

std::string AchievementsPosition(float value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", static_cast<double>(value));
    return text;
}
} // namespace

void AchievementRow::Awake()
{
    if (ClaimButton && !m_Listening)
    {
        ClaimButton->get_onClick()->AddListener(OrvanEngine::ScriptAction<>(OrvanEngine::RefTo(this), &AchievementRow::OnClaimClicked));
        m_Listening = true;
    }
}

void AchievementRow::Setup(const std::string& id, int32_t level, bool oddRow)
{
    m_Id = id;
    m_OddRow = oddRow;
    // The two row tints at 0.2 over the panel, the first on odd rows (the first row is odd).
    if (Background)
        Background->set_color(oddRow ? OrvanEngine::Color(34 / 255.0f, 36 / 255.0f, 64 / 255.0f, 0.2f)
                                     : OrvanEngine::Color(53 / 255.0f, 57 / 255.0f, 98 / 255.0f, 0.2f));
    Refresh(true, level);
}

void AchievementRow::Refresh(bool visible, int32_t level)
{
    get_gameObject()->SetActive(visible);
    const App::AchievementDefinition* definition = AchievementLog::Find(m_Id);
    const Player* player = AchievementsPlayer();
    if (!definition)
    {
        AchievementsSetText(NameLabel, m_Id);
        if (Cell)
            Cell->ShowTextLayout(kLockedState, std::string());
        return;
    }
    const int64_t target = AchievementLog::TargetAt(*definition, level);
    TextContext name;
    name.Set("count", std::to_string(target));
    AchievementsSetText(NameLabel, LocalizedText::Get("achievements.measure." + definition->Measure, name));
    TextContext levels;
    levels.Set("level", std::to_string(level));
    levels.Set("highest", std::to_string(AchievementLog::HighestLevel()));
    AchievementsSetText(LevelLabel, LocalizedText::Get("achievements.level", levels));
    if (!Cell)
        return;
    if (player && AchievementLog::IsComplete(*player, m_Id))
        Cell->ShowTextLayout(kCompleteState, TextUtils::ToUpper(LocalizedText::Get("achievements.done")));
    else if (player && AchievementLog::IsClaimable(*player, m_Id, level))
        Cell->ShowTextLayout(kClaimableState, TextUtils::ToUpper(LocalizedText::Get("achievements.claim")));
    else
    {
        const int64_t measured = player ? AchievementReporter::Measured(*player, definition->Measure) : 0;
        Cell->ShowTextLayout(kLockedState, std::to_string(std::min(measured, target)) + "/" + std::to_string(target));
    }
}

void AchievementRow::OnClaimClicked()
{
    Player* player = AchievementsPlayer();
    if (!player)
        return;
    const int32_t level = AchievementLog::GetLevel(*player, m_Id);
    if (!AchievementLog::Claim(*player, m_Id))
    {
        Log(std::string(AchievementsMenu::kLogPrefix) + m_Id + " is not claimable at level " + std::to_string(level));
        return;
    }
    Log(std::string(AchievementsMenu::kLogPrefix) + m_Id + " claimed at level " + std::to_string(level));
    SaveOps::Save(player);
    if (const OrvanEngine::Ref<AchievementsMenu> menu = get_gameObject()->GetComponentInParent<AchievementsMenu>())
        menu->Refresh();
    else
        Refresh(true, AchievementLog::GetLevel(*player, m_Id));
}

void AchievementsMenu::OnAwake()
{
    m_Rows.clear();
    AchievementsSetText(TitleLabel, get_Title());
    if (Hint)
        Hint->SetActive(false);
    AchievementsSetText(PlatformLabel, TextUtils::ToUpper(LocalizedText::Get(kPlatformKey)));
    if (PlatformButton)
        PlatformButton->get_onClick()->AddListener(OrvanEngine::ScriptAction<>(OrvanEngine::RefTo(this), &AchievementsMenu::OnPlatformButton));
}

std::string AchievementsMenu::get_Title() const { return TextUtils::ToUpper(LocalizedText::Get(kTitleKey)); }

void AchievementsMenu::OnEnable()
{
    if (m_Subscribed)
        return;
    const OrvanEngine::Ref<AchievementsMenu> self = OrvanEngine::RefTo(this);
    if (IGameEvents* events = ServiceRegistry::get_Events())
    {
        events->add_CollectibleClaimed(GameEvent067Handler::Bind<&AchievementsMenu::OnAchievementChanged>(self));
        events->add_CurrencyChanged(GameEvent037Handler::Bind<&AchievementsMenu::OnAmountChanged>(self));
    }
    if (ICoreEvents* core = Core::ServiceRegistry::get_Events())
    {
        core->add_SocialStateChanged(CoreEvent1Handler::Bind<&AchievementsMenu::OnSignInChanged>(self));
        // The game service tells its sign-in here.
        core->add_AccountSignedIn(CoreEvent3Handler::Bind<&AchievementsMenu::OnAccountSignedIn>(self));
    }
    m_Subscribed = true;
    RefreshIfDirty();
}

void AchievementsMenu::OnDisable()
{
    if (!m_Subscribed)
        return;
    const OrvanEngine::Ref<AchievementsMenu> self = OrvanEngine::RefTo(this);
    if (IGameEvents* events = ServiceRegistry::get_Events())
    {
        events->remove_CollectibleClaimed(GameEvent067Handler::Bind<&AchievementsMenu::OnAchievementChanged>(self));
        events->remove_CurrencyChanged(GameEvent037Handler::Bind<&AchievementsMenu::OnAmountChanged>(self));
    }
    if (ICoreEvents* core = Core::ServiceRegistry::get_Events())
    {
        core->remove_SocialStateChanged(CoreEvent1Handler::Bind<&AchievementsMenu::OnSignInChanged>(self));
        core->remove_AccountSignedIn(CoreEvent3Handler::Bind<&AchievementsMenu::OnAccountSignedIn>(self));
    }
    m_Subscribed = false;
}

void AchievementsMenu::OnPlatformButton()
{
    Core::IGameCenterService* service = Core::ServiceRegistry::get_GameCenter();
    if (!service)
    {
        LogError(std::string(kLogPrefix) + "there is no game service");
        return;
    }
    if (service->get_IsAuthenticated())
    {
        Log(std::string(kLogPrefix) + "the game service's view opens");
        service->ShowAchievements();
        return;
    }
    Log(std::string(kLogPrefix) + "signing in to the game service first");
    // Set before asking: a service may answer within the call.
    m_PendingSignIn = true;
    service->Authenticate();
}

void AchievementsMenu::OnSignInChanged(SocialSessionState)
{
    if (!m_PendingSignIn)
        return;
    m_PendingSignIn = false;
    Core::IGameCenterService* service = Core::ServiceRegistry::get_GameCenter();
    if (service && service->get_IsAuthenticated())
    {
        Log(std::string(kLogPrefix) + "signed in; the game service's view opens");
        service->ShowAchievements();
    }
    else
        Log(std::string(kLogPrefix) + "the game service did not sign in");
}

void AchievementsMenu::OnAccountSignedIn(AccountProvider provider, AnyObject)
{
    if (provider == AccountProvider::GameService)
        OnSignInChanged(SocialSessionState::Connected);
}

void AchievementsMenu::OnAmountChanged(Player*, CurrencyKind, double amount, bool, const std::string&, CurrencyContext, double)
{
    if (amount > 0)
        m_Dirty = true;
}

void AchievementsMenu::RefreshIfDirty()
{
    if (m_Dirty)
        Refresh();
}

void AchievementsMenu::Rebuild()
{
    m_PendingSignIn = false;
    Clear();
    const Player* player = AchievementsPlayer();
    for (const std::string& id : AchievementLog::Ids())
        AddRow(id, player ? AchievementLog::GetLevel(*player, id) : 1);
    Refresh();
}

OrvanEngine::Ref<AchievementRow> AchievementsMenu::TakeRow()
{
    OrvanEngine::Ref<OrvanEngine::GameObject> go;
    const std::shared_ptr<Ui::CellPool> pool = Ui::ServiceRegistry::Get<Ui::CellPool>(Ui::UiService::ContentCellPool);
    if (pool)
    {
        go = pool->Get();
        if (go && !go->GetComponent<AchievementRow>())
        {
            pool->Release(go);
            go = nullptr;
        }
    }
    if (!go)
        if (const OrvanEngine::Ref<OrvanEngine::GameObject> prefab = OrvanEngine::Resources::Load<OrvanEngine::GameObject>(AchievementRow::kPrefabPath))
            go = OrvanEngine::Object::Instantiate(prefab).As<OrvanEngine::GameObject>();
    const OrvanEngine::Ref<AchievementRow> row = go ? go->GetComponent<AchievementRow>() : nullptr;
    if (!row)
        LogError(std::string(kLogPrefix) + "the row prefab " + AchievementRow::kPrefabPath + " has no achievement row");
    return row;
}

void AchievementsMenu::AddRow(const std::string& id, int32_t level)
{
    const OrvanEngine::Ref<AchievementRow> row = TakeRow();
    if (!row)
        return;
    OrvanEngine::Ref<OrvanEngine::Transform> parent = get_transform();
    if (Content)
        parent = Content;
    row->get_transform()->SetParent(parent, false);
    row->get_transform()->SetAsLastSibling();
    row->Awake();
    // Counted by the rows shown: a pooled row given back stays an inactive child of the list.
    const bool odd = (m_Rows.size() + 1) % 2 == 1;
    row->Setup(id, level, odd);
    m_Rows.push_back(row);
    row->get_gameObject()->SetActive(true);
}

void AchievementsMenu::Clear()
{
    const std::shared_ptr<Ui::CellPool> pool = Ui::ServiceRegistry::Get<Ui::CellPool>(Ui::UiService::ContentCellPool);
    while (!m_Rows.empty())
    {
        const OrvanEngine::Ref<AchievementRow> row = m_Rows.back();
        m_Rows.pop_back();
        if (!row)
            continue;
        if (pool)
            pool->Release(row->get_gameObject());
        else
            OrvanEngine::Object::Destroy(row->get_gameObject());
    }
}

void AchievementsMenu::OnRefresh()
{
    if (const OrvanEngine::Ref<CanvasMenuBase> window = Opener.As<CanvasMenuBase>())
        window->SetTitle(get_Title(), std::string(), std::string());
    const Player* player = AchievementsPlayer();
    for (const OrvanEngine::Ref<AchievementRow>& row : m_Rows)
        if (row)
            row->Refresh(true, player ? AchievementLog::GetLevel(*player, row->get_Id()) : 1);
    m_Dirty = false;
}

OrvanEngine::Ref<AchievementRow> AchievementsMenu::GetFirstClaimableRow() const
{
    for (const OrvanEngine::Ref<AchievementRow>& row : m_Rows)
        if (row && row->Cell && row->Cell->Button && row->Cell->Button->get_interactable())
            return row;
    return nullptr;
}

OrvanEngine::Enumerator AchievementsMenu::OnOpenRoutine(OrvanEngine::Ref<OrvanEngine::ScriptObject> parameters)
{
    Rebuild();
    std::string id;
    if (parameters)
    {
        const OrvanEngine::Ref<Parameters> p = parameters.As<Parameters>();
        if (!p)
        {
            LogError(std::string(kLogPrefix) + "opened with another screen's parameters");
            co_return;
        }
        id = p->Id;
    }
    if (id.empty())
        if (const Player* player = AchievementsPlayer())
        {
            int32_t level = 0;
            id = AchievementLog::FindClaimable(*player, level);
        }
    OrvanEngine::Ref<AchievementRow> centred;
    for (const OrvanEngine::Ref<AchievementRow>& row : m_Rows)
        if (row && row->get_Id() == id)
        {
            centred = row;
            break;
        }
    float position = 1.0f;
    if (centred)
    {
        OrvanEngine::Canvas::ForceUpdateCanvases();
        const float y = -centred->get_transform()->get_localPosition().y;
        const float contentHeight = Content ? Content->get_rect().height : 0.0f;
        const float viewportHeight = Viewport ? Viewport->get_rect().height : 0.0f;
        position = RankingList::CenteredPosition(y, contentHeight, viewportHeight);
    }
    if (ScrollView)
        ScrollView->set_verticalNormalizedPosition(position);
    Log(std::string(kLogPrefix) + std::to_string(m_Rows.size()) + " rows, centred on " + (centred ? id : std::string("none")) + ", position " +
        AchievementsPosition(position));
    co_return;
}

void AchievementsMenu::OnClosed()
{
    m_PendingSignIn = false;
    Clear();
}
} // namespace Game
