// The friend picker: rows from the friend cell pool, striped from the even colour
// (the greyed block again), names cut to 32, the limit greying the rest at the
// maximum and a deselection restoring them (never the ineligible), the send
// button only for a valid count, cancel giving none, and no friends hiding the
// loading indicator.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Game/Bootstrap/UiBootstrap.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Screens/Social/FriendPicker.h"
#include "Game/Screens/Social/RankingList.h"
#include "Game/Screens/Social/SocialPorts.h"
#include "Game/Tests/GameTestWorld.h"
#include "Game/Tests/SocialTestKit.h"
#include "Game/Tests/SavedTextTable.h"
#include "Game/Utilities/Localization/LocalizedText.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/RectTransform.h"
#include "ScriptApi/System.h"
#include "ScriptApi/Tests/UIFacingBindings.h"
#include "UILibrary/Core/UIScriptClasses.h"

namespace Game::test
{
namespace
{
using OrvanEngine::Ref;

// Creates a named child object with one component of type T and returns the component, not the
// object. Callers that need the object, to hang further parts on it, go through get_gameObject().
template <class T>
Ref<T> PickerPart(const char* name, const Ref<OrvanEngine::GameObject>& parent)
{
    Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>(name);
    go->AddComponent<OrvanEngine::RectTransform>();
    go->get_transform()->SetParent(parent->get_transform(), false);
    return go->AddComponent<T>();
}

// The same child without a further component, for the places the picker only shows, hides or puts
// rows under.
Ref<OrvanEngine::GameObject> PickerObject(const char* name, const Ref<OrvanEngine::GameObject>& parent)
{
    Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>(name);
    go->AddComponent<OrvanEngine::RectTransform>();
    go->get_transform()->SetParent(parent->get_transform(), false);
    return go;
}

// Builds a friend row by hand, with its parts wired as FriendCell and StatusCell expect them. New
// and recycled rows are both left inactive, so the pool holds them in one state. The counter of
// recycled rows lets a case check that closing gives the rows back.
class FriendCellFactory final : public IPoolFactory<Ref<OrvanEngine::GameObject>>
{
public:
    int32_t made = 0, recycled = 0;
    Ref<OrvanEngine::GameObject> Create() override
    {
        ++made;
        Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>("Friend");
        go->AddComponent<OrvanEngine::RectTransform>();
        Ref<FriendCell> cell = go->AddComponent<FriendCell>();
        cell->Background = go->AddComponent<OrvanEngine::UI::Image>();
        cell->NameLabel = PickerPart<OrvanEngine::UI::Text>("Name", go);
        Ref<StatusCell> state = PickerPart<StatusCell>("Cell", go);
        const Ref<OrvanEngine::GameObject> stateGo = state->get_gameObject();
        state->Frame = stateGo->AddComponent<OrvanEngine::UI::Image>();
        state->Button = stateGo->AddComponent<OrvanEngine::UI::Button>();
        state->Background = PickerPart<OrvanEngine::UI::Image>("Background", stateGo);
        state->TextGroup = PickerObject("TextGroup", stateGo);
        state->IconGroup = PickerObject("IconGroup", stateGo);
        state->TextLabel = PickerPart<OrvanEngine::UI::Text>("Label", state->TextGroup);
        // Awake is called by hand, and only after the frame, button, groups and label are
        // assigned, so that it finds them in place.
        state->Awake();
        cell->StateView = state;
        cell->Tint = PickerPart<OrvanEngine::UI::Image>("Tint", stateGo);
        go->SetActive(false);
        return go;
    }
    void ReleaseResources() override {}
    void Recycle(const Ref<OrvanEngine::GameObject>& item) override
    {
        ++recycled;
        item->SetActive(false);
    }
    void Destroy(const Ref<OrvanEngine::GameObject>& item) override { OrvanEngine::Object::Destroy(item); }
};

// Sets up a complete picker menu around a test connection, a row pool and two texts. A case
// connects some friends, opens the menu through Open and then taps rows directly. The services and
// the text table are shared by the process, so SetUp keeps or replaces them and TearDown puts them
// back or empties them.
struct FriendPickerWorld : GameWorld
{
    SavedTextTable saved;
    std::shared_ptr<ISocialConnection> savedSocial;
    std::shared_ptr<SocialManager> social;
    std::shared_ptr<FriendCellFactory> factory = std::make_shared<FriendCellFactory>();
    Ref<OrvanEngine::Material> grey;
    Ref<FriendsMenu> menu;
    // One entry for each call of the result callback. An entry without a value means the choice
    // was cancelled; one with a value holds the chosen friend ids.
    std::vector<std::optional<std::vector<std::string>>> results;

