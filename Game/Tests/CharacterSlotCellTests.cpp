// The character slot cell's three looks, set one after another on one cell (so each look must
// undo the one before): a recruited card owned in full colours with its level number (0 too), a
// prototype alone greyed with its progress showing, an empty slot greyed on the default picture,
// its progress at 0 and its button off; and the pool factory refusing a prefab without the cell.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Gameplay/Characters/CharacterPrototype.h"
#include "Game/Gameplay/Player/UpgradeCards.h"
#include "Game/Presentation/Animation/AnimatedValues.h"
#include "Game/Screens/Widgets/CharacterSlotCell.h"
#include "Game/Tests/GameTestWorld.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/RectTransform.h"
#include "ScriptApi/System.h"
#include "ScriptApi/Tests/ScriptLogCapture.h"
#include "ScriptApi/Tests/UIFacingBindings.h"
#include "UILibrary/Controls/Button.h"
#include "UILibrary/Controls/Slider.h"
#include "UILibrary/Core/UIScriptClasses.h"

namespace Game::test
{
namespace
{
using OrvanEngine::Ref;

// The portraits' sheet by sprite name.
class SlotSheet final : public Ui::ISpriteCache
{
public:
    // The cell's picture is compared with these entries by reference, so the map must hold the
    // very sprites that the cell was given.
    std::map<std::string, Ref<OrvanEngine::Sprite>> sprites;
    bool IsSheetLoaded(const std::string&) override { return true; }
    void LoadSheet(const std::string&) override {}
    void UnloadSheet(const std::string&, bool) override {}
    // A sprite is found only under the cell's own sheet name. A cell that asked for another sheet,
    // or for a name not registered here, would get null and fail the portrait check.
    Ref<OrvanEngine::Sprite> GetLoadedSprite(const std::string& sheet, const std::string& sprite) override
    {
        const auto found = sprites.find(sprite);
        return sheet == CharacterSlotCell::kSheet && found != sprites.end() ? found->second : nullptr;
    }
};

// Every child gets its RectTransform before it is parented, so the cell's parts sit in a hierarchy
// like that of a real UI prefab.
Ref<OrvanEngine::RectTransform> SlotChild(const char* name, const Ref<OrvanEngine::GameObject>& parent)
{
    Ref<OrvanEngine::RectTransform> rect = OrvanEngine::New<OrvanEngine::GameObject>(name)->AddComponent<OrvanEngine::RectTransform>();
    rect->SetParent(parent->get_transform(), false);
    return rect;
}

// Adds the component beside the RectTransform of a new child and returns the component; its game
// object is reached through it.
template <class T>
Ref<T> SlotPart(const char* name, const Ref<OrvanEngine::GameObject>& parent)
{
    return SlotChild(name, parent)->get_gameObject()->AddComponent<T>();
}

struct CharacterSlotWorld : GameWorld
{
    std::shared_ptr<SlotSheet> sheet = std::make_shared<SlotSheet>();
    // The same reference is registered as the disabled material and compared in the test, so
    // greyed means this exact material.
    Ref<OrvanEngine::Material> grey;
    void SetUp() override
    {
        GameWorld::SetUp();
        // The bindings and script classes are registered here, before MakeCell adds images,
        // buttons, texts and sliders.
        OrvanEngine::scripttest::EnsureUIFacingBindings();
        OrvanEngine::UI::RegisterUIScriptClasses();
        for (const char* name : {"companion_wolf", "companion_wisp", CharacterSlotCell::kDefaultSprite})
            sheet->sprites[name] = OrvanEngine::scripttest::MakeTestSprite({});
        Ui::ServiceRegistry::set_SpriteCache(sheet);
        // A separate instance made from the default graphic material. Were it the default itself,
        // a graphic in full colours would also compare equal to it.
        grey = OrvanEngine::New<OrvanEngine::Material>(OrvanEngine::UI::Graphic::defaultGraphicMaterial());
        Ui::ServiceRegistry::set_DisabledMaterial(grey);
    }
    void TearDown() override
    {
        // Both services are set back to null so that no later user of the registry meets this
        // fixture's sheet or material.
        Ui::ServiceRegistry::set_DisabledMaterial(nullptr);
        Ui::ServiceRegistry::set_SpriteCache(nullptr);
        GameWorld::TearDown();
    }
    // A cell as the roster's prefab lays it out: the frame and button on the root, the portrait,
    // the level badge and the progress bar (its background the extra graphic) as children.
    static Ref<CharacterSlotCell> MakeCell()
    {
        Ref<OrvanEngine::GameObject> root = OrvanEngine::New<OrvanEngine::GameObject>("Slot");
        // The root stays inactive while its parts are added and the cell's fields are filled. It
        // is switched on at the end, when every reference the cell uses is in place.
        root->SetActive(false);
        root->AddComponent<OrvanEngine::RectTransform>();
        Ref<OrvanEngine::UI::Image> frame = root->AddComponent<OrvanEngine::UI::Image>();
        Ref<OrvanEngine::UI::Button> button = root->AddComponent<OrvanEngine::UI::Button>();
        Ref<OrvanEngine::UI::Image> portrait = SlotPart<OrvanEngine::UI::Image>("Icon", root);
        Ref<OrvanEngine::RectTransform> badge = SlotChild("Badge", root);
        // The label sits under the badge, so hiding the badge hides the number too. The test still
        // reads the label's text, because a stale number must be cleared and not just hidden.
        Ref<OrvanEngine::UI::Text> level = SlotPart<OrvanEngine::UI::Text>("Label", badge->get_gameObject());
        Ref<OrvanEngine::UI::Image> bar = SlotPart<OrvanEngine::UI::Image>("Progress", root);
        Ref<OrvanEngine::RectTransform> fill = SlotChild("Fill", bar->get_gameObject());
        // The slider, its animated wrapper and the background image share one game object, so
        // switching that object off takes the whole bar away at once.
        Ref<OrvanEngine::UI::Slider> slider = bar->get_gameObject()->AddComponent<OrvanEngine::UI::Slider>();
        slider->set_fillRect(fill);
        Ref<AnimatedSlider> animated = bar->get_gameObject()->AddComponent<AnimatedSlider>();
        Ref<CharacterSlotCell> cell = root->AddComponent<CharacterSlotCell>();
        cell->Button = button;
        cell->OwnedView = badge;
        cell->ProgressSlider = animated;
        cell->ExtraGraphic = bar;
        cell->LevelLabel = level;
        cell->FrameGraphic = frame;
        cell->Portrait = portrait;
        root->SetActive(true);
        return cell;
    }
};

std::shared_ptr<CharacterPrototype> SlotPrototype(const char* id, const char* icon)
{
    auto prototype = std::make_shared<CharacterPrototype>();
    prototype->Id = id;
    prototype->IconName = icon;
    return prototype;
}

TEST_F(CharacterSlotWorld, EachLookUndoesTheOneBeforeOnTheSameCell)
{
    const auto wolf = SlotPrototype("wolf", "companion_wolf");
    const auto wisp = SlotPrototype("wisp", "companion_wisp");
    // Builds a card whose key is its prototype's id. The prototype handed to Set is chosen
    // separately, which lets a case pass a card and a prototype that disagree.
    const auto card = [](const std::shared_ptr<CharacterPrototype>& prototype, int32_t level) {
        auto c = std::make_shared<UpgradeCard>();
        c->key = prototype->Id;
        c->prototype = prototype;
        c->level = level;
        return c;
    };
    struct Case
    {
        const char* what;
        std::shared_ptr<UpgradeCard> character;
        std::shared_ptr<CharacterPrototype> prototype;
        CharacterSlotCell::Look look;
        bool clickable;
        const char* sprite;
        const char* level;
    };
    // The order is the point, since all cases run on one cell. Owned after empty must turn the
    // button on and drop the grey; prototype after owned must hide the badge and clear the "3";
    // the last case must go back from "0" and the wolf to no text and the default picture.
    const Case cases[] = {
        {"empty", nullptr, nullptr, CharacterSlotCell::Look::Empty, false, CharacterSlotCell::kDefaultSprite, ""},
        {"owned after empty", card(wolf, 3), wolf, CharacterSlotCell::Look::Owned, true, "companion_wolf", "3"},
        {"prototype", nullptr, wisp, CharacterSlotCell::Look::Prototype, true, "companion_wisp", ""},
        // The card's own prototype gives the picture, whatever prototype comes with it.
        {"owned at level 0", card(wolf, 0), wisp, CharacterSlotCell::Look::Owned, true, "companion_wolf", "0"},
        {"empty after owned", nullptr, nullptr, CharacterSlotCell::Look::Empty, false, CharacterSlotCell::kDefaultSprite, ""},
    };
    Ref<CharacterSlotCell> cell = MakeCell();
    // Checked before the loop, because every greyed check below compares with this material and
    // would tell nothing if the cell used another.
    ASSERT_EQ(cell->get_GreyMaterial(), grey);
    for (const Case& c : cases)
    {
        // A value left on the bar: an empty slot shows 0 at once, the others leave it to their user.
        cell->ProgressSlider->SetValue(0.7f);
        cell->Set(c.character, c.prototype);
        const bool owned = c.look == CharacterSlotCell::Look::Owned;
        EXPECT_EQ(cell->get_Look(), c.look) << c.what;
        EXPECT_EQ(cell->get_Character(), c.character) << c.what;
        EXPECT_EQ(cell->get_Prototype(), c.prototype) << c.what;
        EXPECT_EQ(cell->OwnedView->get_gameObject()->get_activeSelf(), owned) << c.what;
        // Badge and bar exclude each other: the bar shows exactly when the badge is hidden, for an
        // empty slot as well.
        EXPECT_EQ(cell->ProgressSlider->get_gameObject()->get_activeSelf(), !owned) << c.what;
        // The target value is read, not the one on display, so the check doesn't depend on how far
        // an animation has run. The 0.7 set before Set must survive for a card or a prototype and
        // be replaced by 0 for an empty slot.
        EXPECT_FLOAT_EQ(cell->ProgressSlider->get_TargetValue(), c.look == CharacterSlotCell::Look::Empty ? 0.0f : 0.7f) << c.what;
        EXPECT_EQ(cell->Button->IsInteractable(), c.clickable) << c.what;
        // The three graphics must change together. The portrait is an Image reference, so it is
        // converted to the base Graphic type for the list to have a single element type.
        for (const Ref<OrvanEngine::UI::Graphic>& g : {cell->ExtraGraphic, cell->FrameGraphic, Ref<OrvanEngine::UI::Graphic>(cell->Portrait.Get())})
            EXPECT_EQ(g->get_material() == grey, !owned) << c.what << ": " << g->get_gameObject()->get_name()->ToUTF8();
        EXPECT_EQ(cell->get_PortraitName(), c.sprite) << c.what;
        // The name alone would not show that the sprite was applied, so the reference is compared
        // with the sheet's entry as well.
        EXPECT_EQ(cell->Portrait->get_sprite(), sheet->sprites[c.sprite]) << c.what;
        EXPECT_EQ(cell->LevelLabel->get_text()->ToUTF8(), c.level) << c.what;
    }
}

TEST_F(CharacterSlotWorld, TheFactoryRefusesAPrefabWithoutTheCell)
{
    // The capture has to exist before Create, which reports the refusal while it runs.
    OrvanEngine::scripttest::ScriptLogCapture log;
    CharacterSlotCellFactory factory("Menus/Heroes/NoSuchCell", 12);
    // The refusal comes back as an empty result together with a message that names the path, so a
    // caller must check the result before using the cell.
    EXPECT_FALSE(factory.Create());
    bool named = false;
    for (const std::string& line : log.Messages())
        named = named || line.find("Menus/Heroes/NoSuchCell has no character slot cell") != std::string::npos;
    EXPECT_TRUE(named);
}
} // namespace
} // namespace Game::test
