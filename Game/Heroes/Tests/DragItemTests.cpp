// The drag icon of a draggable UI item: made on top of the canvas from the item's
// sprite, placed where the pointer meets the dragging plane, never catching a
// raycast, gone at the end; refused drags and items off any canvas make none.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Game/Base/Errors.h"
#include "Game/Heroes/DragItem.h"
#include "Game/Tests/GameTestWorld.h"
#include "ScriptApi/Canvas.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Quaternion.h"
#include "ScriptApi/Tests/ScriptLogCapture.h"
#include "ScriptApi/Tests/UIFacingBindings.h"
#include "UILibrary/EventSystem/EventData.h"
#include "UILibrary/EventSystem/EventSystem.h"
#include "UILibrary/Graphics/Image.h"

namespace Game::test
{
namespace
{
using OrvanEngine::Ref;

// Records the hooks' and events' order; refuses drags on request.
class RecordingDragItem : public DragItem
{
public:
    // Read afresh at each CanDrag call, so a test can refuse a drag by clearing it just before
    // OnBeginDrag.
    bool allowed = true;
    // Hooks and events share this one list, so comparing the whole vector checks their order as
    // well as their number.
    std::vector<std::string> calls;
    bool CanDrag() override { return allowed; }
    // The text keeps whether the icon existed at the moment of the call, which could not be told
    // afterwards.
    void OnDragStarted(const Ref<OrvanEngine::GameObject>& icon) override { calls.push_back(icon ? "started" : "started without icon"); }
    void OnDragEnded(const Ref<OrvanEngine::GameObject>& icon) override { calls.push_back(icon ? "ended" : "ended without icon"); }
    // Bound to both events, so an entry does not say which one was raised; its place after
    // "started" or "ended" does.
    void Heard(const Ref<OrvanEngine::UI::PointerEventData>& e) { calls.push_back(e ? "event" : "event without data"); }
};

// Makes a 100 by 100 rectangle whose position is given in world space. A null parent leaves the
// object at the top of the hierarchy, with no canvas above it.
Ref<OrvanEngine::RectTransform> DragRect(const Ref<OrvanEngine::Transform>& parent, const std::string& name, OrvanEngine::Vector2 at)
{
    const Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>(name);
    const Ref<OrvanEngine::RectTransform> rect = go->AddComponent<OrvanEngine::RectTransform>();
    if (parent)
        rect->SetParent(parent, false);
    rect->set_sizeDelta(OrvanEngine::Vector2(100, 100));
    // Set after parenting, because SetParent with false keeps the local values and would shift a
    // world position chosen earlier.
    rect->set_position(OrvanEngine::Vector3(at.x, at.y, 0));
    return rect;
}

::testing::AssertionResult Near(OrvanEngine::Vector3 got, OrvanEngine::Vector3 want)
{
    // Ray and plane arithmetic leaves rounding errors, so positions are compared by distance, not
    // by equality.
    if (OrvanEngine::Vector3::Distance(got, want) < 1e-3f)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << got.x << ", " << got.y << ", " << got.z << ") against (" << want.x << ", " << want.y << ", " << want.z << ")";
}

// A canvas at the origin with one draggable cell on it, built anew for each test.
struct DragWorld : GameWorld
{
    Ref<OrvanEngine::Canvas> canvas;
    Ref<OrvanEngine::RectTransform> root;
    Ref<RecordingDragItem> item;
    // The sprite of the item made last: each call of Make replaces it.
    Ref<OrvanEngine::Sprite> sprite;

    void SetUp() override
    {
        GameWorld::SetUp();
        // SetUp runs before every test but the script class is to be registered once per process,
        // hence the static flag.
        static bool registered = false;
        if (!registered)
        {
            registered = true;
            OrvanEngine::ScriptImageBuilder img = OrvanEngine::RegisterScriptImage("DragItemTest.dll");
            img.Class<RecordingDragItem>("Game.Test", "RecordingDragItem").Base<DragItem>();
        }
        root = DragRect(nullptr, "Canvas", {0, 0});
        canvas = root->get_gameObject()->AddComponent<OrvanEngine::Canvas>();
        item = Make(Ref<OrvanEngine::Transform>(root.Get()));
    }

