// Window 7: which character the floor in play names, the label's coloured text,
// and the HUD's tap that opens it only when the floor has one.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Gameplay/Characters/CharacterPrototypeRegistry.h"
#include "Game/Gameplay/Floors/FloorState.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Heroes/FloorCharacterWindow.h"
#include "Game/Menus/MenuHelper.h"
#include "Game/Menus/MenuManager.h"
#include "Game/Tests/GameTestWorld.h"
#include "Game/Tests/SavedTextTable.h"
#include "Game/Utilities/Localization/LocalizedText.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/RectTransform.h"
#include "ScriptApi/Tests/ScriptLogCapture.h"
#include "ScriptApi/Tests/UIFacingBindings.h"
#include "UILibrary/Core/UIScriptClasses.h"

namespace Game::test
{
namespace
{
using OrvanEngine::Ref;

// Null text and empty text both read as "", so callers can compare without caring which of the two
// the label holds.
std::string LabelText(const Ref<FloorCharacterWindow>& window)
{
    const Ref<OrvanEngine::String> text = window->NameLabel->get_text();
    return text ? text->ToUTF8() : std::string();
}

struct FloorCharacterWorld : GameWorld
{
    // The same object is handed to the service registry, so a test that changes the floor here
    // changes what the window's static functions see.
    std::shared_ptr<GameModel> model = std::make_shared<GameModel>();
    std::shared_ptr<CharacterPrototypeRegistry> prototypes;
    std::unique_ptr<SavedTextTable> savedTexts;
    // Stays null in tests that build no objects; TearDown destroys it only when it was set.
    Ref<OrvanEngine::GameObject> root;

