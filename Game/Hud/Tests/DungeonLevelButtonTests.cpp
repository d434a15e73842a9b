// The floor map's cell: an available floor can be pressed and shows its own
// picture, a locked one shows the locked sprite (none without the sheet), the
// greyed material and the lock mark; names stay put for a key; an unlock greys
// the face at once and brings its colour back while the lock fades.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <vector>
#include <memory>
#include <set>
#include <string>

#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Config/UiStyle.h"
#include "Game/CoreServices/AppServices.h"
#include "Game/CoreServices/AssetLoader.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/Gameplay/Floors/FloorDefinition.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Progress/LevelTables.h"
#include "Game/Hud/FloorMap/DungeonLevelButton.h"
#include "Game/Hud/FloorMap/FloorMapMenu.h"
#include "Game/Hud/MainScreen/LevelEntryContent.h"
#include "Game/Menus/MenuHelper.h"
#include "Game/Tests/GameTestWorld.h"
#include "Game/Tests/SavedTextTable.h"
#include "Game/Utilities/Localization/LocalizedText.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Canvas.h"
#include "ScriptApi/Shader.h"
#include "ScriptApi/Sprite.h"
#include "Game/Base/Text.h"
#include "ScriptApi/Tests/ScriptLogCapture.h"
#include "ScriptApi/Tests/UIFacingBindings.h"
#include "UILibrary/Core/UIScriptClasses.h"

namespace Game::test
{
namespace
{
using OrvanEngine::Ref;
using OrvanEngine::scripttest::ScriptLogCapture;

class SheetStandIn final : public Ui::ISpriteCache
{
public:
    bool loaded = true;
    Ref<OrvanEngine::Sprite> locked, reached, notReached;
    bool IsSheetLoaded(const std::string&) override { return loaded; }
    void LoadSheet(const std::string&) override {}
    void UnloadSheet(const std::string&, bool) override {}
    Ref<OrvanEngine::Sprite> GetLoadedSprite(const std::string& sheet, const std::string& sprite) override
    {
        if (!loaded || sheet != DungeonLevelButton::kSheet)
            return nullptr;
        return sprite == DungeonLevelButton::kLockedSprite       ? locked
               : sprite == DungeonLevelButton::kReachedSprite    ? reached
               : sprite == DungeonLevelButton::kNotReachedSprite ? notReached
                                                                 : nullptr;
    }
};

// A floor's map piece as its prefab builds it: a backdrop, one graphic under the tinted root, and two path steps.
class PieceLoader : public OrvanEngine::MonoBehaviour, public Core::IAssetLoader
{
public:
    static constexpr OrvanEngine::Color kBackdrop{0.5f, 0.6f, 0.7f, 1.0f};
    static constexpr OrvanEngine::Color kArt{1.0f, 0.5f, 0.25f, 1.0f};
    std::vector<std::string> asked;
    bool get_IsReady() const override { return true; }
    bool get_UseBundles() const override { return false; }
    void set_UseBundles(bool) override {}
    int32_t PrefabCount() const override { return 0; }
    static Ref<OrvanEngine::RectTransform> Child(const char* name, const Ref<OrvanEngine::Transform>& parent)
    {
        Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>(name);
        const Ref<OrvanEngine::RectTransform> rect = go->AddComponent<OrvanEngine::RectTransform>();
        rect->SetParent(parent, false);
        return rect;
    }
    Ref<OrvanEngine::GameObject> Instantiate(std::string_view name) override
    {
        asked.emplace_back(name);
        if (name != "MapPieces/CryptGate")
            return nullptr;
        Ref<OrvanEngine::GameObject> root = OrvanEngine::New<OrvanEngine::GameObject>("CryptGate");
        root->SetActive(false);
        root->AddComponent<OrvanEngine::RectTransform>()->set_sizeDelta(OrvanEngine::Vector2(400, 60));
        const Ref<DungeonLevelMapPiece> piece = root->AddComponent<DungeonLevelMapPiece>();
        piece->Backdrop = root->AddComponent<OrvanEngine::UI::Image>();
        piece->Backdrop->set_color(kBackdrop);
        piece->TintedRoot = Child("Art", root->get_transform());
        Child("Emblem", piece->TintedRoot)->get_gameObject()->AddComponent<OrvanEngine::UI::Image>()->set_color(kArt);
        piece->PathRoot = Child("Path", root->get_transform());
        for (const float x : {-100.0f, 60.0f})
        {
            const Ref<OrvanEngine::RectTransform> step = Child("Step", piece->PathRoot);
            step->set_sizeDelta(OrvanEngine::Vector2(20, 20));
            step->set_anchoredPosition(OrvanEngine::Vector2(x, 5));
            step->get_gameObject()->AddComponent<OrvanEngine::UI::Image>();
        }
        piece->MarkerAnchor = Child("Marker", root->get_transform());
        piece->MarkerAnchor->set_anchoredPosition(OrvanEngine::Vector2(170, -12));
        root->SetActive(true);
        return root;
    }
    Ref<OrvanEngine::GameObject> GetPrefab(std::string_view) override { return nullptr; }
};

struct DungeonLevelButtonWorld : GameWorld
{
    Ref<PieceLoader> loader;
    std::shared_ptr<SheetStandIn> sheet = std::make_shared<SheetStandIn>();
    Ref<OrvanEngine::Material> grey;
    Ref<OrvanEngine::Sprite> own;
    Ref<DungeonLevelButton> cell;

