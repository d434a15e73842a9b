/*
 * Fills a small set of rows with the friends of the connected social account, or shows a connect
 * panel when there is no connection. OnAwake builds the rows once from a template, and OnRefresh
 * clears and refills them afterwards. While the screen is open, the hub's events and the connect
 * prompt's result first ask ShowsCurrentFriends and call Refresh only if the rows or the panel are
 * out of date. Listening starts in OnOpened and ends in OnClosed, with m_Listening keeping the
 * adds and removes paired.
 */
#include "Game/Screens/Social/FriendsPreviewContent.h"

#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/CoreServices/CoreEvents.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/Menus/MenuManager.h"
#include "Game/Presentation/Text/TextUtils.h"
#include "Game/Screens/Social/SocialConnectContent.h"
#include "Game/Screens/Social/SocialPorts.h"
#include "Game/Screens/Widgets/ScreenSounds.h"
#include "Game/Utilities/Localization/LocalizedText.h"
#include "ScriptApi/System.h"

namespace Game
{
namespace
{
void FriendsText(const OrvanEngine::Ref<OrvanEngine::UI::Text>& label, const std::string& text)
{
    if (label)
        label->set_text(OrvanEngine::String::New(text));
}
} // namespace

// A null profile is accepted: the name is then empty, but the row still becomes active. OnRefresh
// avoids that case by skipping null friends.
void FriendRow::Setup(bool evenRow, const OrvanEngine::Ref<Core::SocialProfile>& profile)
{
    if (StateView)
        StateView->ShowTextLayout(kCellState, TextUtils::ToUpper(LocalizedText::Get(kCellKey)));
    m_Profile = profile;
    if (Background)
        Background->set_color(evenRow ? OrvanEngine::Color(53 / 255.0f, 57 / 255.0f, 98 / 255.0f, 0.2f)
                                      : OrvanEngine::Color(34 / 255.0f, 36 / 255.0f, 64 / 255.0f, 0.2f));
    // Names come from other players: their markup is shown as typed, never obeyed.
    if (NameLabel)
        NameLabel->set_supportRichText(false);
    FriendsText(NameLabel, profile ? profile->get_ShortName() : std::string());
    get_gameObject()->SetActive(true);
}

// Both the dropped profile and the inactive object matter to ShowsCurrentFriends, which reads an
// inactive row as one that shows nobody.
void FriendRow::Clear()
{
    if (Avatar)
        Avatar->Show(std::string(), nullptr);
    m_Profile = nullptr;
    FriendsText(NameLabel, std::string());
    get_gameObject()->SetActive(false);
}

void FriendsPreviewContent::OnAwake()
{
    m_Rows.clear();
    m_Rows.reserve(kRows);
    if (RowTemplate)
    {
        // Without a RowParent the copies go directly under this screen's own transform.
        const OrvanEngine::Ref<OrvanEngine::Transform> parent = RowParent ? RowParent : get_transform();
        for (int32_t i = 0; i < kRows; ++i)
        {
            const OrvanEngine::Ref<OrvanEngine::GameObject> copy = OrvanEngine::Object::Instantiate(RowTemplate).As<OrvanEngine::GameObject>();
            if (!copy)
                continue;
            copy->set_name(RowTemplate->get_name()->ToUTF8() + "-" + std::to_string(i));
            copy->get_transform()->SetParent(parent, false);
            // A copy without a FriendRow stays out of m_Rows, so there can be fewer than kRows
            // rows; the other methods therefore go by m_Rows.size().
            if (const OrvanEngine::Ref<FriendRow> row = copy->GetComponent<FriendRow>())
                m_Rows.push_back(row);
            // Copies stay hidden until Setup shows them, so a screen with one friend has no blank
            // rows below it.
            copy->SetActive(false);
        }
        RowTemplate->SetActive(false);
    }
    FriendsText(FirstCaption, LocalizedText::Get("friends.preview.caption"));
    FriendsText(SecondCaption, LocalizedText::Get("friends.preview.connect"));
    FriendsText(Heading, TextUtils::ToUpper(LocalizedText::Get("friends.preview.heading")));
    const OrvanEngine::Ref<FriendsPreviewContent> self = OrvanEngine::RefTo(this);
    if (ConnectButton)
        FriendsText(ConnectButton->get_gameObject()->GetComponentInChildren<OrvanEngine::UI::Text>(true),
                    TextUtils::ToUpper(LocalizedText::Get("social.connect.confirm")));
    if (ConnectButton)
        ConnectButton->get_onClick()->AddListener(OrvanEngine::ScriptAction<>(self, &FriendsPreviewContent::OnConnectClicked));
    if (CloseButton)
        CloseButton->get_onClick()->AddListener(OrvanEngine::ScriptAction<>(self, &FriendsPreviewContent::OnCloseClicked));
}

OrvanEngine::Enumerator FriendsPreviewContent::OnOpenRoutine(OrvanEngine::Ref<OrvanEngine::ScriptObject>)
{
    // The item screens' opening sound, in the window's own opening step.
    ScreenSounds::PlayById(kOpenSound);
    co_return;
}

// Listening starts before the first fill, so a change that arrives between the two steps is not
// missed.
void FriendsPreviewContent::OnOpened(const OrvanEngine::Ref<OrvanEngine::ScriptObject>&)
{
    // Friends that load while it is open show as they come.
    Listen(true);
    Refresh();
}

void FriendsPreviewContent::Listen(bool on)
{
    // Repeated calls with the same value do nothing, which keeps a handler from being added twice.
    if (on == m_Listening)
        return;
    m_Listening = on;
    // The hub is asked for each time: the app's one hub, never a pointer kept across the screen's calls.
    ICoreEvents* core = Core::ServiceRegistry::get_Events();
    if (!core)
        return;
    const OrvanEngine::Ref<FriendsPreviewContent> self = OrvanEngine::RefTo(this);
    if (on)
    {
        core->add_FriendsChanged(CoreEvent8Handler::Bind<&FriendsPreviewContent::OnFriendsChanged>(self));
        core->add_SocialProfileReady(CoreEvent9Handler::Bind<&FriendsPreviewContent::OnProfileReady>(self));
    }
    else
    {
        // The handlers are bound anew from the same object and methods as in the adds, so the two
        // branches must change together or a removal will not match.
        core->remove_FriendsChanged(CoreEvent8Handler::Bind<&FriendsPreviewContent::OnFriendsChanged>(self));
        core->remove_SocialProfileReady(CoreEvent9Handler::Bind<&FriendsPreviewContent::OnProfileReady>(self));
    }
}

void FriendsPreviewContent::OnFriendsChanged(bool global)
{
    // The flag is tested here as well, so news delivered after Listen(false) cannot refill a
    // closed screen.
    if (!global && m_Listening && !ShowsCurrentFriends())
        Refresh();
}

void FriendsPreviewContent::OnProfileReady(bool, Core::SocialProfile*)
{
    if (m_Listening && !ShowsCurrentFriends())
        Refresh();
}

// Compares what is on screen with what OnRefresh would put there. With two friends and three rows,
// rows 0 and 1 must hold friends[0] and friends[1] and row 2 must be inactive; a fourth friend has
// no row and makes no difference.
bool FriendsPreviewContent::ShowsCurrentFriends() const
{
    // A log-in tells of its friends more than once: the rows and pictures are asked for again only for a change.
    const std::shared_ptr<ISocialConnection> social = ISocialConnection::Current();
    const bool disconnected = !social || social->IsDisconnected();
    if (ConnectPanel && ConnectPanel->get_activeSelf() != disconnected)
        return false;
    // While disconnected the wanted list is empty, so a row still showing a friend counts as out
    // of date.
    const std::vector<OrvanEngine::Ref<Core::SocialProfile>> friends =
        disconnected ? std::vector<OrvanEngine::Ref<Core::SocialProfile>>() : social->GetFriendProfiles();
    for (size_t i = 0; i < m_Rows.size(); ++i)
    {
        const OrvanEngine::Ref<FriendRow>& row = m_Rows[i];
        if (!row)
            continue;
        const OrvanEngine::Ref<Core::SocialProfile> wanted = i < friends.size() ? friends[i] : nullptr;
        const OrvanEngine::Ref<Core::SocialProfile> shown = row->get_gameObject()->get_activeSelf() ? row->get_Profile() : nullptr;
        if (wanted != shown)
            return false;
    }
    return true;
}

void FriendsPreviewContent::Clear()
{
    for (const OrvanEngine::Ref<FriendRow>& row : m_Rows)
        if (row)
            row->Clear();
}

void FriendsPreviewContent::OnRefresh()
{
    // Rows are emptied first because the loop below touches only those that get a friend; with
    // fewer friends than before, the rest would keep their old names.
    Clear();
    const std::shared_ptr<ISocialConnection> social = ISocialConnection::Current();
    if (!social || social->IsDisconnected())
    {
        if (ConnectPanel)
            ConnectPanel->SetActive(true);
        Log(std::string(kLogPrefix) + "not connected, the connect panel is shown");
        return;
    }
    if (ConnectPanel)
        ConnectPanel->SetActive(false);
    const std::vector<OrvanEngine::Ref<Core::SocialProfile>> friends = social->GetFriendProfiles();
    // Parallel lists: avatars[k] is the image for shown[k]. Both are pushed together, so rows
    // without an Avatar leave the pairs aligned.
    std::vector<OrvanEngine::Ref<AvatarImage>> avatars;
    std::vector<OrvanEngine::Ref<Core::SocialProfile>> shown;
    std::string names;
    for (size_t i = 0; i < friends.size() && i < m_Rows.size(); ++i)
    {
        const OrvanEngine::Ref<FriendRow>& row = m_Rows[i];
        // A null friend leaves its row hidden and the later ones keep their index, which is also
        // the pairing ShowsCurrentFriends checks.
        if (!row || !friends[i])
            continue;
        row->Setup(i % 2 == 0, friends[i]);
        names += (names.empty() ? "" : ", ") + friends[i]->get_ShortName();
        if (row->Avatar)
        {
            avatars.push_back(row->Avatar);
            shown.push_back(friends[i]);
        }
    }
    if (!avatars.empty())
        social->ShowAvatars(avatars, shown);
    Log(std::string(kLogPrefix) + std::to_string(shown.size()) + " of " + std::to_string(friends.size()) + " friends shown" +
        (names.empty() ? std::string() : ": " + names));
}

void FriendsPreviewContent::OnClosed()
{
    // Listening ends before the rows are emptied; in the other order an event in between would
    // find the rows out of date and fill them again.
    Listen(false);
    Clear();
}

void FriendsPreviewContent::OnConnectClicked()
{
    const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager();
    // A click while the menu manager is busy is dropped, not queued; the player has to press
    // again.
    if (!manager || manager->get_IsBusy())
        return;
    const OrvanEngine::Ref<SocialConnectContent::Parameters> parameters = OrvanEngine::New<SocialConnectContent::Parameters>();
    parameters->Source = kConnectSource;
    const OrvanEngine::Ref<FriendsPreviewContent> self = OrvanEngine::RefTo(this);
    // The result comes after this method has returned, so the callback holds its own Ref to the
    // screen and tests it before use.
    parameters->OnResult = [self](bool connected) {
        if (self)
            self->OnConnectionResult(connected);
    };
    manager->OpenMenu(SocialConnectContent::kWindowId, SocialConnectContent::kMenuId, parameters, false, true, 0.0f);
}

void FriendsPreviewContent::OnConnectionResult(bool connected)
{
    // The hub's events may already have filled the rows by the time the prompt answers, and then a
    // second refresh would only ask for the same avatars again. A refused connection leaves the
    // connect panel as it is.
    if (!connected || ShowsCurrentFriends())
        return;
    if (ConnectPanel)
        ConnectPanel->SetActive(false);
    Refresh();
}

void FriendsPreviewContent::OnCloseClicked()
{
    const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager();
    if (!manager || manager->get_IsBusy())
        return;
    manager->CloseMenu(true);
}
} // namespace Game