    void SetUp() override
    {
        GameWorld::SetUp();
        OrvanEngine::scripttest::EnsureUIFacingBindings();
        OrvanEngine::UI::RegisterUIScriptClasses();
        // Created before the global text table is replaced below, and dropped in TearDown.
        savedTexts = std::make_unique<SavedTextTable>();
        auto texts = std::make_shared<LocalizedTextTable::Texts>();
        texts->Add("golem.name", "Stone Golem");
        texts->Add("rat.name", "Rat");
        LocalizedText::SetTable(LocalizedTextTable(texts, false));
        prototypes = std::make_shared<CharacterPrototypeRegistry>(CharacterPrototypeRegistry::Empty{});
        // DisplayName is a key into the table above, not the text shown: "golem.name" becomes
        // "Stone Golem". Only golem and rat are loaded, so "wyrm" serves the tests as a key with
        // no character.
        prototypes->LoadJson(R"({"Id":"golem","DisplayName":"golem.name","Kind":"Fighter","Category":"Beast","Index":4})");
        prototypes->LoadJson(R"({"Id":"rat","DisplayName":"rat.name","Kind":"Fighter","Category":"Beast","Index":99})");
        ServiceRegistry::set_CharacterPrototypes(prototypes);
        model->currentFloor = std::make_shared<FloorState>();
        ServiceRegistry::set_Game(model);
    }
    void TearDown() override
    {
        // The manager is a component on root in one test, so the registry lets go of it before
        // root is destroyed.
        Ui::ServiceRegistry::set_MenuManager(nullptr);
        ServiceRegistry::set_Game(nullptr);
        ServiceRegistry::set_CharacterPrototypes(nullptr);
        if (root)
            OrvanEngine::Object::DestroyImmediate(root);
        root = nullptr;
        savedTexts.reset();
        model.reset();
        prototypes.reset();
        GameWorld::TearDown();
    }
};

TEST_F(FloorCharacterWorld, TheFloorsNameElseItsBossNamesTheCharacterInTheColourOfItsIndex)
{
    // Index 4 of the golem gives the colour FFC140.
    const std::string golem = MenuHelper::InColor("FFC140", "Stone Golem");
    // Here key is the expected result of CharacterKey, and an empty text also means that no
    // character is to be found.
    struct Case
    {
        const char* name;
        const char* boss;
        const char* key;
        std::string text;
    };
    // The last row shows that the choice is made before the lookup: "wyrm" is a floor name, so it
    // is the key, and its having no character does not bring the golem boss in.
    const Case cases[] = {
        {"golem", "", "golem", golem},
        // A named floor names its own character even when a boss waits on it.
        {"golem", "rat", "golem", golem},
        {"", "golem", "golem", golem},
        // An index beyond the colour table takes its first colour.
        {"", "rat", "rat", MenuHelper::InColor("FFFFFF", "Rat")},
        {"", "", "", ""},
        {"wyrm", "golem", "wyrm", ""},
    };
    for (const Case& c : cases)
    {
        FloorState& floor = *model->currentFloor;
        floor.name = c.name;
        floor.bossKey = c.boss;
        EXPECT_EQ(FloorCharacterWindow::CharacterKey(floor), c.key) << c.name << "/" << c.boss;
        const CharacterPrototype* found = FloorCharacterWindow::FindCharacter(&floor);
        EXPECT_EQ(found != nullptr, !c.text.empty()) << c.name << "/" << c.boss;
        // Also run with a null character, for which the text must be empty.
        EXPECT_EQ(FloorCharacterWindow::NameText(found), c.text) << c.name << "/" << c.boss;
    }
    EXPECT_EQ(FloorCharacterWindow::FindCharacter(nullptr), nullptr);
    ServiceRegistry::set_CharacterPrototypes(nullptr);
    // The last row left "wyrm" here, which finds nothing in any case. With "golem" the null result
    // can come only from the registry being gone.
    model->currentFloor->name = "golem";
    EXPECT_EQ(FloorCharacterWindow::FindCharacter(model->currentFloor.get()), nullptr) << "no registry yet";
}

TEST_F(FloorCharacterWorld, ShowingWritesTheLabelAndATapOnTheNameOnlyLogs)
{
    root = OrvanEngine::New<OrvanEngine::GameObject>("Window7");
    root->AddComponent<OrvanEngine::RectTransform>();
    Ref<OrvanEngine::GameObject> label = OrvanEngine::New<OrvanEngine::GameObject>("Name");
    label->AddComponent<OrvanEngine::RectTransform>();
    label->get_transform()->SetParent(root->get_transform(), false);
    const Ref<FloorCharacterWindow> window = root->AddComponent<FloorCharacterWindow>();
    // Label and button are assigned by hand before OnAwake, since waking is what binds the tap to
    // the button.
    window->NameLabel = label->AddComponent<OrvanEngine::UI::Text>();
    window->NameButton = label->AddComponent<OrvanEngine::UI::Button>();
    window->OnAwake();
    window->OnAwake();

    // The floor's name is never set in this test, so the boss alone decides: first golem, then no
    // character.
    for (const auto& [boss, text] : {std::pair<const char*, std::string>{"golem", MenuHelper::InColor("FFC140", "Stone Golem")}, {"", ""}})
    {
        model->currentFloor->bossKey = boss;
        // Shows that opening writes the label each time: with no character the old text must be
        // cleared, not kept.
        window->NameLabel->set_text(OrvanEngine::String::New("stale"));
        OrvanEngine::scripttest::ScriptLogCapture log;
        OrvanEngine::Enumerator open = window->OpenRoutine(0, nullptr);
        // The routine does its work in steps, so it is run to its end before the label is read.
        while (open->MoveNext())
        {
        }
        EXPECT_EQ(LabelText(window), text) << boss;
        // Opening logs one line with this prefix, whether or not there is a character.
        EXPECT_EQ(MessagesWith(log, FloorCharacterWindow::kLogPrefix).size(), 1u) << boss;
    }
    // A new capture, so the lines logged by the two openings are not counted with the tap.
    OrvanEngine::scripttest::ScriptLogCapture log;
    window->NameButton->get_onClick()->Invoke();
    // Bound once, however often it woke: one line per tap.
    EXPECT_EQ(MessagesWith(log, FloorCharacterWindow::kClickLine).size(), 1u);
    // The second opening left the label empty, and it must still be so.
    EXPECT_EQ(LabelText(window), "") << "a tap changes nothing";
}

TEST_F(FloorCharacterWorld, TheTapOpensNothingWithoutACharacterOrAManagerAndNothingWhileBusy)
{
    root = OrvanEngine::New<OrvanEngine::GameObject>("Menus");
    const Ref<MenuManager> manager = root->AddComponent<MenuManager>();
    struct Case
    {
        bool withManager;
        bool busy;
        const char* boss;
        bool opens;
    };
    // The first, second and fourth rows each spoil one condition of the last: no manager, a busy
    // manager, a key without a character. The third has no key at all. The one row that opens
    // comes last, so every refusal is tried before any window has been opened.
    const Case cases[] = {{false, false, "golem", false}, {true, true, "golem", false}, {true, false, "", false}, {true, false, "wyrm", false}, {true, false, "golem", true}};
    for (const Case& c : cases)
    {
        Ui::ServiceRegistry::set_MenuManager(c.withManager ? manager : nullptr);
        // Set even when the manager is not registered; the flag then has no part in the result.
        manager->set_IsBusy(c.busy);
        model->currentFloor->bossKey = c.boss;
        OrvanEngine::scripttest::ScriptLogCapture log;
        EXPECT_EQ(FloorCharacterWindow::OpenForCurrentFloor(), c.opens) << c.boss << c.busy << c.withManager;
        // Only the refusal for want of a character has its log line checked. It quotes the key, so
        // the empty boss gives (key "") and the unknown one (key "wyrm").
        if (c.withManager && !c.busy && !c.opens)
        {
            EXPECT_EQ(MessagesWith(log, std::string("has no character of its own (key \"") + c.boss + "\")").size(), 1u) << c.boss;
        }
    }
    manager->set_IsBusy(false);
}
} // namespace
} // namespace Game::test