    void SetUp() override
    {
        GameWorld::SetUp();
        OrvanEngine::scripttest::EnsureUIFacingBindings();
        OrvanEngine::UI::RegisterUIScriptClasses();
        auto texts = std::make_shared<LocalizedTextTable::Texts>();
        texts->Add("friends.picker.none", "No friends yet");
        texts->Add("friends.picker.count", "$min$ to $max$");
        LocalizedText::SetTable(LocalizedTextTable(texts, false));
        savedSocial = ISocialConnection::Current();
        social = SocialTestKit::Make();
        ISocialConnection::Current() = social;
        // A separate copy of the default material. Comparing the send graphic's material with this
        // instance then proves that it was greyed and does not merely have some material.
        grey = OrvanEngine::New<OrvanEngine::Material>(OrvanEngine::UI::Graphic::defaultGraphicMaterial());
        Ui::ServiceRegistry::set_DisabledMaterial(grey);
        Ui::ServiceRegistry::SetShared(Ui::UiService::FriendCellPool, std::make_shared<Ui::CellPool>(factory, 1, PoolGrowth::AddOne, false));
        Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>("Picker");
        go->AddComponent<OrvanEngine::RectTransform>();
        menu = go->AddComponent<FriendsMenu>();
        menu->ListContainer = PickerObject("Rows", go)->get_transform();
        menu->LoadingObject = PickerObject("Loading", go);
        menu->ConnectPanel = PickerObject("Connect", go);
        menu->Separator = PickerObject("Separator", go);
        menu->StatusLabel = PickerPart<OrvanEngine::UI::Text>("Status", go);
        menu->SendButton = PickerPart<OrvanEngine::UI::Button>("Send", go);
        menu->SendGraphic = menu->SendButton->get_gameObject()->AddComponent<OrvanEngine::UI::Image>();
        // The menu's parts are assigned before Awake, in the same order as for a status cell.
        menu->Awake();
    }
    void TearDown() override
    {
        // The connection found at the start goes back in, as it may not have been null. The pool
        // and the material were set by this fixture and are emptied.
        ISocialConnection::Current() = savedSocial;
        Ui::ServiceRegistry::SetShared(Ui::UiService::FriendCellPool, nullptr);
        Ui::ServiceRegistry::set_DisabledMaterial(nullptr);
        saved.Restore();
        GameWorld::TearDown();
    }
    // Opens the menu and carries it to the end of its filling. Results are recorded only when
    // there are parameters to hold the callback.
    void Open(Ref<FriendsMenu::Parameters> p)
    {
        if (p)
            p->OnResult = [this](const std::optional<std::vector<std::string>>& ids) { results.push_back(ids); };
        menu->Open(nullptr, p);
        // Nothing else drives the opening routine here, so it is stepped until it ends. The rows
        // may then need frames to appear; the limit of five keeps a menu that never finishes from
        // hanging the test.
        for (OrvanEngine::Enumerator open = menu->OpenRoutine(p); open && open->MoveNext();)
        {
        }
        for (int i = 0; i < 5 && menu->get_IsPopulating(); ++i)
            Frame();
    }
    void Connect(const std::vector<std::string>& names)
    {
        // The friends are set before connecting, so the connection has its list from the start,
        // and Settle lets the outcome arrive before the menu is looked at.
        social->SetFriends(names);
        social->Connect("test", nullptr);
        SocialTestKit::Settle();
    }
    // Writes all rows as one line, a state number each and a star for a selected one, so a step
    // can compare the whole list at once. In these cases 6 goes with a selected row, 8 with one
    // that can be tapped and 5 with a greyed one.
    std::string States() const
    {
        std::string text;
        for (const Ref<FriendCell>& cell : menu->get_Cells())
            text += std::to_string(cell->StateView->get_State()) + (cell->get_Selected() ? "*" : "") + " ";
        return text;
    }
};

TEST_F(FriendPickerWorld, TheThirdOfThreeGreysTheRestAndADeselectionRestoresThem)
{
    Connect({"Ada", "Bo", "Cy", "Dee", "Eve"});
    Open(OrvanEngine::New<FriendsMenu::Parameters>());
    const std::vector<Ref<FriendCell>>& cells = menu->get_Cells();
    ASSERT_EQ(cells.size(), 5u);
    EXPECT_FALSE(menu->LoadingObject->get_activeSelf());
    // Nothing selected: fewer than one, send is refused and greyed.
    EXPECT_FALSE(menu->SendButton->get_interactable());
    EXPECT_EQ(menu->SendGraphic->get_material(), grey);
    // The steps build on each other: the states listed are those of all five rows after the tap,
    // starting with nothing selected. With the default range of 1 to 3, sending is refused only at
    // the start and after the last step.
    struct Step
    {
        size_t row;
        const char* states;
        bool sendable;
    };
    const Step steps[] = {
        {0, "6* 8 8 8 8 ", true},
        {1, "6* 6* 8 8 8 ", true},
        // The third of three: the others grey out and cannot be pressed.
        {2, "6* 6* 6* 5 5 ", true},
        // A blocked row does nothing when tapped.
        {4, "6* 6* 6* 5 5 ", true},
        {1, "6* 8 6* 8 8 ", true},
        {0, "8 8 6* 8 8 ", true},
        {2, "8 8 8 8 8 ", false},
    };
    for (const Step& s : steps)
    {
        cells[s.row]->OnClicked();
        EXPECT_EQ(States(), s.states) << "after row " << s.row;
        EXPECT_EQ(menu->SendButton->get_interactable(), s.sendable) << "after row " << s.row;
    }
    const OrvanEngine::Color on = FriendCell::kTintOn;
    // The steps end with no selection, so Dee in the fourth row becomes the only one, and the
    // result is friend-4: the ids count from 1 while the rows count from 0. Row 0 was selected
    // earlier and must show the unselected tint again.
    cells[3]->OnClicked();
    EXPECT_NEAR(cells[3]->Tint->get_color().g, on.g, 1e-6f);
    EXPECT_NEAR(cells[0]->Tint->get_color().r, 191 / 255.0f, 1e-6f);
    menu->OnSendClicked();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0], (std::vector<std::string>{"friend-4"}));
    menu->Close();
    EXPECT_TRUE(menu->get_Cells().empty());
    // Closing empties the menu's list and also returns each of the five rows to the pool.
    EXPECT_EQ(factory->recycled, 5);
}

