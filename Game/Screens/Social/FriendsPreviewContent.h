#pragma once
// Content 67, in window 27 (the roster's info button): up to three friends of the
// connected social account with their avatars, or while none is connected a
// panel whose button opens the connect prompt (window 28 on 50). It plays the
// item screens' opening sound as its window opens it.
#include <cstdint>
#include <string>
#include <vector>

#include "Game/CoreServices/CoreRecords.h"
#include "Game/Menus/MenuBase.h"
#include "Game/Screens/Social/RankingList.h"
#include "Game/Screens/Widgets/StatusCell.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/Transform.h"
#include "UILibrary/Controls/Button.h"
#include "UILibrary/Graphics/Image.h"
#include "UILibrary/Graphics/Text.h"

namespace Game
{
// One friend: the name (cut to 32 characters, its markup shown as typed), the avatar and a cell.
class FriendRow : public OrvanEngine::MonoBehaviour
{
public:
    static constexpr int32_t kCellState = 3;
    static constexpr const char* kCellKey = "friends.row.cell";

    OrvanEngine::Ref<OrvanEngine::UI::Image> Background;
    OrvanEngine::Ref<OrvanEngine::UI::Text> NameLabel;
    OrvanEngine::Ref<AvatarImage> Avatar;
    OrvanEngine::Ref<StatusCell> StateView;

    void Setup(bool evenRow, const OrvanEngine::Ref<Core::SocialProfile>& profile);
    void Clear();
    const OrvanEngine::Ref<Core::SocialProfile>& get_Profile() const { return m_Profile; }

private:
    OrvanEngine::Ref<Core::SocialProfile> m_Profile;
};

class FriendsPreviewContent : public MenuBase
{
public:
    static constexpr int32_t kMenuId = 67;
    static constexpr int32_t kWindowId = 27;
    static constexpr int32_t kRows = 3;
    static constexpr int32_t kOpenSound = 35;
    static constexpr const char* kConnectSource = "friends preview";
    static constexpr const char* kLogPrefix = "Friends preview: ";

    OrvanEngine::Ref<OrvanEngine::UI::Text> FirstCaption;
    OrvanEngine::Ref<OrvanEngine::Transform> RowParent;
    OrvanEngine::Ref<OrvanEngine::GameObject> RowTemplate;
    OrvanEngine::Ref<OrvanEngine::GameObject> ConnectPanel;
    OrvanEngine::Ref<OrvanEngine::UI::Text> SecondCaption;
    OrvanEngine::Ref<OrvanEngine::UI::Text> Heading;
    OrvanEngine::Ref<OrvanEngine::UI::Button> ConnectButton;
    OrvanEngine::Ref<OrvanEngine::UI::Button> CloseButton;

    int32_t MenuId() const override { return kMenuId; }
    void OnAwake() override;
    OrvanEngine::Enumerator OnOpenRoutine(OrvanEngine::Ref<OrvanEngine::ScriptObject> parameters) override;
    void OnOpened(const OrvanEngine::Ref<OrvanEngine::ScriptObject>& parameters) override;
    void OnRefresh() override;
    void OnClosed() override;
    void Clear();
    void OnConnectClicked();
    void OnConnectionResult(bool connected);
    void OnCloseClicked();
    // The core hub's news of the friends (a rebuild or merge of the rows; true is the global
    // ranking's, not the friends') and of a log-in's profile and friends being in.
    void OnFriendsChanged(bool global);
    void OnProfileReady(bool ready, Core::SocialProfile* own);
    const std::vector<OrvanEngine::Ref<FriendRow>>& get_Rows() const { return m_Rows; }

private:
    void Listen(bool on);
    // The rows and the connect panel already show the connection's friends.
    bool ShowsCurrentFriends() const;
    std::vector<OrvanEngine::Ref<FriendRow>> m_Rows;
    bool m_Listening = false;
};
} // namespace Game
