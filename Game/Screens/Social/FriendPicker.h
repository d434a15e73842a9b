/*
 * Declares the row and the menu that work together as the picker. The menu holds the rows, the
 * limits and the caller's callback; a row holds its friend and its state and reports taps through
 * a plain pointer to the menu. No list of picked friends is stored: the selection is read from the
 * rows whenever it is needed, so it lasts only as long as they do.
 */
#pragma once
// The friend picker (content 70, in window 27): the player picks between a
// least and a most number of friends of the social network and the caller gets
// their ids (null on cancel). The caller says which friends may be picked and
// whether the others are listed greyed below a separator; while no account is
// connected a connect panel shows instead. Rows come from the friend cell pool.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Game/CoreServices/CoreRecords.h"
#include "Game/Menus/MenuBase.h"
#include "Game/Screens/Widgets/StatusCell.h"
#include "ScriptApi/Coroutine.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/Transform.h"
#include "UILibrary/Controls/Button.h"
#include "UILibrary/Graphics/Image.h"
#include "UILibrary/Graphics/Text.h"

namespace Game
{
class AvatarImage;
// Declared ahead because a cell points to its menu, whose class comes after it and itself uses the
// cell.
class FriendsMenu;

// One row of the list. Setup must run before each use and Recycle after it, as the same object
// serves different friends in turn.
class FriendCell : public OrvanEngine::MonoBehaviour
{
public:
    static constexpr const char* kPrefabPath = "Menus/Social/FriendCell";
    // Layout numbers handed to StateView->ShowTextLayout. A disabled row and one blocked by the
    // maximum share the blocked layout.
    static constexpr int32_t kNormalState = 8, kSelectedState = 6, kBlockedState = 5;
    // An opaque grey: 191 / 255 is about 0.75 in each colour channel.
    static constexpr OrvanEngine::Color kTintOff{191 / 255.0f, 191 / 255.0f, 191 / 255.0f, 1.0f};
    static constexpr OrvanEngine::Color kTintOn{0.4f, 1.0f, 0.2f, 1.0f};

    OrvanEngine::Ref<OrvanEngine::UI::Image> Background;
    OrvanEngine::Ref<OrvanEngine::UI::Text> NameLabel;
    OrvanEngine::Ref<AvatarImage> Avatar;
    // Shows the row's state and also carries the button that Awake listens to; without it the row
    // can't be tapped.
    OrvanEngine::Ref<StatusCell> StateView;
    OrvanEngine::Ref<OrvanEngine::UI::Image> Tint;

    void Awake();
    void Setup(bool evenRow, const OrvanEngine::Ref<Core::SocialProfile>& profile, FriendsMenu* menu, bool disabled);
    void Select();
    void Deselect();
    void Block();
    void Unblock();
    void ShowDisabled();
    void OnClicked();
    void Recycle();
    bool get_Selected() const { return m_Selected; }
    bool get_Blocked() const { return m_Blocked; }
    bool get_Disabled() const { return m_Disabled; }
    const OrvanEngine::Ref<Core::SocialProfile>& get_Profile() const { return m_Profile; }

private:
    OrvanEngine::Ref<Core::SocialProfile> m_Profile;
    // Not owned. Setup stores it and Recycle clears it; while it is null a tap still changes the
    // cell but nobody is told.
    FriendsMenu* m_Menu = nullptr;
    // Blocked means that taps are ignored for now, disabled that the friend can't be picked at
    // all. Setup blocks a disabled row at once, and Unblock respects that.
    bool m_Selected = false, m_Blocked = false, m_Disabled = false, m_Listening = false;
};

// The menu itself. Everything about a single opening comes in through Parameters and is replaced
// by the next OnOpened.
class FriendsMenu : public MenuBase
{
public:
    static constexpr int32_t kMenuId = 70;
    static constexpr int32_t kWindowId = 27;
    static constexpr const char* kLogPrefix = "Friend picker: ";

