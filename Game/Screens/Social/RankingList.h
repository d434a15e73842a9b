#pragma once
// The ranking list (content 29, in window 9): one pooled row per ranked entry,
// built a time slice at a time and shown at once, the player's own row
// centred in the view; tab 0 shows avatars (pictures fetched after the build),
// tab 1 does not. While no social account is connected a footer offers one.
#include <cstdint>
#include <string>
#include <vector>

#include "Game/Menus/MenuBase.h"
#include "Game/Screens/Social/SocialPorts.h"
#include "ScriptApi/Behaviour.h"
#include "ScriptApi/Coroutine.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/RectTransform.h"
#include "UILibrary/Controls/Button.h"
#include "UILibrary/Controls/ScrollRect.h"
#include "UILibrary/Graphics/Image.h"
#include "UILibrary/Graphics/RawImage.h"
#include "UILibrary/Graphics/Text.h"
#include "UILibrary/Layout/LayoutUtility.h"

namespace Game
{
// A named avatar sprite or a downloaded picture.
class AvatarImage : public OrvanEngine::MonoBehaviour
{
public:
    static constexpr const char* kSheet = "SocialSheet";
    static constexpr const char* kDefaultSprite = "avatar.default";
    // Smaller pictures are refused for the named sprite.
    static constexpr int32_t kMinPictureSize = 50;

    OrvanEngine::Ref<OrvanEngine::UI::Image> SpriteImage;
    OrvanEngine::Ref<OrvanEngine::UI::RawImage> PictureImage;

    void Show(const std::string& spriteName, const OrvanEngine::Ref<OrvanEngine::Texture>& picture);
    void ShowEntry(const RankedEntry& entry) { Show(entry.Entry.Avatar, entry.Picture); }
    // What it shows now: the picture, or the sprite's name.
    bool get_ShowsPicture() const { return m_ShowsPicture; }
    const std::string& get_SpriteName() const { return m_SpriteName; }
    // Counts the showings: a picture that arrives later is shown only where nothing else was shown meanwhile
    // (a pooled row may show another entry by then).
    int32_t get_Version() const { return m_Version; }

private:
    void ShowSprite(const std::string& name);
    int32_t m_Version = 0;
    bool m_ShowsPicture = false;
    std::string m_SpriteName;
};

class RankingCell : public OrvanEngine::MonoBehaviour
{
public:
    static constexpr const char* kPrefabPath = "Menus/Social/RankingRow";
    static constexpr const char* kRankSuffix = ".";
    static constexpr float kNameXWithAvatar = 300.0f, kNameXWithoutAvatar = 200.0f;

    OrvanEngine::Ref<OrvanEngine::UI::LayoutElement> SizeElement;
    OrvanEngine::Ref<OrvanEngine::UI::Image> Background;
    OrvanEngine::Ref<OrvanEngine::UI::Text> RankLabel;
    OrvanEngine::Ref<OrvanEngine::UI::Text> NameLabel;
    OrvanEngine::Ref<OrvanEngine::UI::Text> ScoreLabel;
    OrvanEngine::Ref<OrvanEngine::Behaviour> Highlight;
    OrvanEngine::Ref<AvatarImage> Avatar;

    void Awake();
    void Style(bool even, float height);
    void Show(int32_t rank, const RankedEntryRef& entry, const OrvanEngine::Ref<OrvanEngine::Texture>& picture, bool showAvatar);
    const OrvanEngine::Ref<OrvanEngine::RectTransform>& get_Rect() const { return m_Rect; }
    int32_t get_Rank() const { return m_Rank; }
    const RankedEntryRef& get_Entry() const { return m_Entry; }

private:
    OrvanEngine::Ref<OrvanEngine::RectTransform> m_Rect;
    OrvanEngine::Ref<OrvanEngine::Font> m_NameFont;
    int32_t m_Rank = 0;
    RankedEntryRef m_Entry;
};

class RankingList : public MenuBase
{
public:
    static constexpr int32_t kMenuId = 29;
    static constexpr int32_t kMaxRows = RankingDefaults::MaxEntries;
    static constexpr float kRowHeightWithAvatars = 140.0f, kRowHeightWithoutAvatars = 100.0f;
    static constexpr float kFooterInset = 150.0f;
    static constexpr float kReadyPollSeconds = 0.2f;
    static constexpr int64_t kSliceMilliseconds = 201;
    static constexpr const char* kConnectSource = "rankings";
    static constexpr const char* kFirstViewEvent = "rankings_first_view";
    static constexpr const char* kUnexpectedTab = "Rankings: no such tab, showing tab 0: ";

