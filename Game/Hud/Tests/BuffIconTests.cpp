// The HUD's buff row: a cell's clock and caption from its buff and the buff
// service's counts, and the HUD taking one cell per shown buff of the active hero,
// one for a stacking buff's stacks, and giving it back when the last one goes.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Game/Base/Enum.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Hud/Hud/BuffIconCell.h"
#include "Game/Hud/Hud/HudController.h"
#include "Game/Hud/Hud/HudPorts.h"
#include "Game/Tests/CombatTestWorld.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Tests/ScriptLogCapture.h"
#include "ScriptApi/Tests/UIFacingBindings.h"

namespace Game::test
{
namespace
{
using Hud::BuffIconCell;
using OrvanEngine::Ref;

TEST(HudBuffIcon, TheClockFillsAsTheBuffRunsOutAndTheCaptionShowsStacksOrAShare)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Fill
    {
        const char* name;
        bool permanent;
        float remaining, duration, fill;
    };
    for (const Fill& c : {Fill{"a fresh buff", false, 4, 4, 0}, Fill{"a quarter gone", false, 3, 4, 0.25f}, Fill{"run below 0: full", false, -0.5f, 4, 1},
                          Fill{"more left than its length", false, 9, 4, 0}, Fill{"a permanent buff stays empty", true, -1, 4, 0},
                          Fill{"no length: run out", false, 1, 0, 1}, Fill{"no number left: run out", false, nan, 4, 1}})
        EXPECT_FLOAT_EQ(Hud::BuffClockFill(c.permanent, c.remaining, c.duration), c.fill) << c.name;