    // Builds an item with an image and the recorder listening to both of its events. The object's
    // name, "Cell", turns up again in the error text expected for an item without a canvas.
    Ref<RecordingDragItem> Make(const Ref<OrvanEngine::Transform>& parent)
    {
        const Ref<OrvanEngine::RectTransform> rect = DragRect(parent, "Cell", {100, 100});
        OrvanEngine::scripttest::TestSpriteDesc desc;
        // Unlike the cell's own 100 by 100, so an icon of 40 by 24 can only have taken its size
        // from the sprite.
        desc.rect = OrvanEngine::Rect(0, 0, 40, 24);
        sprite = OrvanEngine::scripttest::MakeTestSprite(desc);
        rect->get_gameObject()->AddComponent<OrvanEngine::UI::Image>()->set_sprite(sprite);
        const Ref<RecordingDragItem> made = rect->get_gameObject()->AddComponent<RecordingDragItem>();
        made->add_DragStarted(DragItem::DragHandler::Bind<&RecordingDragItem::Heard>(made));
        made->add_DragEnded(DragItem::DragHandler::Bind<&RecordingDragItem::Heard>(made));
        return made;
    }

    // An event with no event system behind it. Leaving out the last argument means that nothing
    // lies under the pointer.
    static Ref<OrvanEngine::UI::PointerEventData> Pointer(float x, float y, const Ref<OrvanEngine::GameObject>& over = nullptr)
    {
        const Ref<OrvanEngine::UI::PointerEventData> e = OrvanEngine::New<OrvanEngine::UI::PointerEventData>(Ref<OrvanEngine::UI::EventSystem>());
        e->position = OrvanEngine::Vector2(x, y);
        e->pointerEnter = over;
        return e;
    }
};
} // namespace

TEST_F(DragWorld, TheIconIsTheItemsSpriteOnTopOfTheCanvasAtThePointerAndGoesAtTheEnd)
{
    // A sibling added after the item, so being on top is a real demand: Cell is 0, Later is 1, and
    // the icon must be 2, the child count of 3 less 1.
    DragRect(Ref<OrvanEngine::Transform>(root.Get()), "Later", {300, 300});
    item->OnBeginDrag(Pointer(120, 90));
    const Ref<OrvanEngine::GameObject> icon = item->get_DragIcon();
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->get_transform()->get_parent(), Ref<OrvanEngine::Transform>(root.Get()));
    EXPECT_EQ(icon->get_transform()->GetSiblingIndex(), root->get_childCount() - 1);
    EXPECT_EQ(icon->get_transform()->get_localScale(), OrvanEngine::Vector3(0.75f, 0.75f, 0.75f));
    const Ref<OrvanEngine::UI::Image> image = icon->GetComponent<OrvanEngine::UI::Image>();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->get_sprite(), sprite);
    EXPECT_EQ(SoftCast<OrvanEngine::RectTransform>(icon->get_transform())->get_sizeDelta(), OrvanEngine::Vector2(40, 24));
    EXPECT_TRUE(Near(icon->get_transform()->get_position(), OrvanEngine::Vector3(120, 90, 0)));

    item->OnDrag(Pointer(150, 60));
    EXPECT_TRUE(Near(icon->get_transform()->get_position(), OrvanEngine::Vector3(150, 60, 0)));
    // A drag callback without its event moves nothing.
    item->OnDrag(nullptr);
    EXPECT_TRUE(Near(icon->get_transform()->get_position(), OrvanEngine::Vector3(150, 60, 0)));

    item->OnEndDrag(Pointer(150, 60));
    // The item lets go of the icon at once, while the object is checked only after a frame. The
    // local Ref was never reset, so its reading false then shows that the object was destroyed.
    EXPECT_FALSE(item->get_DragIcon());
    Frame();
    EXPECT_FALSE(icon);
    // At both ends the hook runs before the event. The two OnDrag calls add nothing.
    EXPECT_EQ(item->calls, (std::vector<std::string>{"started", "event", "ended", "event"}));
}

TEST_F(DragWorld, OnSurfacesTheIconTakesThePlaneAndTurnOfTheRectangleUnderThePointer)
{
    // A surface turned 30 degrees about y at (200, 100): the pointer's ray along +z meets
    // its plane at z = -tan(30°)(x - 200); the canvas plane would give z = 0.
    const Ref<OrvanEngine::RectTransform> surface = DragRect(Ref<OrvanEngine::Transform>(root.Get()), "Surface", {200, 100});
    const OrvanEngine::Quaternion turn = OrvanEngine::Quaternion::Euler(0, 30, 0);
    // The turn is about the rectangle's own position, so its plane still passes through (200, 100,
    // 0), as the formula above needs.
    surface->set_rotation(turn);
    struct Case
    {
        bool onSurfaces;
        float z;
        bool turned;
    };
    // The pointer is at x = 260, 60 to the right of the surface's centre, so the first case
    // expects z = -0.577 * 60, about -34.64. The second has the same surface under the pointer but
    // the option off, and must stay on the canvas plane without turning.
    for (const Case& c : {Case{true, -std::tan(30.0f * 3.14159265f / 180.0f) * 60.0f, true}, Case{false, 0.0f, false}})
    {
        item->DragOnSurfaces = c.onSurfaces;
        item->OnBeginDrag(Pointer(260, 100, surface->get_gameObject()));
        ASSERT_TRUE(item->get_DragIcon());
        const OrvanEngine::Vector3 at = item->get_DragIcon()->get_transform()->get_position();
        EXPECT_NEAR(at.x, 260.0f, 1e-3f) << c.onSurfaces;
        EXPECT_NEAR(at.z, c.z, 1e-3f) << c.onSurfaces;
        // The angle is in degrees: under 0.1 counts as the surface's own turn, while an icon left
        // facing as the canvas does is 30 away.
        const float angle = OrvanEngine::Quaternion::Angle(item->get_DragIcon()->get_transform()->get_rotation(), turn);
        EXPECT_EQ(angle < 0.1f, c.turned) << c.onSurfaces << " angle " << angle;
        // Ends the drag so that the next case starts with a new icon and reads the option again.
        item->OnEndDrag(Pointer(260, 100));
    }
}