    using ResultCallback = std::function<void(const std::optional<std::vector<std::string>>&)>;
    struct Parameters : public OrvanEngine::ScriptObject
    {
        std::string ConnectSource = "friend picker";
        // Both limits are inclusive; the same value in both asks for an exact number of friends.
        int32_t MinSelection = 1;
        int32_t MaxSelection = 3;
        // Gets the picked ids, or nullopt on cancel. With a minimum of 0 an empty list is a real
        // answer and differs from a cancel.
        ResultCallback OnResult;
        // Left empty, it is replaced by the picker's own localized text.
        std::string DisconnectedText;
        // Called once per friend in each fill; left empty, it admits everyone.
        std::function<bool(const Core::SocialProfile&)> IsEligible;
        // When false, friends who fail IsEligible are left out of the list altogether.
        bool ListIneligible = false;
        std::string BodyText;
    };

    OrvanEngine::Ref<OrvanEngine::UI::Text> HeaderLabel;
    OrvanEngine::Ref<OrvanEngine::UI::Text> ConfirmLabel;
    OrvanEngine::Ref<OrvanEngine::UI::Button> SendButton;
    OrvanEngine::Ref<OrvanEngine::UI::Image> SendGraphic;
    OrvanEngine::Ref<OrvanEngine::UI::Button> CancelButton;
    OrvanEngine::Ref<OrvanEngine::GameObject> ConnectPanel;
    OrvanEngine::Ref<OrvanEngine::UI::Button> ConnectButton;
    OrvanEngine::Ref<OrvanEngine::GameObject> LoadingObject;
    OrvanEngine::Ref<OrvanEngine::Transform> ListContainer;
    OrvanEngine::Ref<OrvanEngine::UI::Text> CountLabel;
    OrvanEngine::Ref<OrvanEngine::UI::Text> StatusLabel;
    OrvanEngine::Ref<OrvanEngine::GameObject> Separator;
    OrvanEngine::Ref<OrvanEngine::UI::Text> BodyLabel;

    int32_t MenuId() const override { return kMenuId; }
    void OnAwake() override;
    void OnOpened(const OrvanEngine::Ref<OrvanEngine::ScriptObject>& parameters) override;
    OrvanEngine::Enumerator OnOpenRoutine(OrvanEngine::Ref<OrvanEngine::ScriptObject> parameters) override;
    void OnRefresh() override;
    void OnClosed() override;
    // Back counts as cancel. It is reported as handled even when the manager is busy and
    // OnCancelClicked returned without doing anything.
    bool OnBackPressed() override
    {
        OnCancelClicked();
        return true;
    }
    void OnSendClicked();
    void OnCancelClicked();
    void OnConnectClicked();
    void OnConnectResult(bool connected);
    void OnCellSelected();
    void OnCellDeselected();

    const std::vector<OrvanEngine::Ref<FriendCell>>& get_Cells() const { return m_Cells; }
    int32_t SelectedCount() const;
    bool get_IsPopulating() const { return bool(m_Populate); }
    int32_t get_MinSelection() const { return m_Min; }
    int32_t get_MaxSelection() const { return m_Max; }

private:
    OrvanEngine::Enumerator Populate();
    void StartPopulate();
    void ReleaseCells();
    OrvanEngine::Ref<FriendCell> TakeCell();

    // The rows in display order, pickable ones before the greyed. They stay here until
    // ReleaseCells hands them back.
    std::vector<OrvanEngine::Ref<FriendCell>> m_Cells;
    // The latest fill, kept so that StartPopulate and OnClosed can stop it.
    OrvanEngine::Ref<OrvanEngine::Coroutine> m_Populate;
    std::string m_ConnectSource;
    std::string m_DisconnectedText;
    int32_t m_Min = 1, m_Max = 3;
    // Never empty after OnOpened, which puts in a logging callback when the caller gave none.
    ResultCallback m_OnResult;
    std::function<bool(const Core::SocialProfile&)> m_IsEligible;
    bool m_ListIneligible = false;
};
} // namespace Game
