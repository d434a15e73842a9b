// What a character view wears: the pieces of the equipped items on the model's anchors,
// remade only when the item (armour) or key (weapon, charm) changes, given back on
// unbinding; the charm's missing key; event 41; the items' materials in material slots; the
// weapon's glow and the moments that light and put it out.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Events/GameEvents.h"
#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/Items/Inventory.h"
#include "Game/Gameplay/Items/ItemStack.h"
#include "Game/Presentation/SceneViews/CharacterView.h"
#include "Game/Presentation/SceneViews/EquipmentVisuals.h"
#include "Game/Presentation/SceneViews/ProceduralMeshEffect.h"
#include "Game/Tests/GameTestWorld.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Renderer.h"
#include "ScriptApi/Tests/RenderingFacingBindings.h"
#include "ScriptApi/Tests/ScriptLogCapture.h"
#include "ScriptApi/Tests/TestResourceFile.h"

namespace Game::test
{
namespace
{
using OrvanEngine::GameObject;
using OrvanEngine::Ref;
using OrvanEngine::Transform;

struct EquipHub : GameSignalHub
{
    int32_t get_ItemEquippedCount() { return EventChains().ItemEquipped.Count(); }
    int32_t get_HandlerCount()
    {
        auto& c = EventChains();
        return c.ItemEquipped.Count() + c.CharacterRelocationStarted.Count() + c.CharacterRelocated.Count() + c.StatusEffectStarted.Count() +
               c.StatusEffectEnded.Count() + c.CharacterDied.Count() + c.CharacterReset.Count();
    }
};

struct WornWorld : GameWorld
{
    OrvanEngine::scripttest::TestResourceFile file{"worn.assets"};
    std::shared_ptr<EquipHub> hub = std::make_shared<EquipHub>();
    Ref<CharacterVisuals> visuals;
    Character hero;