    struct Caption
    {
        const char* name;
        bool stacks, percent;
        int32_t count;
        float summed, amount, multiplier;
        const char* text;
    };
    for (const Caption& c : {Caption{"one stack: none", true, false, 1, 0, 0, 1, ""}, Caption{"two stacks", true, false, 2, 0, 0, 1, "x2"},
                             Caption{"stacks and share: the sum", true, true, 3, 0.45f, 0.15f, 1, "45%"},
                             Caption{"stacks and share, nothing summed: none", true, true, 3, 0, 0.15f, 1, ""},
                             Caption{"a share of its own, also 0", false, true, 0, 0, 0, 1, "0%"},
                             Caption{"a share of its own, negative", false, true, 0, 0, -0.2f, 1.5f, "-30%"},
                             Caption{"neither flag", false, false, 5, 1, 1, 1, ""}})
        EXPECT_EQ(Hud::BuffCaption(c.stacks, c.percent, c.count, c.summed, c.amount, c.multiplier), c.text) << c.name;
}

struct HudBuffWorld : CombatWorld
{
    Ref<Hud::HudController> hud;
    Ref<OrvanEngine::RectTransform> row;
    ModePorts keptPorts;
    std::shared_ptr<Hud::BuffIconPool> keptPool;
    void SetUp() override
    {
        CombatWorld::SetUp();
        keptPorts = ModePorts::Current();
        keptPool = Hud::BuffIconPools::Current();
        Hud::BuffIconPools::Current() = Hud::BuffIconPools::Make(0);
        // An earlier world of the process may have left its sprite cache with the HUD sheet
        // loaded, which would refuse the icons these cases name.
        Ui::ServiceRegistry::set_SpriteCache(nullptr);
        const Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>("Hud");
        go->AddComponent<OrvanEngine::RectTransform>();
        const Ref<OrvanEngine::GameObject> buffRow = OrvanEngine::New<OrvanEngine::GameObject>("Buffs");
        row = buffRow->AddComponent<OrvanEngine::RectTransform>();
        buffRow->get_transform()->SetParent(go->get_transform(), false);
        hud = go->AddComponent<Hud::HudController>();
        hud->BuffRow = row;
        hud->Initialize(nullptr);
        hud->OnEnable();
    }
    void TearDown() override
    {
        hud->OnDisable();
        Ui::ServiceRegistry::set_SpriteCache(nullptr);
        Hud::BuffIconPools::Current() = keptPool;
        ModePorts::Current() = keptPorts;
        HudAbilityReset::Hud() = nullptr;
        CombatWorld::TearDown();
    }
    BuffRef Shown(Character& target, float duration, const std::string& icon, bool stacks)
    {
        auto b = std::make_shared<Buff>();
        b->Duration = duration;
        b->IconName = icon;
        b->ShowStacks = stacks;
        // The stacks of one source count together.
        static const int kSwift = 0;
        if (stacks)
            b->Source.Key = &kSwift;
        buffs->AddBuff(&target, b);
        return b;
    }
    std::vector<std::string> Icons() const
    {
        std::vector<std::string> icons;
        for (const Ref<BuffIconCell>& cell : hud->get_BuffIcons())
        {
            const std::shared_ptr<Buff> b = cell->get_Buff();
            icons.push_back(b ? b->IconName : std::string("(none)"));
        }
        return icons;
    }
};

TEST_F(HudBuffWorld, TheActiveHerosShownBuffsTakeACellEachAndAStackingBuffOneForAllItsStacks)
{
    OrvanEngine::scripttest::ScriptLogCapture log;
    auto enemy = Enemy(OrvanEngine::Vector3(3, 0, 0));
    Attach(*hero, 5);                    // no icon: not shown
    Shown(*enemy, 5, "swift", false);    // not the active hero's
    const BuffRef rage = Shown(*hero, 5, "rage", false);
    const BuffRef first = Shown(*hero, 5, "swift", true);
    const BuffRef second = Shown(*hero, 5, "swift", true);
    EXPECT_EQ(Icons(), (std::vector<std::string>{"rage", "swift"}));
    ASSERT_EQ(hud->get_BuffIcons().size(), 2u);
    const Ref<BuffIconCell> swift = hud->get_BuffIcons()[1];
    EXPECT_TRUE(swift->get_gameObject()->get_activeSelf());
    EXPECT_EQ(swift->get_transform()->get_parent(), row.As<OrvanEngine::Transform>());
    // Slot by slot across the row.
    const Ref<OrvanEngine::RectTransform> rect = swift->get_Rect();
    EXPECT_FLOAT_EQ(rect->get_anchorMin().x, 1.0f / Hud::HudController::kBuffSlots);
    EXPECT_FLOAT_EQ(rect->get_anchorMax().x, 2.0f / Hud::HudController::kBuffSlots);
    swift->Refresh(buffs.Get());
    EXPECT_EQ(swift->get_CaptionText(), "x2");

    // The first stack goes: the icon stays, bound to the stack that is left.
    buffs->RemoveBuff(first);
    EXPECT_EQ(Icons(), (std::vector<std::string>{"rage", "swift"}));
    EXPECT_EQ(swift->get_Buff(), second);
    swift->Refresh(buffs.Get());
    EXPECT_EQ(swift->get_CaptionText(), "");
    // The rage goes: its cell returns to the pool and the swift one moves up a slot.
    buffs->RemoveBuff(rage);
    EXPECT_EQ(Icons(), (std::vector<std::string>{"swift"}));
    EXPECT_FLOAT_EQ(swift->get_Rect()->get_anchorMin().x, 0.0f);
    buffs->RemoveBuff(second);
    EXPECT_TRUE(hud->get_BuffIcons().empty());
    EXPECT_FALSE(swift->get_gameObject()->get_activeSelf());
    EXPECT_EQ(MessagesWith(log, "HUD: buff icon ").size(), 6u) << "two shown, a caption, one kept, two gone";
    // A cell the pool hands out again starts unbound.
    Shown(*hero, 5, "rage", false);
    ASSERT_EQ(hud->get_BuffIcons().size(), 1u);
    EXPECT_EQ(hud->get_BuffIcons()[0]->get_Buff()->IconName, "rage");
}

TEST_F(HudBuffWorld, ABuffTheServiceDropsShowsNothingAndLeavingTheFloorEmptiesTheRow)
{
    Shown(*hero, 5, "rage", false);
    ASSERT_EQ(hud->get_BuffIcons().size(), 1u);
    const Ref<BuffIconCell> cell = hud->get_BuffIcons()[0];
    Frames(16);   // 2 s of 5
    cell->Refresh(buffs.Get());
    EXPECT_NEAR(cell->get_Fill(), 0.4f, 1e-4f);
    // Run out (the hero's death does it): event 77 in the next frame, the row empty.
    buffs->ExpireBuffsOn(hero.get());
    Frames(1);
    EXPECT_TRUE(hud->get_BuffIcons().empty());
    // A floor left with a buff still on: the row empties and the cell lets go of it.
    Shown(*hero, 5, "rage", false);
    for (CurrencyKind kind : EnumValues<CurrencyKind>())
        player->SetCurrency(kind, 0);
    hud->OnGameFloorExited(floor.get());
    EXPECT_TRUE(hud->get_BuffIcons().empty());
    EXPECT_FALSE(cell->get_Buff());
}
// The HUD sheet with the one sprite "rage".
class BuffSheetStandIn final : public Ui::ISpriteCache
{
public:
    bool loaded = true;
    Ref<OrvanEngine::Sprite> rage;
    bool IsSheetLoaded(const std::string& name) override { return loaded && name == BuffIconCell::kSheet; }
    void LoadSheet(const std::string&) override {}
    void UnloadSheet(const std::string&, bool) override {}
    Ref<OrvanEngine::Sprite> GetLoadedSprite(const std::string& sheet, const std::string& sprite) override
    {
        return loaded && sheet == BuffIconCell::kSheet && sprite == "rage" ? rage : nullptr;
    }
};

TEST_F(HudBuffWorld, ABuffWhoseIconTheLoadedSheetLacksTakesNoCellAndTheWarningNamesIt)
{
    OrvanEngine::scripttest::EnsureUIFacingBindings();
    const auto sheet = std::make_shared<BuffSheetStandIn>();
    sheet->rage = OrvanEngine::scripttest::MakeTestSprite({});
    Ui::ServiceRegistry::set_SpriteCache(sheet);
    OrvanEngine::scripttest::ScriptLogCapture log;
    Shown(*hero, 5, "ragee", false);
    Shown(*hero, 5, "swiftt", true);
    EXPECT_TRUE(hud->get_BuffIcons().empty());
    const std::vector<std::string> warned = MessagesWith(log, "HUD: buff icon \"ragee\" is no sprite of HudSheet, not shown");
    EXPECT_EQ(warned.size(), 1u);
    Shown(*hero, 5, "rage", false);
    EXPECT_EQ(Icons(), (std::vector<std::string>{"rage"}));
    // Before the sheet is loaded nothing tells a name from a typo: the cell is taken.
    sheet->loaded = false;
    Shown(*hero, 5, "swiftt", false);
    EXPECT_EQ(Icons(), (std::vector<std::string>{"rage", "swiftt"}));
    Ui::ServiceRegistry::set_SpriteCache(nullptr);
}
} // namespace
} // namespace Game::test