    template <class T>
    Ref<T> Part(const char* name, const Ref<OrvanEngine::GameObject>& parent)
    {
        Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>(name);
        go->AddComponent<OrvanEngine::RectTransform>();
        go->get_transform()->SetParent(parent->get_transform(), false);
        return go->AddComponent<T>();
    }
    void SetUp() override
    {
        GameWorld::SetUp();
        OrvanEngine::scripttest::EnsureUIFacingBindings();
        OrvanEngine::UI::RegisterUIScriptClasses();
        grey = OrvanEngine::New<OrvanEngine::Material>(OrvanEngine::UI::Graphic::defaultGraphicMaterial());
        Ui::ServiceRegistry::set_DisabledMaterial(grey);
        Ui::ServiceRegistry::set_SpriteCache(sheet);
        static const bool registered = [] {
            OrvanEngine::ScriptImageBuilder img = OrvanEngine::RegisterScriptImage("GameMapPieceTest.dll");
            img.Class<PieceLoader>("Game.Test", "MapPieceLoader").Base<OrvanEngine::MonoBehaviour>();
            return true;
        }();
        (void)registered;
        loader = OrvanEngine::New<OrvanEngine::GameObject>("Loader")->AddComponent<PieceLoader>();
        Core::ServiceRegistry::set_AssetLoader(loader);
        own = OrvanEngine::scripttest::MakeTestSprite({});
        sheet->locked = OrvanEngine::scripttest::MakeTestSprite({});
        auto levels = std::make_shared<DungeonLevelRegistry>();
        std::vector<FloorDefinitionRef> floors;
        for (int32_t i = 1; i <= 2; ++i)
        {
            auto floor = std::make_shared<FloorDefinition>();
            floor->levelKey = "floor_" + std::to_string(i);
            floor->DisplayName = i == 1 ? "Crypt Gate" : "";
            floor->MapPiece = i == 1 ? "CryptGate" : "";
            levels->Set(floor->levelKey, floor);
            floors.push_back(floor);
        }
        levels->set_Floors(floors);
        ServiceRegistry::set_DungeonLevels(levels);

        Ref<OrvanEngine::GameObject> root = OrvanEngine::New<OrvanEngine::GameObject>("Cell");
        root->SetActive(false);
        root->AddComponent<OrvanEngine::RectTransform>();
        cell = root->AddComponent<DungeonLevelButton>();
        cell->Art = root->AddComponent<OrvanEngine::UI::Image>();
        cell->Button = root->AddComponent<OrvanEngine::UI::Button>();
        cell->Icon = Part<OrvanEngine::UI::Image>("Icon", root);
        cell->Icon->set_sprite(own);
        cell->TintGraphic = cell->Icon;
        // The locked overlay holds the lock, the state line, the level asked and the not-newest marker, as the prefab's.
        cell->LockedOverlay = PieceLoader::Child("Locked", root->get_transform());
        const Ref<OrvanEngine::GameObject> overlay = cell->LockedOverlay->get_gameObject();
        cell->LockedMark = Part<OrvanEngine::UI::Image>("Lock", overlay);
        cell->AvailableMark = Part<OrvanEngine::UI::Image>("Open", root);
        cell->ProgressFill = Part<OrvanEngine::UI::Image>("Progress", root);
        cell->LabelText = Part<OrvanEngine::UI::Text>("Number", root);
        cell->NameText = Part<OrvanEngine::UI::Text>("Name", root);
        cell->StateText = Part<OrvanEngine::UI::Text>("State", overlay);
        cell->RequiredText = Part<OrvanEngine::UI::Text>("Required", overlay);
        cell->RequiredIcon = Part<OrvanEngine::UI::Image>("RequiredIcon", overlay);
        cell->NotNewestMarker = Part<OrvanEngine::UI::Image>("NotNewest", overlay);
        cell->FirstMarker = Part<OrvanEngine::UI::Image>("First", root);
        cell->DefaultLevelMarker = Part<OrvanEngine::UI::Image>("Default", root);
        cell->RequirementMet = OrvanEngine::scripttest::MakeTestSprite({});
        cell->RequirementUnmet = OrvanEngine::scripttest::MakeTestSprite({});
        cell->PieceRoot = PieceLoader::Child("Piece", root->get_transform());
        root->SetActive(true);
    }
    void TearDown() override
    {
        cell = nullptr;
        Core::ServiceRegistry::set_AssetLoader<PieceLoader>(nullptr);
        loader = nullptr;
        Ui::ServiceRegistry::set_SpriteCache(nullptr);
        Ui::ServiceRegistry::set_DisabledMaterial(nullptr);
        ServiceRegistry::ClearServices();
        GameWorld::TearDown();
    }
    static std::string TextOf(const Ref<OrvanEngine::UI::Text>& t) { return t->get_text() ? t->get_text()->ToUTF8() : std::string(); }
};

TEST_F(DungeonLevelButtonWorld, ALockedCellCannotBePressedAndShowsTheLockedSpriteTheGreyMaterialAndTheLockMark)
{
    struct Case
    {
        const char* key;
        bool available;
        bool sheetLoaded;
        const char* sprite;   // own, locked or none
        const char* name;
    };
    const Case cases[] = {
        {"floor_1", true, true, "own", "CRYPT GATE"},
        {"floor_1", false, true, "locked", "CRYPT GATE"},
        {"floor_1", false, false, "none", "CRYPT GATE"},   // the sheet not loaded: no picture
        {"floor_1", true, false, "own", "CRYPT GATE"},     // and back to its own picture
        {"floor_2", false, true, "locked", ""},            // no name of its own: one of the ten, below
        {"nowhere", true, true, "own", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.key) + (c.available ? " available" : " locked") + (c.sheetLoaded ? "" : ", no sheet"));
        sheet->loaded = c.sheetLoaded;
        cell->ProgressFill->set_fillAmount(0);
        cell->Bind(c.key, c.available);
        EXPECT_EQ(cell->get_LevelKey(), c.key);
        EXPECT_EQ(cell->get_Available(), c.available);
        EXPECT_EQ(cell->Button->get_interactable(), c.available);
        EXPECT_EQ(cell->TintGraphic->get_material() == grey, !c.available);
        const Ref<OrvanEngine::Sprite> sprite = cell->Icon->get_sprite();
        EXPECT_EQ(std::string(sprite == own ? "own" : sprite == sheet->locked ? "locked" : sprite ? "other" : "none"), c.sprite);
        EXPECT_EQ(cell->LockedMark->get_gameObject()->get_activeSelf(), !c.available);
        EXPECT_EQ(cell->AvailableMark->get_gameObject()->get_activeSelf(), c.available);
        EXPECT_EQ(cell->ProgressFill->get_fillAmount(), c.available ? 0.5f : 0.0f);
        const std::string name = *c.name ? c.name : ToUpperInvariant(DungeonLevelButton::kNames[DungeonLevelButton::NameIndex(c.key)]);
        EXPECT_EQ(TextOf(cell->NameText), name);
    }
}

TEST_F(DungeonLevelButtonWorld, AFloorForSaleKeepsTheLockedLookButCanBePressedAndALockedOneCannot)
{
    const struct
    {
        FloorMapLevelState state;
        bool pressable, lockedLook;
        float tint;
    } cases[] = {
        {FloorMapLevelState::Open, true, false, 1.0f},
        {FloorMapLevelState::ForSale, true, true, FloorMapMenu::kLockedTint},
        {FloorMapLevelState::Locked, false, true, FloorMapMenu::kLockedTint},
    };
    // The face's own colour (white here) is kept at awake; every binding tints from it, never from the last tint.
    for (const auto& c : cases)
    {
        FloorMapLevel level;
        level.levelKey = "floor_2";
        level.floorNumber = 2;
        level.price = 150;
        level.state = c.state;
        cell->BindLevel(nullptr, level);
        EXPECT_EQ(cell->Button->get_interactable(), c.pressable) << static_cast<int>(c.state);
        EXPECT_EQ(cell->LockedMark->get_gameObject()->get_activeSelf(), c.lockedLook);
        EXPECT_EQ(cell->get_FloorNumber(), 2);
        EXPECT_FLOAT_EQ(cell->Art->get_color().g, c.tint);
    }
}

// The label shows the number the map gave the floor, the one its tap hands on; a bare binding finds it in the table.
TEST_F(DungeonLevelButtonWorld, TheCellsLabelCarriesTheNumberItsTapHandsOn)
{
    const auto title = [](int32_t n) { return ToUpperInvariant(LevelEntryContent::FloorTitle(n)); };
    FloorMapLevel level;
    level.levelKey = "floor_1";
    level.floorNumber = 7;
    level.state = FloorMapLevelState::Open;
    cell->BindLevel(nullptr, level);
    EXPECT_EQ(cell->get_FloorNumber(), 7);
    EXPECT_EQ(TextOf(cell->LabelText), title(7));
    cell->Bind("floor_2", false);
    EXPECT_EQ(TextOf(cell->LabelText), title(2));
    EXPECT_EQ(cell->get_FloorNumber(), 2);
}

TEST_F(DungeonLevelButtonWorld, AnUnlockGreysTheFaceAtOnceAndGivesItsColourBackWhileTheLockFadesOnlyForAnOpenCell)
{
    FloorMapLevel level;
    level.levelKey = "floor_2";
    level.floorNumber = 2;
    level.price = 150;
    level.state = FloorMapLevelState::ForSale;
    cell->BindLevel(nullptr, level);
    EXPECT_FALSE(cell->PlayUnlock(DungeonLevelButton::kUnlockSeconds)) << "a floor still for sale has nothing to unlock";
    EXPECT_FALSE(cell->get_IsAnimating());

    level.state = FloorMapLevelState::Open;
    cell->BindLevel(nullptr, level);
    ASSERT_FALSE(cell->LockedMark->get_gameObject()->get_activeSelf());
    // Quarter-second frames, the one the unlock starts in too: its first step counts that frame's time.
    TestDevice::UnscaledDeltaTime() = 0.25f;
    ASSERT_TRUE(cell->PlayUnlock(DungeonLevelButton::kUnlockSeconds));
    const auto mark = cell->LockedMark.As<OrvanEngine::UI::Graphic>();
    // As the floor looked before: greyed, the lock over it at full.
    EXPECT_TRUE(cell->get_IsAnimating());
    EXPECT_FLOAT_EQ(cell->Art->get_color().g, FloorMapMenu::kLockedTint);
    EXPECT_TRUE(cell->LockedMark->get_gameObject()->get_activeSelf());
    EXPECT_FLOAT_EQ(mark->get_color().a, 1.0f);

    // The lock is gone after the unlock time, the face takes twice it.
    std::vector<float> alphas, greens;
    for (int32_t frame = 0; frame < 8 && cell->get_IsAnimating(); ++frame)
    {
        GameWorld::Frame();
        alphas.push_back(mark->get_color().a);
        greens.push_back(cell->Art->get_color().g);
    }
    EXPECT_FALSE(cell->get_IsAnimating());
    ASSERT_EQ(alphas.size(), 4u) << "the routine's first step runs at once; four frames of 0.25 s make the face's 1 s";
    // Each frame steps the face from where it stands by the timer's share: 0.25, 0.5, 0.75.
    const float expectAlpha[] = {0.5f, 0.0f, 0.0f};
    float green = FloorMapMenu::kLockedTint;
    for (size_t i = 0; i < 3; ++i)
    {
        green = DungeonLevelButton::TintStep(OrvanEngine::Color(0, green, 0, 1), OrvanEngine::Color(0, 1, 0, 1), 0.25f * static_cast<float>(i + 1)).g;
        EXPECT_FLOAT_EQ(alphas[i], expectAlpha[i]) << "frame " << i;
        EXPECT_FLOAT_EQ(greens[i], green) << "frame " << i;
    }
    // The end: the face exactly its own colour, the lock hidden and whole again for a later locked look.
    EXPECT_FLOAT_EQ(greens[3], 1.0f);
    EXPECT_FALSE(cell->LockedMark->get_gameObject()->get_activeSelf());
    EXPECT_FLOAT_EQ(mark->get_color().a, 1.0f);
}

TEST_F(DungeonLevelButtonWorld, ACellPutAwayMidUnlockEndsInItsOpenLookAndOnlyAnOpenCellsBarIsSetOrHiddenByMinusOne)
{
    FloorMapLevel level;
    level.levelKey = "floor_1";
    level.floorNumber = 1;
    level.state = FloorMapLevelState::Open;
    cell->BindLevel(nullptr, level);
    ASSERT_TRUE(cell->PlayUnlock(DungeonLevelButton::kUnlockSeconds));
    // The pool deactivates a cell it takes back.
    cell->get_gameObject()->SetActive(false);
    EXPECT_FALSE(cell->get_IsAnimating());
    EXPECT_FLOAT_EQ(cell->Art->get_color().g, 1.0f);
    EXPECT_FALSE(cell->LockedMark->get_gameObject()->get_activeSelf());
    EXPECT_FALSE(cell->PlayUnlock(DungeonLevelButton::kUnlockSeconds)) << "an inactive cell starts no routine";
    cell->get_gameObject()->SetActive(true);

    // Each row after the one before, on the same cell: a bar hidden by -1 comes back with any other share.
    const struct
    {
        FloorMapLevelState state;
        float share, fill;
        bool shown;
    } cases[] = {
        {FloorMapLevelState::Open, 0.0f, 0.0f, true},
        {FloorMapLevelState::Open, 2.0f, 1.0f, true},
        {FloorMapLevelState::Open, std::numeric_limits<float>::quiet_NaN(), 0.0f, true},
        {FloorMapLevelState::Open, -1.0f, 0.25f, false},
        {FloorMapLevelState::Open, 0.4f, 0.4f, true},
        {FloorMapLevelState::Open, -0.5f, 0.0f, true},   // only -1 hides it
        {FloorMapLevelState::Locked, 0.3f, 0.25f, true},   // a locked cell's bar is not its to show: left as it was
        {FloorMapLevelState::Locked, -1.0f, 0.25f, true},
    };
    for (const auto& c : cases)
    {
        level.state = c.state;
        cell->BindLevel(nullptr, level);
        EXPECT_TRUE(cell->ProgressFill->get_gameObject()->get_activeSelf()) << "a bind shows an open cell's bar";
        cell->ProgressFill->set_fillAmount(0.25f);
        cell->SetProgress(c.share);
        EXPECT_FLOAT_EQ(cell->ProgressFill->get_fillAmount(), c.fill) << c.share;
        EXPECT_EQ(cell->ProgressFill->get_gameObject()->get_activeSelf(), c.shown) << c.share;
        if (c.share == -1.0f && c.state == FloorMapLevelState::Open)
        {
            cell->BindLevel(nullptr, level);
            EXPECT_TRUE(cell->ProgressFill->get_gameObject()->get_activeSelf()) << "the next refresh shows it again";
        }
    }
}

TEST_F(DungeonLevelButtonWorld, AFloorNextInLineShowsTheLevelItAsksInTheColoursOfMetOrNotAndCannotBePressedBelowIt)
{
    SavedTextTable saved;
    auto texts = std::make_shared<LocalizedTextTable::Texts>();
    texts->Add(FloorMapMenu::kRequiresKey, "Requires level $level$");
    LocalizedText::SetTable(LocalizedTextTable(texts, false));
    const struct
    {
        FloorMapLevelState state;
        int32_t required;
        const char* text;   // empty: the line is hidden
        bool met, pressable;
    } cases[] = {
        {FloorMapLevelState::ForSale, 2, "REQUIRES LEVEL 2", true, true},
        {FloorMapLevelState::ForSale, 0, "REQUIRES LEVEL 1", true, true},   // none asked reads as the first level
        {FloorMapLevelState::NeedsLevel, 5, "REQUIRES LEVEL 5", false, false},
        {FloorMapLevelState::Open, 5, "", true, true},
        {FloorMapLevelState::Locked, 5, "", true, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.text) + " " + std::to_string(static_cast<int>(c.state)));
        FloorMapLevel level;
        level.levelKey = "floor_2";
        level.floorNumber = 2;
        level.price = 150;
        level.requiredLevel = c.required;
        level.state = c.state;
        cell->BindLevel(nullptr, level);
        EXPECT_EQ(cell->Button->get_interactable(), c.pressable);
        const bool shown = *c.text != 0;
        EXPECT_EQ(cell->RequiredText->get_gameObject()->get_activeSelf(), shown);
        EXPECT_EQ(cell->RequiredIcon->get_gameObject()->get_activeSelf(), shown);
        if (!shown)
            continue;
        EXPECT_EQ(TextOf(cell->RequiredText), c.text);
        const OrvanEngine::Color colour = cell->RequiredText->get_color();
        EXPECT_FLOAT_EQ(colour.r, (c.met ? 236 : 188) / 255.0f);
        EXPECT_FLOAT_EQ(colour.b, (c.met ? 228 : 188) / 255.0f);
        EXPECT_TRUE(cell->RequiredIcon->get_sprite() == (c.met ? cell->RequirementMet : cell->RequirementUnmet));
        const OrvanEngine::Color tint = cell->RequiredIcon->get_color();
        EXPECT_FLOAT_EQ(tint.r, c.met ? 157 / 255.0f : 1.0f);
        EXPECT_FLOAT_EQ(tint.b, c.met ? 0.0f : 1.0f);
    }
}