TEST_F(FriendPickerWorld, IneligibleFriendsStayGreyBelowTheSeparatorAndTheirStripesStartAgain)
{
    Connect({"Ada", "Bo", "Cy", "Deedee", "A name of forty characters, which is cut"});
    Ref<FriendsMenu::Parameters> p = OrvanEngine::New<FriendsMenu::Parameters>();
    // A maximum of 1 makes the first tap reach the limit. Names of up to three characters are
    // eligible, so Ada, Bo and Cy can be chosen, while Deedee and the long name are listed below
    // the separator.
    p->MaxSelection = 1;
    p->ListIneligible = true;
    p->IsEligible = [](const Core::SocialProfile& profile) { return profile.Name.size() <= 3; };
    Open(p);
    const std::vector<Ref<FriendCell>>& cells = menu->get_Cells();
    ASSERT_EQ(cells.size(), 5u);
    EXPECT_TRUE(menu->Separator->get_activeSelf());
    EXPECT_EQ(menu->Separator->get_transform()->get_parent(), menu->ListContainer);
    // Rows 0-2 eligible (even, odd, even), then the greyed block from the even colour again.
    const float reds[] = {53, 34, 53, 53, 34};
    for (size_t i = 0; i < cells.size(); ++i)
        EXPECT_NEAR(cells[i]->Background->get_color().r, reds[i] / 255.0f, 1e-6f) << i;
    // The name has 40 characters and is cut after exactly 32, in the middle of a word and without
    // an ellipsis.
    EXPECT_EQ(cells[4]->NameLabel->get_text()->ToUTF8(), "A name of forty characters, whic");
    cells[0]->OnClicked();
    EXPECT_EQ(States(), "6* 5 5 5 5 ");
    cells[0]->OnClicked();
    // The ineligible rows stay greyed after the others come back.
    EXPECT_EQ(States(), "8 8 8 5 5 ");
    menu->OnCancelClicked();
    ASSERT_EQ(results.size(), 1u);
    // Cancelling still calls back, with no value, so the caller can tell it from a list of ids.
    EXPECT_FALSE(results[0].has_value());
}

TEST_F(FriendPickerWorld, NoFriendsSayItWithoutTheLoadingIndicatorAndDisconnectedShowsTheConnectPanel)
{
    // Nothing has connected yet, so the menu shows the connect panel and takes no rows from the
    // pool.
    Open(OrvanEngine::New<FriendsMenu::Parameters>());
    EXPECT_TRUE(menu->ConnectPanel->get_activeSelf());
    EXPECT_TRUE(menu->get_Cells().empty());
    Connect({});
    // The menu is already open when the connection comes. It is told so by hand and fills itself
    // without a second Open, so the frames are waited for here.
    menu->OnConnectResult(true);
    for (int i = 0; i < 5 && menu->get_IsPopulating(); ++i)
        Frame();
    EXPECT_FALSE(menu->ConnectPanel->get_activeSelf());
    EXPECT_EQ(menu->StatusLabel->get_text()->ToUTF8(), "No friends yet");
    EXPECT_FALSE(menu->LoadingObject->get_activeSelf());
    // Opened by the menus' check, without a caller: the defaults, every friend eligible.
    Connect({"Ada", "Bo"});
    // Null parameters are allowed and fall back to a range of 1 to 3.
    menu->Open(nullptr, nullptr);
    EXPECT_EQ(menu->get_MinSelection(), 1);
    EXPECT_EQ(menu->get_MaxSelection(), 3);
}
} // namespace
} // namespace Game::test
