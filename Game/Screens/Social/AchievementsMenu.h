#pragma once
// The achievements (content 24, in window 9): one pooled row per achievement of
// the table with the level reached, a button to the platform's own achievements
// view (signing in first when needed), and on opening the chosen achievement,
// or else the first claimable one, centred in the view.
#include <cstdint>
#include <string>
#include <vector>

#include "Game/CoreServices/CoreEvents.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Menus/MenuBase.h"
#include "Game/Screens/Widgets/StatusCell.h"
#include "ScriptApi/Behaviour.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/RectTransform.h"
#include "UILibrary/Controls/Button.h"
#include "UILibrary/Controls/ScrollRect.h"
#include "UILibrary/Graphics/Image.h"
#include "UILibrary/Graphics/Text.h"

namespace Game
{
class AchievementRow : public OrvanEngine::MonoBehaviour
{
public:
    static constexpr const char* kPrefabPath = "Menus/Social/AchievementRow";
    // The cell's states: claimable, not reached yet, every level claimed.
    static constexpr int32_t kClaimableState = 1, kLockedState = 2, kCompleteState = 10;

    OrvanEngine::Ref<OrvanEngine::UI::Image> Background;
    OrvanEngine::Ref<OrvanEngine::UI::Text> NameLabel;
    OrvanEngine::Ref<OrvanEngine::UI::Text> LevelLabel;
    OrvanEngine::Ref<StatusCell> Cell;
    OrvanEngine::Ref<OrvanEngine::UI::Button> ClaimButton;

    void Awake();
    void Setup(const std::string& id, int32_t level, bool oddRow);
    void Refresh(bool visible, int32_t level);
    // The cell's button: claims the shown level when it is claimable.
    void OnClaimClicked();
    const std::string& get_Id() const { return m_Id; }
    bool get_OddRow() const { return m_OddRow; }

private:
    std::string m_Id;
    bool m_OddRow = false;
    bool m_Listening = false;
};

class AchievementsMenu : public MenuBase
{
public:
    static constexpr int32_t kMenuId = 24;
    static constexpr int32_t kWindowId = 9;
    static constexpr const char* kTitleKey = "achievements.title";
    static constexpr const char* kPlatformKey = "achievements.platform";
    static constexpr const char* kLogPrefix = "Achievements: ";

    // Opening parameters: the achievement to centre (none: the first claimable one).
    struct Parameters : public OrvanEngine::ScriptObject
    {
        std::string Id;
    };

    OrvanEngine::Ref<OrvanEngine::UI::ScrollRect> ScrollView;
    OrvanEngine::Ref<OrvanEngine::RectTransform> Viewport;
    OrvanEngine::Ref<OrvanEngine::RectTransform> Content;
    OrvanEngine::Ref<OrvanEngine::UI::Text> TitleLabel;
    OrvanEngine::Ref<OrvanEngine::GameObject> Hint;
    OrvanEngine::Ref<OrvanEngine::UI::Button> PlatformButton;
    OrvanEngine::Ref<OrvanEngine::UI::Text> PlatformLabel;

    int32_t MenuId() const override { return kMenuId; }
    void OnAwake() override;
    void OnEnable();
    void OnDisable();
    OrvanEngine::Enumerator OnOpenRoutine(OrvanEngine::Ref<OrvanEngine::ScriptObject> parameters) override;
    void OnRefresh() override;
    void OnClosed() override;

    std::string get_Title() const;
    void OnPlatformButton();
    void OnSignInChanged(SocialSessionState state);
    void OnAccountSignedIn(AccountProvider provider, AnyObject profile);
    void OnAmountChanged(Player*, CurrencyKind, double amount, bool, const std::string&, CurrencyContext, double);
    void OnAchievementChanged(Player*, const std::string&, int32_t) { Refresh(); }
    void Rebuild();
    void AddRow(const std::string& id, int32_t level);
    void Clear();
    void RefreshIfDirty();
    // The first row whose cell's button presses, or none.
    OrvanEngine::Ref<AchievementRow> GetFirstClaimableRow() const;

    const std::vector<OrvanEngine::Ref<AchievementRow>>& get_Rows() const { return m_Rows; }
    bool get_PendingSignIn() const { return m_PendingSignIn; }
    bool get_Dirty() const { return m_Dirty; }

private:
    OrvanEngine::Ref<AchievementRow> TakeRow();

    std::vector<OrvanEngine::Ref<AchievementRow>> m_Rows;
    bool m_Dirty = false;
    bool m_PendingSignIn = false;
    bool m_Subscribed = false;
};
} // namespace Game