TEST_F(DungeonLevelButtonWorld, TheFloorsMapPieceIsMadeOnceUnderTheCellGreyedWhileLockedAndItsPathStandsOnlyThen)
{
    FloorMapLevel level;
    level.levelKey = "floor_1";
    level.floorNumber = 1;
    level.state = FloorMapLevelState::ForSale;
    cell->BindLevel(nullptr, level);
    const Ref<DungeonLevelMapPiece> piece = cell->get_Piece();
    ASSERT_TRUE(piece);
    EXPECT_TRUE(piece->get_transform()->get_parent() == cell->PieceRoot.As<OrvanEngine::Transform>());
    EXPECT_EQ(loader->asked, std::vector<std::string>{"MapPieces/CryptGate"});
    ASSERT_EQ(piece->get_ElementCount(), 2u);
    ASSERT_EQ(piece->get_TintedCount(), 2u) << "the backdrop and the emblem";
    const auto emblem = piece->TintedRoot->GetChild(0)->GetComponent<OrvanEngine::UI::Image>();
    const auto expectColour = [&](bool locked) {
        for (const auto& [graphic, own] : {std::pair{piece->Backdrop.As<OrvanEngine::UI::Graphic>(), PieceLoader::kBackdrop},
                                           std::pair{emblem.As<OrvanEngine::UI::Graphic>(), PieceLoader::kArt}})
        {
            const OrvanEngine::Color want = locked ? UiConstants::lockedTint : own;
            EXPECT_FLOAT_EQ(graphic->get_color().r, want.r) << (locked ? "locked" : "open");
            EXPECT_FLOAT_EQ(graphic->get_color().b, want.b) << (locked ? "locked" : "open");
        }
    };
    expectColour(true);
    EXPECT_TRUE(piece->PathRoot->get_gameObject()->get_activeSelf());

    level.state = FloorMapLevelState::Open;
    cell->BindLevel(nullptr, level);
    EXPECT_TRUE(cell->get_Piece() == piece) << "the same floor keeps its piece";
    EXPECT_EQ(loader->asked.size(), 1u);
    expectColour(false);
    EXPECT_FALSE(piece->PathRoot->get_gameObject()->get_activeSelf());

    // The unlock: greyed at once, the steps sliding off their sides, then the own colours and no path.
    TestDevice::UnscaledDeltaTime() = 0.25f;
    ASSERT_TRUE(cell->PlayUnlock(DungeonLevelButton::kUnlockSeconds));
    EXPECT_TRUE(piece->PathRoot->get_gameObject()->get_activeSelf());
    expectColour(true);
    EXPECT_TRUE(piece->IsAnimating());
    for (int32_t frame = 0; frame < 3; ++frame)
        GameWorld::Frame();
    EXPECT_LT(piece->get_Element(0)->get_anchoredPosition().x, -100.0f) << "the left step leaves by the left";
    EXPECT_GT(piece->get_Element(1)->get_anchoredPosition().x, 60.0f) << "the right step by the right";
    for (int32_t frame = 0; frame < 8 && cell->get_IsAnimating(); ++frame)
        GameWorld::Frame();
    EXPECT_FALSE(cell->get_IsAnimating());
    expectColour(false);
    EXPECT_FALSE(piece->PathRoot->get_gameObject()->get_activeSelf());

    // Locked again (a save rolled back): the steps stand at their rest places, shown.
    level.state = FloorMapLevelState::Locked;
    cell->BindLevel(nullptr, level);
    EXPECT_TRUE(piece->PathRoot->get_gameObject()->get_activeSelf());
    EXPECT_FLOAT_EQ(piece->get_Element(0)->get_anchoredPosition().x, -100.0f);
    EXPECT_FLOAT_EQ(piece->get_Element(1)->get_anchoredPosition().y, 5.0f);
    EXPECT_FLOAT_EQ(piece->get_Element(0)->GetComponent<OrvanEngine::UI::Image>()->get_color().a, 1.0f);

    // A floor without a piece of its own leaves none behind, and a name outside the pieces' folder loads nothing.
    level.levelKey = "floor_2";
    cell->BindLevel(nullptr, level);
    EXPECT_FALSE(cell->get_Piece());
    ServiceRegistry::get_DungeonLevels()->Get("floor_2")->MapPiece = "../Menus/Window19";
    cell->BindLevel(nullptr, level);
    EXPECT_FALSE(cell->get_Piece());
    EXPECT_EQ(loader->asked.size(), 1u);
}

