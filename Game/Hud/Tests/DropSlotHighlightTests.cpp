// The drop highlight: the frame's tint while a drag with a picture hovers, restored on exit, a drop
// that shows the picture on the icon, and the ability slot that accepts only the window's dragged
// cell: a refused drop keeps the tint, and the picture comes from the cell's icon.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/Heroes/AbilitySlotsMenu.h"
#include "Game/Hud/Hud/DropSlotHighlight.h"
#include "Game/Tests/GameTestWorld.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/RectTransform.h"
#include "ScriptApi/Tests/UIFacingBindings.h"
#include "UILibrary/Core/UIScriptClasses.h"
#include "UILibrary/EventSystem/EventSystem.h"

namespace Game::test
{
namespace
{
using OrvanEngine::Color;
using OrvanEngine::GameObject;
using OrvanEngine::Ref;
using OrvanEngine::UI::Image;
using OrvanEngine::UI::PointerEventData;

struct DropSlotWorld : GameWorld
{
    std::vector<Ref<GameObject>> made;
    Ref<OrvanEngine::Sprite> picture, ownIcon;
    const Color frameColour{0.6f, 0.7f, 0.9f, 1};

    void SetUp() override
    {
        GameWorld::SetUp();
        OrvanEngine::scripttest::EnsureUIFacingBindings();
        OrvanEngine::UI::RegisterUIScriptClasses();
        picture = OrvanEngine::scripttest::MakeTestSprite({});
        ownIcon = OrvanEngine::scripttest::MakeTestSprite({});
    }
    void TearDown() override
    {
        for (const Ref<GameObject>& go : made)
            OrvanEngine::Object::DestroyImmediate(go);
        picture = ownIcon = nullptr;
        GameWorld::TearDown();
    }
    Ref<GameObject> Make(const char* name)
    {
        const Ref<GameObject> go = OrvanEngine::New<GameObject>(name);
        go->AddComponent<OrvanEngine::RectTransform>();
        made.push_back(go);
        return go;
    }
    // A slot as the prefabs lay it out: its frame on its own object, its icon a child, off.
    template <class T>
    Ref<T> Slot()
    {
        const Ref<GameObject> go = Make("Slot");
        const Ref<Image> frame = go->AddComponent<Image>();
        frame->set_color(frameColour);
        const Ref<GameObject> iconObject = Make("Icon");
        iconObject->get_transform()->SetParent(go->get_transform(), false);
        const Ref<Image> icon = iconObject->AddComponent<Image>();
        icon->set_sprite(ownIcon);
        icon->set_enabled(false);
        const Ref<T> slot = go->AddComponent<T>();
        slot->frameGraphic = frame;
        slot->dropIcon = icon;
        slot->Awake();
        return slot;
    }
    // The pointer's event carrying an object: none, one without an image, one whose image has
    // no sprite, or one with the picture.
    enum class Carried { Nothing, NoImage, NoSprite, Picture };
    Ref<PointerEventData> Event(Carried carried)
    {
        auto data = OrvanEngine::New<PointerEventData>(nullptr);
        data->dragging = carried != Carried::Nothing;
        if (carried == Carried::Nothing)
            return data;
        data->pointerDrag = Make("Dragged");
        if (carried == Carried::NoImage)
            return data;
        const Ref<Image> image = data->pointerDrag->AddComponent<Image>();
        if (carried == Carried::Picture)
            image->set_sprite(picture);
        return data;
    }
};

TEST_F(DropSlotWorld, TheFrameTurnsGreenOnlyUnderADraggedPictureAndComesBackOnExit)
{
    struct Case
    {
        const char* what;
        Carried carried;
        bool green;
    };
    for (const Case& c : {Case{"a picture", Carried::Picture, true}, Case{"an object without an image", Carried::NoImage, false},
                          Case{"an image without a sprite", Carried::NoSprite, false}, Case{"no drag", Carried::Nothing, false}})
    {
        const Ref<Hud::DropSlotHighlight> slot = Slot<Hud::DropSlotHighlight>();
        EXPECT_EQ(slot->normalColour, frameColour) << "taken at awake";
        EXPECT_EQ(slot->highlightColour, Color(0, 1, 0, 1));
        const Ref<PointerEventData> data = Event(c.carried);
        slot->OnPointerEnter(data);
        EXPECT_EQ(slot->frameGraphic->get_color(), c.green ? Color(0, 1, 0, 1) : frameColour) << c.what;
        slot->OnPointerExit(data);
        EXPECT_EQ(slot->frameGraphic->get_color(), frameColour) << c.what << ": after the exit";
    }
}

TEST_F(DropSlotWorld, ADropRestoresTheFrameAndShowsThePictureOnTheIconOnlyWhenThereIsOne)
{
    const Ref<Hud::DropSlotHighlight> slot = Slot<Hud::DropSlotHighlight>();
    const Ref<PointerEventData> bare = Event(Carried::NoSprite);
    slot->OnPointerEnter(Event(Carried::Picture));
    slot->OnDrop(bare);
    EXPECT_EQ(slot->frameGraphic->get_color(), frameColour);
    EXPECT_FALSE(slot->dropIcon->get_enabled()) << "no sprite: the icon stays as it was";
    EXPECT_EQ(slot->dropIcon->get_overrideSprite(), ownIcon);

    slot->OnPointerEnter(Event(Carried::Picture));
    slot->OnDrop(Event(Carried::Picture));
    EXPECT_EQ(slot->frameGraphic->get_color(), frameColour);
    EXPECT_TRUE(slot->dropIcon->get_enabled());
    EXPECT_EQ(slot->dropIcon->get_overrideSprite(), picture);
    EXPECT_EQ(slot->dropIcon->get_sprite(), ownIcon) << "over its own sprite, not in its place";

    // Without a frame or an icon nothing is touched and nothing fails.
    slot->frameGraphic = nullptr;
    slot->dropIcon = nullptr;
    slot->OnPointerEnter(Event(Carried::Picture));
    slot->OnDrop(Event(Carried::Picture));
    slot->OnPointerExit(Event(Carried::Picture));
}

// An ability slot outside a window refuses every drop: the highlight stays until the pointer
// leaves, and a plain picture does not light it (only the window's dragged cell's icon would).
TEST_F(DropSlotWorld, AnAbilitySlotRefusesWhatIsNotTheWindowsDraggedCellAndKeepsTheTintUntilExit)
{
    const Ref<AbilitySlotItem> slot = Slot<AbilitySlotItem>();
    slot->OnPointerEnter(Event(Carried::Picture));
    EXPECT_EQ(slot->frameGraphic->get_color(), frameColour) << "no cell dragged: no picture";
    slot->frameGraphic->set_color(slot->highlightColour);
    slot->OnDrop(Event(Carried::Picture));
    EXPECT_EQ(slot->frameGraphic->get_color(), Color(0, 1, 0, 1)) << "refused: the tint stays";
    EXPECT_FALSE(slot->dropIcon->get_enabled());
    slot->OnPointerExit(Event(Carried::Picture));
    EXPECT_EQ(slot->frameGraphic->get_color(), frameColour);
}
} // namespace
} // namespace Game::test