    void SetUp() override
    {
        GameWorld::SetUp();
        OrvanEngine::scripttest::EnsureRenderingFacingBindings();
        int64_t local = 1;
        // The resource table keeps its keys in lower case.
        for (const auto& [key, path] : {std::pair{"Sword", "visuals/sword"}, {"Axe", "visuals/axe"}, {"Plate", "visuals/plate"},
                                        {"Pauldron", "visuals/pauldron"}, {"Ring", "visuals/ring"}})
        {
            file.AddPrefab(local, key);
            file.AddPath(path, local);
            local += 2;
        }
        ASSERT_TRUE(file.Open("WornWorld"));
        ServiceRegistry::set_Events(std::shared_ptr<IGameEvents>(hub));
        visuals = OrvanEngine::New<GameObject>("CharacterVisuals")->AddComponent<CharacterVisuals>();
        Ui::ServiceRegistry::SetObject(Ui::UiService::CharacterVisuals, visuals);
        hero.Name = "Hero 0";
        for (EquipmentSlotKind kind : {EquipmentSlotKind::Weapon, EquipmentSlotKind::Armour, EquipmentSlotKind::Charm})
            hero.EquipmentSlots.push_back(std::make_shared<EquipmentSlot>(kind));
    }
    void TearDown() override
    {
        Ui::ServiceRegistry::SetObject(Ui::UiService::CharacterVisuals, nullptr);
        ServiceRegistry::ClearEvents();
        GameWorld::TearDown();
        file.Close();
    }
    static ItemStackRef Stack(const char* id, ItemType type, std::vector<std::pair<int32_t, std::string>> keys)
    {
        auto stack = std::make_shared<ItemStack>();
        stack->ItemId = id;
        auto item = std::make_shared<Item>();
        item->Id = id;
        item->Type = type;
        item->VisualKeys = std::move(keys);
        stack->set_Item(item);
        return stack;
    }
    void Wear(EquipmentSlotKind slot, ItemStackRef stack) { hero.EquipmentSlots[static_cast<size_t>(slot)]->Stack = std::move(stack); }
    // A model with the anchors of the kinds given (named "Anchor K") and its attach points.
    static Ref<CharacterView> Model(std::initializer_list<int32_t> kinds)
    {
        const Ref<GameObject> go = OrvanEngine::New<GameObject>("Model");
        const Ref<ModelAttachPoints> points = go->AddComponent<ModelAttachPoints>();
        points->anchors = OrvanEngine::New<OrvanEngine::Array<Ref<ModelAnchor>>>(static_cast<int32_t>(kinds.size()));
        int32_t i = 0;
        for (int32_t kind : kinds)
        {
            const std::string name = "Anchor " + std::to_string(kind);
            OrvanEngine::New<GameObject>(name)->get_transform()->SetParent(go->get_transform(), false);
            const Ref<ModelAnchor> a = OrvanEngine::New<ModelAnchor>();
            a->kind = kind;
            a->anchorName = OrvanEngine::MakeString(name);
            (*points->anchors)[i++] = a;
        }
        return go->AddComponent<CharacterView>();
    }
    static std::string Where(const Ref<EquipmentVisual>& v)
    {
        if (!v)
            return "none";
        const Ref<Transform> parent = v->get_transform()->get_parent();
        return v->get_AssetKey() + " on " + (parent ? OrvanEngine::ToUTF8(parent->get_name()) : std::string("nothing"));
    }
    static std::vector<std::string> Armour(const CharacterView& view)
    {
        std::vector<std::string> out;
        for (const Ref<EquipmentVisual>& v : view.get_SlotTwoVisuals())
            out.push_back(Where(v));
        return out;
    }
};

TEST_F(WornWorld, TheWeaponHangsOnItsAnchorAndIsRemadeOnlyWhenItsKeyChanges)
{
    const Ref<CharacterView> view = Model({1});
    view->Setup(&hero, false);
    OrvanEngine::scripttest::ScriptLogCapture log;
    view->SetVisible(true);
    EXPECT_EQ(Where(view->get_SlotOneVisual()), "none") << "nothing worn";
    EXPECT_TRUE(log.Messages().empty()) << "an empty weapon slot says nothing";

    Wear(EquipmentSlotKind::Weapon, Stack("sword", ItemType::Weapon, {{1, "Sword"}}));
    view->SetVisible(true);
    const Ref<EquipmentVisual> sword = view->get_SlotOneVisual();
    EXPECT_EQ(Where(sword), "Sword on Anchor 1");
    EXPECT_EQ(visuals->get_LiveCount(), 1);
    // Another stack of the same key keeps the piece.
    Wear(EquipmentSlotKind::Weapon, Stack("sword copy", ItemType::Weapon, {{1, "Sword"}}));
    view->RefreshSlot1Visual();
    EXPECT_EQ(view->get_SlotOneVisual(), sword);
    // Event 41 for this character swaps it; for another character nothing moves.
    const ItemStackRef axe = Stack("axe", ItemType::Weapon, {{1, "Axe"}});
    Wear(EquipmentSlotKind::Weapon, axe);
    Character other;
    hub->RaiseItemEquipped(&other, axe.get(), nullptr);
    EXPECT_EQ(view->get_SlotOneVisual(), sword);
    hub->RaiseItemEquipped(&hero, axe.get(), nullptr);
    EXPECT_EQ(Where(view->get_SlotOneVisual()), "Axe on Anchor 1");
    EXPECT_EQ(visuals->get_LiveCount(), 1) << "the sword was given back";
    // Hidden, the piece hides with the model; an item without a weapon key leaves the hand empty.
    view->SetVisible(false);
    EXPECT_FALSE(view->get_SlotOneVisual()->get_IsVisible());
    Wear(EquipmentSlotKind::Weapon, Stack("staff", ItemType::Weapon, {}));
    view->RefreshSlot1Visual();
    EXPECT_EQ(Where(view->get_SlotOneVisual()), "none");
    EXPECT_EQ(visuals->get_LiveCount(), 0);

    // Unbound, everything it wore goes back; a model without a weapon anchor wears none.
    Wear(EquipmentSlotKind::Weapon, axe);
    view->SetVisible(true);
    view->Unbind();
    EXPECT_EQ(Where(view->get_SlotOneVisual()), "none");
    EXPECT_EQ(visuals->get_LiveCount(), 0);
    const Ref<CharacterView> bare = Model({0});
    bare->Setup(&hero, false);
    bare->SetVisible(true);
    EXPECT_EQ(Where(bare->get_SlotOneVisual()), "none");
    // A destroyed view holds no handler.
    OrvanEngine::Object::DestroyImmediate(view->get_gameObject());
    OrvanEngine::Object::DestroyImmediate(bare->get_gameObject());
    EXPECT_EQ(hub->get_ItemEquippedCount(), 0);
}

TEST_F(WornWorld, TheArmoursPiecesGoOnKindTwoThenTheFurtherAnchorsAndTheSameStackKeepsThem)
{
    struct Case
    {
        const char* what;
        std::initializer_list<int32_t> kinds;
        std::vector<std::string> pieces;
    };
    const Case table[] = {
        {"no kind-0 anchor: no armour at all", {2, 3}, {}},
        {"kinds 0 and 2: the plate on kind 2, never on kind 0", {0, 2}, {"Plate on Anchor 2"}},
        {"kinds 0, 2 and 3: a second piece", {0, 2, 3}, {"Plate on Anchor 2", "Pauldron on Anchor 3"}},
        {"kinds 0, 2, 3 and 4: three", {0, 2, 3, 4}, {"Plate on Anchor 2", "Pauldron on Anchor 3", "Pauldron on Anchor 4"}},
    };
    const ItemStackRef mail = Stack("mail", ItemType::Armour, {{4, "Plate"}, {3, "Pauldron"}});
    Wear(EquipmentSlotKind::Armour, mail);
    for (const Case& c : table)
    {
        const Ref<CharacterView> view = Model(c.kinds);
        view->Setup(&hero, false);
        view->SetVisible(true);
        EXPECT_EQ(Armour(*view), c.pieces) << c.what;
        view->Unbind();
        EXPECT_EQ(visuals->get_LiveCount(), 0) << c.what;
    }
    const Ref<CharacterView> view = Model({0, 2, 3});
    view->Setup(&hero, false);
    view->SetVisible(true);
    const Ref<EquipmentVisual> plate = view->get_SlotTwoVisuals().at(0);
    // The same stack again keeps both pieces; another stack of the same item remakes them.
    view->RefreshSlot2Visuals();
    EXPECT_EQ(view->get_SlotTwoVisuals().at(0), plate);
    Wear(EquipmentSlotKind::Armour, Stack("scale", ItemType::Armour, {{4, "Plate"}}));
    view->RefreshSlot2Visuals();
    EXPECT_EQ(Armour(*view), std::vector<std::string>{"Plate on Anchor 2"});
    EXPECT_NE(view->get_SlotTwoVisuals().at(0), plate);
    EXPECT_EQ(visuals->get_LiveCount(), 1);
    Wear(EquipmentSlotKind::Armour, nullptr);
    view->RefreshSlot2Visuals();
    EXPECT_TRUE(view->get_SlotTwoVisuals().empty());
    EXPECT_EQ(visuals->get_LiveCount(), 0);
}

TEST_F(WornWorld, OnlyACharmWornWithoutAKeyIsAnErrorAndItsPieceHangsOnKindZero)
{
    const Ref<CharacterView> view = Model({0});
    view->Setup(&hero, false);
    {
        OrvanEngine::scripttest::ScriptLogCapture log;
        view->SetVisible(true);
        view->SetVisible(true);
        EXPECT_TRUE(log.Messages().empty()) << "an empty charm slot is no error";
    }
    Wear(EquipmentSlotKind::Charm, Stack("pebble", ItemType::Charm, {{1, "Sword"}}));
    {
        OrvanEngine::scripttest::ScriptLogCapture log;
        view->SetVisible(true);
        ASSERT_EQ(log.Messages().size(), 1u);
        EXPECT_EQ(log.Messages()[0], "Character view: the charm pebble of Hero 0 has no visual key");
    }
    EXPECT_EQ(Where(view->get_SlotThreeVisual()), "none");
    Wear(EquipmentSlotKind::Charm, Stack("ring", ItemType::Charm, {{5, "Ring"}}));
    view->RefreshSlot3Visual();
    EXPECT_EQ(Where(view->get_SlotThreeVisual()), "Ring on Anchor 0");
    view->Unbind();
    EXPECT_EQ(visuals->get_LiveCount(), 0);
}

TEST_F(WornWorld, AnItemWithoutItsMaterialLeavesTheModelsOwnInTheSlotAndAnInactivePartIsLeftAlone)
{
    const Ref<OrvanEngine::Shader> shader = OrvanEngine::scripttest::MakeTestShader("Test/Model", 1);
    const Ref<OrvanEngine::Material> own = OrvanEngine::New<OrvanEngine::Material>(shader);
    const Ref<CharacterView> view = Model({});
    const Ref<GameObject> body = OrvanEngine::New<GameObject>("Body");
    body->get_transform()->SetParent(view->get_transform(), false);
    const Ref<OrvanEngine::MeshRenderer> renderer = body->AddComponent<OrvanEngine::MeshRenderer>();
    renderer->set_sharedMaterial(own);
    const Ref<ModelAttachPoints> points = view->get_gameObject()->GetComponent<ModelAttachPoints>();
    points->materialSlots = OrvanEngine::New<OrvanEngine::Array<Ref<ModelMaterialSlot>>>(1);
    const Ref<ModelMaterialSlot> slot = OrvanEngine::New<ModelMaterialSlot>();
    slot->slot = 2;
    slot->rendererName = OrvanEngine::MakeString("Body");
    (*points->materialSlots)[0] = slot;
    view->Setup(&hero, false);
    struct Case
    {
        const char* what;
        std::vector<std::string> materials;
        const char* error;
    };
    const Case table[] = {
        {"an item listing no materials", {}, nullptr},
        {"an empty entry for the part", {"", "mail_glow"}, nullptr},
        {"a material the resources lack", {"gone"}, "Character view: no material Items/gone of mail on Hero 0"},
    };
    for (const Case& c : table)
    {
        const ItemStackRef mail = Stack("mail", ItemType::Armour, {});
        *mail->get_Item()->ResourceNames = c.materials;
        Wear(EquipmentSlotKind::Armour, mail);
        OrvanEngine::scripttest::ScriptLogCapture log;
        view->RefreshItemMaterials();
        view->RefreshItemMaterials();
        EXPECT_EQ(renderer->get_sharedMaterial(), own) << c.what;
        const std::vector<std::string> errors = c.error ? std::vector<std::string>{c.error, c.error} : std::vector<std::string>();
        EXPECT_EQ(log.Messages(), errors) << c.what;
    }
    // A part switched off keeps whatever it shows.
    const Ref<OrvanEngine::Material> other = OrvanEngine::New<OrvanEngine::Material>(shader);
    renderer->set_sharedMaterial(other);
    body->SetActive(false);
    Wear(EquipmentSlotKind::Armour, nullptr);
    view->RefreshItemMaterials();
    EXPECT_EQ(renderer->get_sharedMaterial(), other);
    body->SetActive(true);
    view->RefreshItemMaterials();
    EXPECT_EQ(renderer->get_sharedMaterial(), own) << "an empty slot puts the model's own back";
}

TEST_F(WornWorld, TheWeaponsGlowAnswersOnlyItsOwnCharactersMomentsAndGoesWithThePiece)
{
    const Ref<CharacterView> view = Model({1});
    view->Setup(&hero, false);
    Wear(EquipmentSlotKind::Weapon, Stack("sword", ItemType::Weapon, {{1, "Sword"}}));
    view->SetVisible(true);
    EXPECT_EQ(view->get_WeaponGlow(), nullptr) << "a piece without a glow";
    hub->RaiseCharacterRelocationStarted(&hero);
    // The sword's glow between its base and tip.
    const Ref<EquipmentVisual> sword = view->get_SlotOneVisual();
    ASSERT_TRUE(sword);
    const Ref<ProceduralMeshEffect> glow = sword->get_gameObject()->AddComponent<ProceduralMeshEffect>();
    for (const char* end : {"Base", "Tip"})
        OrvanEngine::New<GameObject>(end)->get_transform()->SetParent(sword->get_transform(), false);
    glow->from = sword->get_transform()->GetChild(0);
    glow->to = sword->get_transform()->GetChild(1);
    glow->to->set_localPosition(OrvanEngine::Vector3(0, 1, 0));
    ASSERT_EQ(view->get_WeaponGlow(), glow.Get());
    Character other;
    const auto state = [&] { return glow->get_IsShown() ? glow->get_IsFading() ? "fading" : "shown" : "out"; };
    struct Moment
    {
        const char* what;
        std::function<void()> raise;
        const char* after;
    };
    const auto kind = [](int32_t k) { return static_cast<SkillKind>(k); };
    const Moment moments[] = {
        {"another's relocation", [&] { hub->RaiseCharacterRelocationStarted(&other); }, "out"},
        {"its relocation", [&] { hub->RaiseCharacterRelocationStarted(&hero); }, "shown"},
        {"another's ability ends", [&] { hub->RaiseStatusEffectEnded(&other, kind(1), nullptr); }, "shown"},
        {"its ability ends", [&] { hub->RaiseStatusEffectEnded(&hero, kind(1), nullptr); }, "fading"},
        {"its reset", [&] { hub->RaiseCharacterReset(&hero, false); }, "out"},
        {"it starts a whirl", [&] { hub->RaiseStatusEffectStarted(&hero, kind(2), 0.0f, nullptr); }, "out"},
        {"it starts a summoning", [&] { hub->RaiseStatusEffectStarted(&hero, kind(11), 0.0f, nullptr); }, "shown"},
        {"another's defeat", [&] { hub->RaiseCharacterDied(&other, &hero, false, kind(0)); }, "shown"},
        {"its defeat", [&] { hub->RaiseCharacterDied(&hero, &other, false, kind(0)); }, "out"},
        {"its relocation ends, unlit", [&] { hub->RaiseCharacterRelocated(&hero); }, "out"},
        {"its relocation again", [&] { hub->RaiseCharacterRelocationStarted(&hero); }, "shown"},
        {"its landing", [&] { hub->RaiseCharacterRelocated(&hero); }, "fading"},
    };
    for (const Moment& m : moments)
    {
        m.raise();
        EXPECT_STREQ(state(), m.after) << m.what;
    }
    EXPECT_EQ(glow->get_Opacity(), 1.0f) << "a fade starts from full";
    // Hidden with the model; a menu's view of the same character never lights it.
    view->SetVisible(false);
    EXPECT_STREQ(state(), "out");
    view->SetVisible(true);
    view->Unbind();
    view->Setup(&hero, true);
    view->SetVisible(true);
    if (ProceduralMeshEffect* previewGlow = view->get_WeaponGlow())
    {
        hub->RaiseCharacterRelocationStarted(&hero);
        EXPECT_FALSE(previewGlow->get_IsShown()) << "a preview answers no gameplay moment";
    }
    view->Unbind();
    EXPECT_EQ(visuals->get_LiveCount(), 0);
    OrvanEngine::Object::DestroyImmediate(view->get_gameObject());
    EXPECT_EQ(hub->get_HandlerCount(), 0) << "a destroyed view holds no handler";
}

TEST_F(WornWorld, AGlowIsAPrismOfItsWidthAboutItsSegmentAndAFadeOfNoTimeIsOutAtOnce)
{
    using OrvanEngine::Vector3;
    // Along x, along y (the helper axis turns) and a segment of no length.
    for (const auto& [a, b] : {std::pair{Vector3(0, 0, 0), Vector3(2, 0, 0)}, {Vector3(1, 1, 1), Vector3(1, 3, 1)}, {Vector3(0, 0, 0), Vector3(0, 0, 0)}})
    {
        const std::vector<Vector3> c = ProceduralMeshEffect::PrismCorners(a, b, 0.4f);
        ASSERT_EQ(c.size(), 8u);
        Vector3 axis = b - a;
        axis = axis.get_magnitude() > 0 ? axis.get_normalized() : Vector3::get_up();
        for (int i = 0; i < 8; ++i)
        {
            const Vector3 off = c[static_cast<size_t>(i)] - (i < 4 ? a : b);
            EXPECT_NEAR(Vector3::Dot(off, axis), 0.0f, 1e-5f) << i;
            EXPECT_NEAR(off.get_magnitude(), 0.2f * std::sqrt(2.0f), 1e-5f) << i;
        }
        EXPECT_NEAR((c[0] - c[2]).get_magnitude(), 0.4f * std::sqrt(2.0f), 1e-5f);
        EXPECT_NEAR((c[0] - c[1]).get_magnitude(), 0.4f, 1e-5f);
    }
    const Ref<GameObject> go = OrvanEngine::New<GameObject>("Glow");
    const Ref<ProceduralMeshEffect> glow = go->AddComponent<ProceduralMeshEffect>();
    for (float seconds : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()})
    {
        glow->Show();
        ASSERT_TRUE(glow->get_Geometry());
        EXPECT_TRUE(glow->get_Geometry()->get_activeSelf());
        glow->FadeOut(seconds);
        EXPECT_FALSE(glow->get_IsShown()) << seconds;
        EXPECT_FALSE(glow->get_Geometry()->get_activeSelf()) << seconds;
    }
    glow->Show();
    glow->FadeOut(0.2f);
    EXPECT_TRUE(glow->get_IsFading());
    glow->DestroyGeometry();
    EXPECT_FALSE(glow->get_Geometry());
    OrvanEngine::Object::DestroyImmediate(go);
}

TEST(ItemVisualKeys, AreReadAsPartEqualsKeyAndABadEntryIsTheFormatError)
{
    const auto keys = Item::ParseVisualKeys(std::string_view("1=Sword; 4=Plate;3=Pauldron"));
    ASSERT_EQ(keys.size(), 3u);
    Item item;
    item.VisualKeys = keys;
    EXPECT_EQ(item.VisualKey(1), "Sword");
    EXPECT_EQ(item.VisualKey(3), "Pauldron");
    EXPECT_EQ(item.VisualKey(5), "") << "a missing part reads as no key";
    EXPECT_TRUE(Item::ParseVisualKeys(std::nullopt).empty());
    for (const char* bad : {"Sword", "0=Sword", "6=Sword", "1=", "x=Sword", "1=Sword;1=Axe"})
        EXPECT_ANY_THROW(Item::ParseVisualKeys(std::string_view(bad))) << bad;
}
} // namespace
} // namespace Game::test