// A bundle without a floor's piece: the map refreshes on every showing and purchase, and each used to load and log it anew.
TEST_F(DungeonLevelButtonWorld, AMissingMapPieceIsAskedForAndLoggedOncePerFloor)
{
    ServiceRegistry::get_DungeonLevels()->Get("floor_2")->MapPiece = "LostGate";
    FloorMapLevel level;
    level.levelKey = "floor_2";
    level.floorNumber = 2;
    ScriptLogCapture log;
    for (const FloorMapLevelState state : {FloorMapLevelState::Locked, FloorMapLevelState::ForSale, FloorMapLevelState::Open})
    {
        level.state = state;
        cell->BindLevel(nullptr, level);
        EXPECT_FALSE(cell->get_Piece());
    }
    EXPECT_EQ(loader->asked, std::vector<std::string>{"MapPieces/LostGate"});
    EXPECT_TRUE(log.ExpectMessages({std::string(FloorMapMenu::kLogPrefix) + "floor floor_2 has no map piece 'LostGate'"}));

    // Another floor's piece still loads in the same cell, and the missing one is not asked for again on the way back.
    level.levelKey = "floor_1";
    level.floorNumber = 1;
    cell->BindLevel(nullptr, level);
    EXPECT_TRUE(cell->get_Piece());
    level.levelKey = "floor_2";
    level.floorNumber = 2;
    cell->BindLevel(nullptr, level);
    EXPECT_FALSE(cell->get_Piece());
    EXPECT_EQ(loader->asked, (std::vector<std::string>{"MapPieces/LostGate", "MapPieces/CryptGate"}));
    EXPECT_EQ(log.Count(), 1u);
}

