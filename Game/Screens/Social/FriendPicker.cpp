/*
 * Fills the picker's list and drives the selection in it. Populate takes rows from the pool and
 * sets them up, and from then on each row keeps its own selected and blocked state. A tap changes
 * the row first and then tells the menu, which counts the selected rows afresh, updates Send and
 * blocks or frees the other rows. Send and cancel pass their result to the callback stored on
 * opening, and a successful connect runs the fill again. A fill starts by giving back the old
 * rows, and closing stops a running fill before it does the same.
 */
#include "Game/Screens/Social/FriendPicker.h"

#include <memory>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/UiBootstrap.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Menus/MenuManager.h"
#include "Game/Presentation/Text/TextUtils.h"
#include "Game/Screens/Social/RankingList.h"
#include "Game/Screens/Social/SocialConnectContent.h"
#include "Game/Screens/Social/SocialPorts.h"
#include "Game/Utilities/Localization/LocalizedText.h"
#include "ScriptApi/Resources.h"
#include "ScriptApi/System.h"

namespace Game
{
namespace
{
// Tolerates a missing label, so a prefab may leave out any of the texts set through it.
void PickerSetText(const OrvanEngine::Ref<OrvanEngine::UI::Text>& label, const std::string& text)
{
    if (label)
        label->set_text(OrvanEngine::String::New(text));
}

// Tolerates null, which lets callers pass the object of an optional button without a check of
// their own.
void PickerSetActive(const OrvanEngine::Ref<OrvanEngine::GameObject>& object, bool on)
{
    if (object)
        object->SetActive(on);
}

// For the log only: the ids "a" and "b" give "a, b", and an empty list gives "none".
std::string PickerIds(const std::vector<std::string>& ids)
{
    std::string text;
    for (const std::string& id : ids)
        text += (text.empty() ? "" : ", ") + id;
    return text.empty() ? std::string("none") : text;
}
} // namespace

// Setup calls this as well, so it can run more than once on the same cell. m_Listening keeps the
// listener single: with two, one tap would select the row and deselect it again at once. The flag
// is set only after the button was found, so a call that finds none leaves the next one free to
// try.
void FriendCell::Awake()
{
    if (StateView && StateView->Button && !m_Listening)
        if (const OrvanEngine::Ref<OrvanEngine::UI::Button> button = StateView->Button.As<OrvanEngine::UI::Button>())
        {
            button->get_onClick()->AddListener(OrvanEngine::ScriptAction<>(OrvanEngine::RefTo(this), &FriendCell::OnClicked));
            m_Listening = true;
        }
}

// Prepares a new or reused cell for one friend. The flags are reset before the look is chosen,
// because Block does nothing on a selected cell and a selection left from earlier use would keep a
// disabled row from being blocked.
void FriendCell::Setup(bool evenRow, const OrvanEngine::Ref<Core::SocialProfile>& profile, FriendsMenu* menu, bool disabled)
{
    Awake();
    m_Menu = menu;
    m_Disabled = disabled;
    m_Selected = false;
    m_Blocked = false;
    if (menu && menu->ListContainer)
        get_transform()->SetParent(menu->ListContainer, false);
    // A reused cell may already sit somewhere in the container. Moving it to the end makes the
    // order of the Setup calls the order of the rows.
    get_transform()->SetAsLastSibling();
    if (disabled)
        Block();
    else
        Deselect();
    m_Profile = profile;
    // Names come from other players: cut to 32 characters, their markup shown as typed.
    if (NameLabel)
        NameLabel->set_supportRichText(false);
    PickerSetText(NameLabel, profile ? profile->get_ShortName() : std::string());
    if (Background)
        Background->set_color(evenRow ? OrvanEngine::Color(53 / 255.0f, 57 / 255.0f, 98 / 255.0f, 0.2f)
                                      : OrvanEngine::Color(34 / 255.0f, 36 / 255.0f, 64 / 255.0f, 0.2f));
    get_gameObject()->SetActive(true);
}

// Changes the cell's state and look only. The menu is told by OnClicked, so other callers, such as
// Setup and Unblock, don't set off a recount.
void FriendCell::Deselect()
{
    m_Selected = false;
    if (StateView)
        StateView->ShowTextLayout(kNormalState, std::string());
    if (Tint)
        Tint->set_color(kTintOff);
}

void FriendCell::Select()
{
    m_Selected = true;
    if (StateView)
        StateView->ShowTextLayout(kSelectedState, std::string());
    if (Tint)
        Tint->set_color(kTintOn);
}

// A selected row refuses to be blocked, so at the maximum the player can still tap a picked friend
// to drop it. With 10 rows and 3 picked, 7 become blocked and 3 stay tappable.
void FriendCell::Block()
{
    if (m_Selected)
        return;
    if (StateView)
        StateView->ShowTextLayout(kBlockedState, std::string());
    m_Blocked = true;
}

// Acts only on rows that were set up as disabled; a pickable row is left as it is.
void FriendCell::ShowDisabled()
{
    if (!m_Disabled)
        return;
    if (StateView)
        StateView->ShowTextLayout(kBlockedState, std::string());
    m_Blocked = true;
}

// Frees a row that was blocked because the maximum was reached. A disabled row stays blocked until
// another Setup, whatever the selection does.
void FriendCell::Unblock()
{
    if (!m_Blocked || m_Disabled)
        return;
    m_Blocked = false;
    Deselect();
}

// The cell flips its own state before it calls the menu, because the menu's handlers count the
// selected cells and must see the new state.
void FriendCell::OnClicked()
{
    if (m_Blocked)
        return;
    if (m_Selected)
    {
        Deselect();
        if (m_Menu)
            m_Menu->OnCellDeselected();
    }
    else
    {
        Select();
        if (m_Menu)
            m_Menu->OnCellSelected();
    }
}

// Readies the cell for the pool: it drops the profile and the raw menu pointer, so a hidden cell
// refers to neither a friend nor a menu it has left. m_Disabled keeps its value here, and Setup
// writes it before the next use.
void FriendCell::Recycle()
{
    if (Avatar)
        Avatar->Show(std::string(), nullptr);
    m_Profile = nullptr;
    PickerSetText(NameLabel, std::string());
    get_gameObject()->SetActive(false);
    m_Blocked = m_Selected = false;
    m_Menu = nullptr;
}

// Sets the texts that don't depend on the caller and connects the buttons. The labels of cancel
// and connect are looked up among the buttons' children, inactive ones included.
void FriendsMenu::OnAwake()
{
    PickerSetText(HeaderLabel, LocalizedText::Get("friends.picker.header"));
    PickerSetText(ConfirmLabel, TextUtils::ToUpper(LocalizedText::Get("friends.picker.send")));
    const OrvanEngine::Ref<FriendsMenu> self = OrvanEngine::RefTo(this);
    if (SendButton)
        SendButton->get_onClick()->AddListener(OrvanEngine::ScriptAction<>(self, &FriendsMenu::OnSendClicked));
    if (CancelButton)
    {
        CancelButton->get_onClick()->AddListener(OrvanEngine::ScriptAction<>(self, &FriendsMenu::OnCancelClicked));
        PickerSetText(CancelButton->get_gameObject()->GetComponentInChildren<OrvanEngine::UI::Text>(true), TextUtils::ToUpper(LocalizedText::Get("Common.Cancel")));
    }
    if (ConnectButton)
    {
        ConnectButton->get_onClick()->AddListener(OrvanEngine::ScriptAction<>(self, &FriendsMenu::OnConnectClicked));
        PickerSetText(ConnectButton->get_gameObject()->GetComponentInChildren<OrvanEngine::UI::Text>(true),
                      TextUtils::ToUpper(LocalizedText::Get("social.connect.confirm")));
    }
}

// Copies the caller's wishes into members, which the later steps read instead of the parameters.
// Null parameters mean the defaults, 1 to 3 friends with everyone eligible; an object of another
// type throws.
void FriendsMenu::OnOpened(const OrvanEngine::Ref<OrvanEngine::ScriptObject>& parameters)
{
    Parameters defaults;
    const Parameters* p = &defaults;
    if (parameters)
    {
        const OrvanEngine::Ref<Parameters> given = parameters.As<Parameters>();
        if (!given)
            ThrowInvalidCast("Friend picker: the parameters are not the picker's");
        // The plain pointer stays valid after the local reference ends, because the parameters
        // argument still holds the object.
        p = given.Get();
    }
    m_ConnectSource = p->ConnectSource;
    m_Min = p->MinSelection;
    m_Max = p->MaxSelection;
    m_OnResult = p->OnResult;
    // Opened without a caller (the menus' check, a console line): the ids it would return are logged.
    if (!m_OnResult)
        m_OnResult = [](const std::optional<std::vector<std::string>>& ids) {
            Log(std::string(kLogPrefix) + (ids ? "would return " + PickerIds(*ids) : std::string("cancelled")));
        };
    m_DisconnectedText = p->DisconnectedText.empty() ? LocalizedText::Get("friends.picker.disconnected") : p->DisconnectedText;
    m_IsEligible = p->IsEligible;
    m_ListIneligible = p->ListIneligible;
    PickerSetText(BodyLabel, p->BodyText);
    PickerSetText(StatusLabel, m_DisconnectedText);
}

// Starts the fill as a coroutine of its own and ends at once, so opening doesn't wait for the
// list. The argument isn't needed, since OnOpened has stored its values.
OrvanEngine::Enumerator FriendsMenu::OnOpenRoutine(OrvanEngine::Ref<OrvanEngine::ScriptObject>)
{
    StartPopulate();
    co_return;
}

// Stops the earlier fill first; otherwise two routines could add rows to m_Cells side by side and
// list friends twice.
void FriendsMenu::StartPopulate()
{
    if (m_Populate)
        StopCoroutine(m_Populate);
    m_Populate = StartCoroutine(Populate());
}

// Tries the pool first and then the prefab. Returns null, with an error logged, when neither gives
// an object with a FriendCell.
OrvanEngine::Ref<FriendCell> FriendsMenu::TakeCell()
{
    OrvanEngine::Ref<OrvanEngine::GameObject> go;
    const std::shared_ptr<Ui::CellPool> pool = Ui::ServiceRegistry::Get<Ui::CellPool>(Ui::UiService::FriendCellPool);
    if (pool)
    {
        go = pool->Get();
        if (go && !go->GetComponent<FriendCell>())
        {
            // An object without the component is no use as a row. It goes back to the pool, and
            // the prefab serves instead.
            pool->Release(go);
            go = nullptr;
        }
    }
    if (!go)
        if (const OrvanEngine::Ref<OrvanEngine::GameObject> prefab = OrvanEngine::Resources::Load<OrvanEngine::GameObject>(FriendCell::kPrefabPath))
            go = OrvanEngine::Object::Instantiate(prefab).As<OrvanEngine::GameObject>();
    const OrvanEngine::Ref<FriendCell> cell = go ? go->GetComponent<FriendCell>() : nullptr;
    if (!cell)
        LogError(std::string(kLogPrefix) + "the cell prefab " + FriendCell::kPrefabPath + " has no friend cell");
    return cell;
}

// Empties the list from the back. Each cell is recycled before it is released, so the pool gets it
// inactive and without its profile; with no pool registered the object is destroyed.
void FriendsMenu::ReleaseCells()
{
    const std::shared_ptr<Ui::CellPool> pool = Ui::ServiceRegistry::Get<Ui::CellPool>(Ui::UiService::FriendCellPool);
    while (!m_Cells.empty())
    {
        const OrvanEngine::Ref<FriendCell> cell = m_Cells.back();
        m_Cells.pop_back();
        if (!cell)
            continue;
        cell->Recycle();
        if (pool)
            pool->Release(cell->get_gameObject());
        else
            OrvanEngine::Object::Destroy(cell->get_gameObject());
    }
}

// Runs the whole fill up to the single yield near the end. It has two early ends, no connection
// and no friends, and both hide the loading object themselves.
OrvanEngine::Enumerator FriendsMenu::Populate()
{
    ReleaseCells();
    PickerSetActive(LoadingObject, true);
    // Send stays hidden until the rows are in place; both early ends leave it hidden.
    PickerSetActive(SendButton ? SendButton->get_gameObject() : nullptr, false);
    PickerSetActive(ConnectPanel, false);
    const std::shared_ptr<ISocialConnection> social = ISocialConnection::Current();
    if (!social || social->IsDisconnected())
    {
        PickerSetText(StatusLabel, m_DisconnectedText);
        PickerSetActive(ConnectPanel, true);
        PickerSetActive(LoadingObject, false);
        Log(std::string(kLogPrefix) + "not connected, the connect panel is shown");
        co_return;
    }
    PickerSetText(StatusLabel, TextUtils::ToUpper(LocalizedText::Get("friends.picker.title")));
    const std::vector<OrvanEngine::Ref<Core::SocialProfile>> profiles = social->GetFriendProfiles();
    if (profiles.empty())
    {
        PickerSetText(StatusLabel, LocalizedText::Get("friends.picker.none"));
        // Nothing is loading any more beside the no-friends text.
        PickerSetActive(LoadingObject, false);
        Log(std::string(kLogPrefix) + "no friends");
        co_return;
    }
    // Splits the friends but keeps their order within each group. Null profiles are dropped, and
    // without a rule from the caller everyone counts as eligible.
    std::vector<OrvanEngine::Ref<Core::SocialProfile>> eligible, ineligible;
    for (const OrvanEngine::Ref<Core::SocialProfile>& profile : profiles)
        if (profile)
            (!m_IsEligible || m_IsEligible(*profile) ? eligible : ineligible).push_back(profile);
    std::vector<OrvanEngine::Ref<AvatarImage>> avatars;
    std::vector<OrvanEngine::Ref<Core::SocialProfile>> shown;
    // The row shading follows the index within each list, so it starts again with the even colour
    // below the separator. When no cell can be had the list ends there, and the rows already added
    // stay.
    auto addRows = [&](const std::vector<OrvanEngine::Ref<Core::SocialProfile>>& list, bool disabled) {
        for (size_t i = 0; i < list.size(); ++i)
        {
            const OrvanEngine::Ref<FriendCell> cell = TakeCell();
            if (!cell)
                return;
            cell->Setup(i % 2 == 0, list[i], this, disabled);
            if (cell->Avatar)
            {
                // Both vectors grow together, so the entries at one index belong to the same row.
                // A cell without an avatar is left out of both.
                avatars.push_back(cell->Avatar);
                shown.push_back(list[i]);
            }
            m_Cells.push_back(cell);
        }
    };
    addRows(eligible, false);
    // Hidden first because an earlier fill may have shown it; it returns only when there are
    // greyed rows to divide off.
    PickerSetActive(Separator, false);
    if (m_ListIneligible && !ineligible.empty())
    {
        if (Separator && ListContainer)
        {
            // Below the eligible rows, above the greyed ones.
            Separator->get_transform()->SetParent(ListContainer, false);
            Separator->get_transform()->SetAsLastSibling();
            Separator->SetActive(true);
        }
        addRows(ineligible, true);
    }
    if (!avatars.empty())
        social->ShowAvatars(avatars, shown);
    // Waits a frame with the loading object still up. If the menu closes meanwhile, OnClosed stops
    // the routine and the rest doesn't run.
    co_yield nullptr;
    PickerSetActive(LoadingObject, false);
    PickerSetActive(SendButton ? SendButton->get_gameObject() : nullptr, true);
    TextContext counts;
    counts.Set("min", std::to_string(m_Min));
    counts.Set("max", std::to_string(m_Max));
    PickerSetText(CountLabel, LocalizedText::Get("friends.picker.count", counts));
    Refresh();
    Log(std::string(kLogPrefix) + std::to_string(eligible.size()) + " friends to pick from, " + std::to_string(m_ListIneligible ? ineligible.size() : 0) +
        " greyed, " + std::to_string(m_Min) + " to " + std::to_string(m_Max));
    m_Populate = nullptr;
}

// Counts from the cells each time, so there is no separate counter to keep in step with taps,
// refills and recycling.
int32_t FriendsMenu::SelectedCount() const
{
    int32_t count = 0;
    for (const OrvanEngine::Ref<FriendCell>& cell : m_Cells)
        if (cell && cell->get_Selected())
            ++count;
    return count;
}

// Both limits are inclusive. With 1 to 3, Send is off at 0 and on at 1, 2 and 3. The material
// follows the same test, and null removes the disabled one.
void FriendsMenu::OnRefresh()
{
    const int32_t count = SelectedCount();
    const bool valid = m_Min <= count && count <= m_Max;
    if (SendButton)
        SendButton->set_interactable(valid);
    if (SendGraphic)
        SendGraphic->set_material(valid ? nullptr : Ui::ServiceRegistry::get_DisabledMaterial());
}

// The calling cell already counts as selected. With a maximum of 3 the third pick blocks the other
// rows, and a fourth tap then ends in OnClicked without effect.
void FriendsMenu::OnCellSelected()
{
    Refresh();
    if (SelectedCount() == m_Max)
        for (const OrvanEngine::Ref<FriendCell>& cell : m_Cells)
            if (cell)
                cell->Block();
    Log(std::string(kLogPrefix) + std::to_string(SelectedCount()) + " selected");
}

// One selection fewer leaves room again, so the rows blocked by the maximum are freed. Disabled
// rows are passed over.
void FriendsMenu::OnCellDeselected()
{
    Refresh();
    for (const OrvanEngine::Ref<FriendCell>& cell : m_Cells)
        if (cell && cell->get_Blocked() && !cell->get_Disabled())
            cell->Unblock();
    Log(std::string(kLogPrefix) + std::to_string(SelectedCount()) + " selected");
}

void FriendsMenu::OnSendClicked()
{
    const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager();
    if (manager && manager->get_IsBusy())
        return;
    // The ids are collected before the menu closes, because OnClosed recycles the cells and their
    // profiles are gone after that.
    std::vector<std::string> ids;
    for (const OrvanEngine::Ref<FriendCell>& cell : m_Cells)
        if (cell && cell->get_Selected() && cell->get_Profile())
            ids.push_back(cell->get_Profile()->Id);
    // A local copy keeps the callback alive through the closing, whatever happens to the member.
    // It is called last, when CloseMenu has already been requested.
    const ResultCallback result = m_OnResult;
    if (manager)
        manager->CloseMenu(true);
    if (result)
        result(ids);
}

// Also serves the back button. The caller gets nullopt, not an empty list, and gets it before the
// menu is asked to close, the reverse of the order in OnSendClicked.
void FriendsMenu::OnCancelClicked()
{
    const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager();
    if (manager && manager->get_IsBusy())
        return;
    const ResultCallback result = m_OnResult;
    if (result)
        result(std::nullopt);
    if (manager)
        manager->CloseMenu(true);
}

// Unlike send and cancel, this can do nothing without a manager, since its whole work is to open
// another menu.
void FriendsMenu::OnConnectClicked()
{
    const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager();
    if (!manager || manager->get_IsBusy())
        return;
    const OrvanEngine::Ref<SocialConnectContent::Parameters> parameters = OrvanEngine::New<SocialConnectContent::Parameters>();
    parameters->Source = m_ConnectSource;
    const OrvanEngine::Ref<FriendsMenu> self = OrvanEngine::RefTo(this);
    // The answer comes later, so the callback holds its own reference to the picker and tests it
    // before use.
    parameters->OnResult = [self](bool connected) {
        if (self)
            self->OnConnectResult(connected);
    };
    manager->OpenMenu(SocialConnectContent::kWindowId, SocialConnectContent::kMenuId, parameters, false, true, 0.0f);
}

// A successful connect repeats the fill from the start, which also hides the connect panel. After
// a failed one the panel stays for another try.
void FriendsMenu::OnConnectResult(bool connected)
{
    if (connected)
        StartPopulate();
}

// The fill is stopped before the cells are released; in the other order it could go on working
// with a list that has just been emptied.
void FriendsMenu::OnClosed()
{
    if (m_Populate)
        StopCoroutine(m_Populate);
    m_Populate = nullptr;
    ReleaseCells();
}
} // namespace Game