TEST_F(DragWorld, APointerThePlaneCannotTakeLeavesTheIconWhereItWas)
{
    // Begins over no surface, which gives the icon a known place on the canvas plane.
    item->OnBeginDrag(Pointer(120, 90));
    ASSERT_TRUE(item->get_DragIcon());
    // Edge on to the pointer's ray: no point of the plane is under it.
    const Ref<OrvanEngine::RectTransform> edge = DragRect(Ref<OrvanEngine::Transform>(root.Get()), "Edge", {200, 100});
    edge->set_rotation(OrvanEngine::Quaternion::Euler(0, 90, 0));
    // The pointer has moved from 120 to 210, so an icon still at 120 was truly left alone.
    item->OnDrag(Pointer(210, 100, edge->get_gameObject()));
    EXPECT_TRUE(Near(item->get_DragIcon()->get_transform()->get_position(), OrvanEngine::Vector3(120, 90, 0)));
    // The rectangle becomes the dragging plane even though it yields no position.
    EXPECT_EQ(item->get_DraggingPlane(), edge);
}

TEST_F(DragWorld, TheIconNeverCatchesARaycastSoTheTargetBelowIsReached)
{
    // Centred where the icon will be, so both images cover the tested point. The target's hit
    // shows that the point can be hit at all, which gives the icon's miss its meaning.
    const Ref<OrvanEngine::RectTransform> target = DragRect(Ref<OrvanEngine::Transform>(root.Get()), "Target", {120, 90});
    const Ref<OrvanEngine::UI::Image> targetImage = target->get_gameObject()->AddComponent<OrvanEngine::UI::Image>();
    item->OnBeginDrag(Pointer(120, 90));
    ASSERT_TRUE(item->get_DragIcon());
    const Ref<OrvanEngine::UI::Image> icon = item->get_DragIcon()->GetComponent<OrvanEngine::UI::Image>();
    EXPECT_FALSE(icon->Raycast(OrvanEngine::Vector2(120, 90), nullptr));
    EXPECT_TRUE(targetImage->Raycast(OrvanEngine::Vector2(120, 90), nullptr));
}

TEST_F(DragWorld, ARefusedDragOrAnItemOffAnyCanvasMakesNoIconAndTheEndStillRaisesItsEvent)
{
    item->allowed = false;
    {
        // The capture lives only in this block, so it covers the refused begin alone: a refusal is
        // silent, unlike the missing canvas below.
        OrvanEngine::scripttest::ScriptLogCapture log;
        item->OnBeginDrag(Pointer(120, 90));
        EXPECT_TRUE(log.ExpectNothing());
    }
    EXPECT_FALSE(item->get_DragIcon());
    item->OnDrag(Pointer(130, 90));
    item->OnEndDrag(Pointer(130, 90));
    // No start was recorded, neither hook nor event, but the end gives both, with a null icon. The
    // OnDrag in between had no icon to move and left no trace.
    EXPECT_EQ(item->calls, (std::vector<std::string>{"ended without icon", "event"}));

    // No parent means no canvas above it. This second item has its own call list, so the entries
    // of the first do not mix in.
    const Ref<RecordingDragItem> loose = Make(nullptr);
    OrvanEngine::scripttest::ScriptLogCapture log;
    loose->OnBeginDrag(Pointer(120, 90));
    EXPECT_FALSE(loose->get_DragIcon());
    EXPECT_TRUE(log.ExpectRecords({{"Drag item: no canvas above Cell, no drag icon", OrvanEngine::LogType::Error}}));
    loose->OnEndDrag(Pointer(120, 90));
    EXPECT_EQ(loose->calls, (std::vector<std::string>{"ended without icon", "event"}));
}
} // namespace Game::test