// An open floor's mark stands at its piece's marker anchor, wherever the cell stands; locked, or on a floor without
// a piece, it goes back where the cell's prefab put it.
TEST_F(DungeonLevelButtonWorld, AnOpenFloorsMarkStandsAtItsPiecesAnchorAndAtItsOwnPlaceOtherwise)
{
    const Ref<OrvanEngine::GameObject> window = OrvanEngine::New<OrvanEngine::GameObject>("Window");
    window->AddComponent<OrvanEngine::RectTransform>()->set_sizeDelta(OrvanEngine::Vector2(600, 900));
    cell->get_transform()->SetParent(window->get_transform(), false);
    const Ref<OrvanEngine::Transform> mark = cell->AvailableMark->get_transform();
    const OrvanEngine::Vector3 home = mark->get_localPosition();
    const auto levels = ServiceRegistry::get_DungeonLevels();
    levels->Get("floor_2")->MapPiece = "CryptGate";
    const struct
    {
        const char* key;
        FloorMapLevelState state;
        float cellX;  // where the cell stands in its window
        bool atAnchor;
    } cases[] = {
        {"floor_1", FloorMapLevelState::Open, 0, true},
        {"floor_1", FloorMapLevelState::Open, 120, true},
        {"floor_1", FloorMapLevelState::ForSale, 0, false},
        {"floor_2", FloorMapLevelState::Locked, 0, false},
        {"floor_2", FloorMapLevelState::Open, -80, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.key) + " " + std::to_string(static_cast<int32_t>(c.state)) + " at " + std::to_string(c.cellX));
        cell->get_transform().As<OrvanEngine::RectTransform>()->set_anchoredPosition(OrvanEngine::Vector2(c.cellX, 0));
        FloorMapLevel level;
        level.levelKey = c.key;
        level.floorNumber = c.key[6] - '0';
        level.state = c.state;
        cell->BindLevel(nullptr, level);
        const Ref<DungeonLevelMapPiece> piece = cell->get_Piece();
        ASSERT_TRUE(piece && piece->MarkerAnchor);
        const OrvanEngine::Vector3 want = c.atAnchor ? piece->MarkerAnchor->get_position() : home;
        const OrvanEngine::Vector3 got = c.atAnchor ? mark->get_position() : mark->get_localPosition();
        EXPECT_NEAR(got.x, want.x, 1e-3f);
        EXPECT_NEAR(got.y, want.y, 1e-3f);
        if (c.atAnchor)
        {
            EXPECT_GT(std::abs(mark->get_localPosition().x - home.x), 1.0f) << "the anchor stands away from the mark's own place";
        }
    }
    // A floor without a piece keeps the mark where the prefab has it.
    levels->Get("floor_2")->MapPiece = "";
    FloorMapLevel plain;
    plain.levelKey = "floor_2";
    plain.floorNumber = 2;
    plain.state = FloorMapLevelState::Open;
    cell->BindLevel(nullptr, plain);
    EXPECT_FALSE(cell->get_Piece());
    EXPECT_NEAR(mark->get_localPosition().x, home.x, 1e-3f);
    EXPECT_NEAR(mark->get_localPosition().y, home.y, 1e-3f);
}