    // Ranking parameters: the tab to show.
    struct Parameters : public OrvanEngine::ScriptObject
    {
        int32_t Tab = 0;
    };

    OrvanEngine::Ref<OrvanEngine::UI::ScrollRect> ScrollView;
    OrvanEngine::Ref<OrvanEngine::RectTransform> Viewport;
    OrvanEngine::Ref<OrvanEngine::Transform> Content;
    OrvanEngine::Ref<OrvanEngine::UI::Text> LoadingLabel;
    OrvanEngine::Ref<OrvanEngine::UI::Text> RankHeading;
    OrvanEngine::Ref<OrvanEngine::UI::Text> NameHeading;
    OrvanEngine::Ref<OrvanEngine::UI::Text> ScoreHeading;
    OrvanEngine::Ref<OrvanEngine::GameObject> ConnectFooter;
    OrvanEngine::Ref<OrvanEngine::UI::Button> ConnectButton;
    OrvanEngine::Ref<OrvanEngine::UI::Text> ConnectText;
    OrvanEngine::Ref<OrvanEngine::UI::Text> Heading;
    OrvanEngine::Ref<OrvanEngine::UI::Text> Subheading;

    int32_t MenuId() const override { return kMenuId; }
    bool UsesTabs() const override { return true; }
    std::string TabTitle(int32_t tab) const override;
    void OnTabSelected(int32_t) override { Rebuild(); }
    void OnAwake() override;
    void OnEnable();
    void OnDisable();
    OrvanEngine::Enumerator OnOpenRoutine(OrvanEngine::Ref<OrvanEngine::ScriptObject> parameters) override;
    void OnClosed() override;

    void Rebuild();
    void Clear();
    void OnRankingChanged(int32_t tab);
    // The core hub's friends changed: the global ranking's tab (1) when true, else the friends' (0).
    void OnFriendsChanged(bool global) { OnRankingChanged(global ? 1 : 0); }
    void OnConnectClicked();
    void OnConnectionResult(bool connected);
    int32_t ShownTab() const;
    // The vertical position that centres a row: 1 at the top, 0 at the bottom.
    static float CenteredPosition(float rowOffset, float contentHeight, float viewportHeight);

    const std::vector<OrvanEngine::Ref<RankingCell>>& get_Rows() const { return m_Rows; }
    bool get_IsBuilding() const { return bool(m_Build); }
    int32_t get_BuildCount() const { return m_BuildCount; }
    // Raised by whoever changes a ranking (the tab it changed on): through the core hub's
    // FriendsChanged, or straight to the shown lists where there is no hub.
    static void RaiseRankingChanged(int32_t tab);

private:
    OrvanEngine::Enumerator BuildRoutine();
    OrvanEngine::Ref<RankingCell> CreateRow(int32_t index, const std::vector<RankedEntryRef>& entries, bool showAvatars,
                                            std::vector<OrvanEngine::Ref<AvatarImage>>& avatars, std::vector<RankedEntryRef>& pending);
    void CountView();
    void SetWindowTitle();

    std::vector<OrvanEngine::Ref<RankingCell>> m_Rows;
    OrvanEngine::Ref<OrvanEngine::Coroutine> m_Build;
    int32_t m_BuildGeneration = 0;
    int32_t m_BuildCount = 0;
    // The tab asked for when no window's host holds the selection.
    int32_t m_RequestedTab = 0;
    bool m_PendingRebuild = false;
    bool m_Subscribed = false;
};
} // namespace Game