// The map's floors as a row of letters (O open, S for sale, N waiting for the level, L locked), floor n in row n - 1
// with the key floor_n unless keys are given.
std::vector<FloorMapLevel> MapOf(const std::string& states, const std::vector<std::string>& keys = {})
{
    std::vector<FloorMapLevel> levels;
    for (size_t i = 0; i < states.size(); ++i)
    {
        FloorMapLevel level;
        level.floorNumber = static_cast<int32_t>(i + 1);
        level.levelKey = i < keys.size() ? keys[i] : "floor_" + std::to_string(i + 1);
        level.state = states[i] == 'O' ? FloorMapLevelState::Open
                      : states[i] == 'S' ? FloorMapLevelState::ForSale
                      : states[i] == 'N' ? FloorMapLevelState::NeedsLevel
                                         : FloorMapLevelState::Locked;
        levels.push_back(level);
    }
    return levels;
}

// The cell's place among the map's floors: the first cell's marker, the default floor's marker (by key, wherever it
// stands), the not-newest marker on a locked floor short of the last listed one, and a locked floor further than one
// beyond the furthest open one with its locked overlay hidden while its face, picture, lock and piece stay locked.
TEST_F(DungeonLevelButtonWorld, TheMarkersTellTheCellsPlaceAndAFloorTooFarAheadHidesItsLockedOverlayOnly)
{
    struct Case
    {
        const char* states;
        size_t row;
        bool first, isDefault, notNewest, overlay;
        std::vector<std::string> keys;
    };
    const Case cases[] = {
        {"OOS", 0, true, true, false, true, {}},
        {"OOS", 1, false, false, false, true, {}},
        {"OOS", 2, false, false, false, true, {}},    // for sale and newest
        {"OSL", 1, false, false, true, true, {}},     // right after the furthest open floor: shown locked
        {"ONL", 1, false, false, true, true, {}},
        {"OSL", 2, false, false, false, false, {}},   // two beyond: too far (and the newest)
        {"OSLL", 2, false, false, true, false, {}},   // too far, not newest: its marker goes with the overlay
        {"OOLL", 2, false, false, true, true, {}},    // one beyond, locked without a price
        {"OOLL", 3, false, false, false, false, {}},
        {"LLL", 0, true, true, true, true, {}},       // no floor open: none is too far
        {"LLL", 2, false, false, false, true, {}},
        {"OLLO", 1, false, false, true, true, {}},    // behind a floor bought ahead
        {"OLLO", 2, false, false, true, true, {}},
        {"SO", 0, true, false, true, true, {"floor_7", "floor_1"}},   // the default floor is not the first cell here
        {"SO", 1, false, true, false, true, {"floor_7", "floor_1"}},
        {"OSL", 2, false, true, false, false, {"floor_5", "floor_6", "floor_1"}},   // too far with its map piece
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.states) + " row " + std::to_string(c.row) + (c.keys.empty() ? "" : " with own keys"));
        const std::vector<FloorMapLevel> levels = MapOf(c.states, c.keys);
        const FloorMapLevel& level = levels[c.row];
        const FloorMapCellPlace place = FloorMapRules::Place(levels, c.row, levels.size(), UiStyle::LevelsShownAhead);
        cell->BindLevel(nullptr, level, place);
        EXPECT_EQ(cell->FirstMarker->get_gameObject()->get_activeSelf(), c.first);
        EXPECT_EQ(cell->DefaultLevelMarker->get_gameObject()->get_activeSelf(), c.isDefault);
        EXPECT_EQ(cell->NotNewestMarker->get_gameObject()->get_activeSelf(), c.notNewest);
        EXPECT_EQ(cell->LockedOverlay->get_gameObject()->get_activeSelf(), c.overlay);
        EXPECT_EQ(cell->NotNewestMarker->get_gameObject()->get_activeInHierarchy(), c.notNewest && c.overlay);
        EXPECT_EQ(cell->StateText->get_gameObject()->get_activeInHierarchy(), c.overlay);
        // Too far or not, a floor not open keeps the whole locked look below the overlay.
        const bool open = level.state == FloorMapLevelState::Open;
        EXPECT_EQ(cell->LockedMark->get_gameObject()->get_activeSelf(), !open);
        EXPECT_EQ(cell->TintGraphic->get_material() == grey, !open);
        EXPECT_EQ(cell->Icon->get_sprite() == sheet->locked, !open);
        EXPECT_FLOAT_EQ(cell->Art->get_color().g, open ? 1.0f : FloorMapMenu::kLockedTint);
        if (level.levelKey == "floor_1")
        {
            ASSERT_TRUE(cell->get_Piece());
            EXPECT_FLOAT_EQ(cell->get_Piece()->Backdrop->get_color().r, open ? PieceLoader::kBackdrop.r : UiConstants::lockedTint.r);
            EXPECT_EQ(cell->get_Piece()->PathRoot->get_gameObject()->get_activeSelf(), !open);
        }
    }
}

// Distance is the floor's number less the furthest open one's, 0 with none open; only a floor not open is too far.
// The newest is the last row the map lists, which the sections may cut short of the table.
// An open cell's state icon: the sheet's first sprite once the player has a floor index of 0 or more, else the
// second (no player too); a cell not open hides it, and without the sheet it shows none.
TEST_F(DungeonLevelButtonWorld, AnOpenCellsStateIconTellsWhetherThePlayerHasReachedAFloor)
{
    sheet->reached = OrvanEngine::scripttest::MakeTestSprite({});
    sheet->notReached = OrvanEngine::scripttest::MakeTestSprite({});
    cell->StateIcon = Part<OrvanEngine::UI::Image>("StateIcon", cell->get_gameObject());
    auto model = std::make_shared<GameModel>();
    model->player = std::make_shared<Player>();
    ServiceRegistry::set_Game(model);
    const struct
    {
        int32_t floorIndex;   // INT_MIN: no player
        bool open, sheetLoaded;
        const char* sprite;   // reached, not reached, none, or hidden
    } cases[] = {
        {0, true, true, "reached"},
        {5, true, true, "reached"},
        {-1, true, true, "not reached"},
        {INT_MIN + 1, true, true, "not reached"},
        {INT_MIN, true, true, "not reached"},
        {3, false, true, "hidden"},
        {3, true, false, "none"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.floorIndex) + (c.open ? " open" : " locked") + (c.sheetLoaded ? "" : ", no sheet"));
        sheet->loaded = c.sheetLoaded;
        model->player->floorIndex = c.floorIndex;
        ServiceRegistry::set_Game(c.floorIndex == INT_MIN ? nullptr : model);
        cell->Bind("floor_1", c.open);
        const Ref<OrvanEngine::Sprite> sprite = cell->StateIcon->get_sprite();
        const std::string shown = !cell->StateIcon->get_gameObject()->get_activeSelf() ? "hidden"
                                  : sprite == sheet->reached                          ? "reached"
                                  : sprite == sheet->notReached                       ? "not reached"
                                  : sprite                                            ? "other"
                                                                                      : "none";
        EXPECT_EQ(shown, c.sprite);
    }
    ServiceRegistry::set_Game(nullptr);
}

// 2026-12-19, a Saturday, at noon (UTC).
constexpr int64_t kSaturdayNoon = 1797681600;

void SetBonusTexts()
{
    auto texts = std::make_shared<LocalizedTextTable::Texts>();
    texts->Add(FloorMapMenu::kBonusSuffixKeys[0], "x COINS");
    texts->Add(FloorMapMenu::kBonusSuffixKeys[1], "x XP");
    texts->Add(FloorMapMenu::kBonusSuffixKeys[2], "x LOOT");
    texts->Add(FloorMapMenu::kBonusEndKey, "!");
    LocalizedText::SetTable(LocalizedTextTable(texts, false));
}

// The day's line names the weekday of the time given and each multiplier that is not exactly 1, in order.
TEST(DungeonLevelBonusLine, TheDayAndEachMultiplierNotOneWithItsSuffixAfterTheSeparator)
{
    SavedTextTable saved;
    SetBonusTexts();
    const struct
    {
        int64_t at;
        float a, b, c;
        const char* line;
    } cases[] = {
        {kSaturdayNoon, 1.5f, 1, 2, "SATURDAY: 1.5x COINS, 2x LOOT!"},
        {kSaturdayNoon, 1, 1, 1, "SATURDAY: !"},                       // all at 1: the day and the end only
        {kSaturdayNoon - 86400, 1, 1.25f, 1, "FRIDAY: 1.25x XP!"},
        {kSaturdayNoon + 86400, 0.5f, 3, 1.0000001f, "SUNDAY: 0.5x COINS, 3x XP, 1.0000001x LOOT!"},   // close to 1 is not 1
        {kSaturdayNoon - 5 * 86400, 1, 1, 10, "MONDAY: 10x LOOT!"},
        {-1, 2, 1, 1, "WEDNESDAY: 2x COINS!"},                         // the last second of 1969
    };
    for (const auto& c : cases)
    {
        WeekdayBonus bonus;
        bonus.MultiplierA = c.a;
        bonus.MultiplierB = c.b;
        bonus.MultiplierC = c.c;
        EXPECT_EQ(DungeonLevelButton::BonusLine(&bonus, c.at), c.line) << c.at;
    }
    EXPECT_EQ(DungeonLevelButton::BonusLine(nullptr, kSaturdayNoon), "") << "no bonus today";
}

// An open cell shows its floor's line of today by the game's clock; a locked cell, a floor without a bonus
// today and a game without the schedule show none.
TEST_F(DungeonLevelButtonWorld, AnOpenCellShowsItsFloorsBonusOfTodayByTheClockAndOtherCellsNone)
{
    SavedTextTable saved;
    SetBonusTexts();
    cell->BonusText = Part<OrvanEngine::UI::Text>("Bonus", cell->get_gameObject());
    App::ServerClock& clock = App::ServiceRegistry::Clock();
    const int64_t offset = clock.Offset;
    clock.Offset = kSaturdayNoon - (clock.GetDeviceUnixTime() - clock.Offset);
    ServiceRegistry::SetObject(GameService::WeekdaySchedule, std::make_shared<WeekdayBonusSchedule>(
                                                                 "floor_1\t\t\t\t\t\ttrue\ttrue\t1.5\t\t2\n"
                                                                 "floor_2\ttrue\t\t\t\t\t\t\t3\t3\t3\n"));
    const struct
    {
        const char* key;
        bool open, schedule;
        const char* line;   // empty: hidden
    } cases[] = {
        {"floor_1", true, true, "SATURDAY: 1.5x COINS, 2x LOOT!"},   // an empty multiplier is 1
        {"floor_1", false, true, ""},
        {"floor_2", true, true, ""},   // its bonus is on Mondays
        {"floor_1", true, false, ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.key) + (c.open ? " open" : " locked") + (c.schedule ? "" : ", no schedule"));
        if (!c.schedule)
            ServiceRegistry::SetObject(GameService::WeekdaySchedule, nullptr);
        cell->Bind(c.key, c.open);
        EXPECT_EQ(cell->BonusText->get_gameObject()->get_activeSelf(), *c.line != 0);
        EXPECT_EQ(TextOf(cell->BonusText), c.line);
    }
    clock.Offset = offset;
}

TEST(FloorMapPlaceRules, AFloorIsTooFarBeyondTheShownAheadCountAndTheNewestIsTheLastListed)
{
    const struct
    {
        const char* states;
        size_t row;
        int32_t shownAhead;
        bool tooFar;
    } far[] = {
        {"OL", 1, 1, false},     // distance 1
        {"OLL", 2, 1, true},     // distance 2
        {"OOL", 2, 0, true},     // distance 1 with none shown ahead
        {"OLL", 2, 2, false},
        {"LLL", 2, 0, false},    // none open: distance 0
        {"LLO", 0, 0, false},    // behind the furthest open floor
        {"OLO", 2, 0, false},    // open
    };
    for (const auto& c : far)
    {
        const std::vector<FloorMapLevel> levels = MapOf(c.states);
        EXPECT_EQ(FloorMapRules::Place(levels, c.row, levels.size(), c.shownAhead).tooFar, c.tooFar) << c.states << " row " << c.row;
    }
    EXPECT_EQ(FloorMapRules::FurthestOpen(MapOf("OLOL")), 3);
    EXPECT_EQ(FloorMapRules::FurthestOpen(MapOf("LL")), 0);
    // Numbers at the ends of the range do not wrap the distance.
    FloorMapLevel high;
    high.floorNumber = std::numeric_limits<int32_t>::max();
    EXPECT_TRUE(FloorMapRules::TooFar(high, 1, 1));
    high.floorNumber = std::numeric_limits<int32_t>::min();
    EXPECT_FALSE(FloorMapRules::TooFar(high, std::numeric_limits<int32_t>::max(), 1));

    const std::vector<FloorMapLevel> four = MapOf("OOSL");
    const struct
    {
        size_t row, shown;
        bool first, newest;
    } places[] = {{0, 4, true, false}, {3, 4, false, true}, {1, 2, false, true}, {2, 2, false, false}, {0, 1, true, true}, {4, 4, false, false}};
    for (const auto& c : places)
    {
        const FloorMapCellPlace place = FloorMapRules::Place(four, c.row, c.shown, 1);
        EXPECT_EQ(place.first, c.first) << c.row << " of " << c.shown;
        EXPECT_EQ(place.newest, c.newest) << c.row << " of " << c.shown;
    }
}

TEST(DungeonLevelMapPieceRules, AStepLeavesByTheSideItStandsOnAndOnlyPlainNamesAreLoaded)
{
    const struct
    {
        float x, y, pieceWidth, stepWidth, endX;
    } slides[] = {
        {-50, 3, 400, 20, -210}, {0, 3, 400, 20, -210}, {50, -4, 400, 20, 210}, {0.001f, 0, 100, 10, 55},
    };
    for (const auto& c : slides)
    {
        const OrvanEngine::Vector2 end = DungeonLevelMapPiece::SlideEnd(c.x, c.y, c.pieceWidth, c.stepWidth);
        EXPECT_FLOAT_EQ(end.x, c.endX) << c.x;
        EXPECT_FLOAT_EQ(end.y, c.y) << c.x;
    }
    const struct
    {
        const char* name;
        bool loaded;
    } names[] = {{"CryptGate", true}, {"bone_hall_2", true}, {"", false}, {"../Menus/Window19", false}, {"Crypt Gate", false},
                 {"a/b", false}, {"x.prefab", false}, {"0123456789012345678901234567890123456789012345678901234567890123456789", false}};
    for (const auto& c : names)
        EXPECT_EQ(DungeonLevelMapPiece::IsPieceName(c.name), c.loaded) << c.name;
}

TEST(DungeonLevelButtonNames, AKeyAlwaysGetsTheSameOfTheTenNamesAndNegativeHashesStayInRange)
{
    std::set<int32_t> seen;
    for (const char* key : {"floor_1", "floor_2", "floor_3", "", "a much longer key of a floor", "floor_1"})
    {
        const int32_t i = DungeonLevelButton::NameIndex(key);
        EXPECT_GE(i, 0);
        EXPECT_LE(i, 9);
        EXPECT_EQ(DungeonLevelButton::NameIndex(key), i) << key;
        seen.insert(i);
    }
    EXPECT_GT(seen.size(), 1u);
    const struct
    {
        int32_t hash, index;
    } cases[] = {{0, 0}, {7, 7}, {-1, 9}, {-10, 0}, {-13, 7}, {INT32_MIN, 2}, {INT32_MAX, 7}};
    for (const auto& c : cases)
        EXPECT_EQ(DungeonLevelButton::NameIndexOfHash(c.hash), c.index) << c.hash;
}
} // namespace
} // namespace Game::test
