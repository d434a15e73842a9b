// The small scene components and debug tools: box bounds, the orbit camera's
// limits under injected mouse input, the blur's intermediate size, the native
// message lines, the kind catalogue's lookup.
#include <gtest/gtest.h>

#include "Game/Tests/GameTestWorld.h"
#include "Game/Utilities/Debug/DebugTools.h"
#include "Game/Utilities/SmallComponents.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Object.h"
#include "ScriptApi/Quaternion.h"
#include "ScriptApi/Transform.h"

namespace Game::test
{
namespace
{
using OrvanEngine::Ref;
using OrvanEngine::Vector3;

struct SmallToolWorld : GameWorld
{
    void TearDown() override
    {
        for (auto it = objects.rbegin(); it != objects.rend(); ++it)
            OrvanEngine::Object::DestroyImmediate(*it);
        OrbitCamera::mouseButton = &OrvanEngine::Input::GetMouseButton;
        OrbitCamera::axis = &OrvanEngine::Input::GetAxis;
        GameWorld::TearDown();
    }
    Ref<OrvanEngine::GameObject> Object(const char* name)
    {
        Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>(name);
        objects.push_back(Ref<OrvanEngine::Object>(go.Get()));
        return go;
    }
    std::vector<Ref<OrvanEngine::Object>> objects;
};

void ExpectNear(const Vector3& a, const Vector3& b)
{
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

TEST_F(SmallToolWorld, ABoxsWorldBoundsFollowItsTurn)
{
    Ref<OrvanEngine::GameObject> go = Object("Box");
    Ref<BoxArea> box = go->AddComponent<BoxArea>();
    go->get_transform()->set_localScale(Vector3(2, 4, 6));
    go->get_transform()->set_position(Vector3(1, 2, 3));
    ExpectNear(box->GetWorldBounds().get_size(), Vector3(2, 4, 6));
    go->get_transform()->set_rotation(OrvanEngine::Quaternion::Euler(0, 90, 0));
    ExpectNear(box->GetWorldBounds().get_size(), Vector3(6, 4, 2));
    ExpectNear(box->GetWorldBounds().get_center(), Vector3(1, 2, 3));
}

bool g_Pressed = true;
float g_Vertical = 0.0f;
bool Pressed(int32_t) { return g_Pressed; }
float Axis(std::string_view name) { return name == OrbitCamera::kVerticalAxis ? g_Vertical : 0.0f; }

TEST_F(SmallToolWorld, TheOrbitCameraKeepsItsPitchWithinItsLimits)
{
    OrbitCamera::mouseButton = &Pressed;
    OrbitCamera::axis = &Axis;
    Ref<OrvanEngine::GameObject> target = Object("Target");
    Ref<OrvanEngine::GameObject> go = Object("Camera");
    go->get_transform()->set_position(Vector3(0, 0, -10));
    Ref<OrbitCamera> camera = go->AddComponent<OrbitCamera>();
    camera->target = target->get_transform();
    camera->Begin();
    EXPECT_FLOAT_EQ(camera->distance, 10.0f);

    // Dragging up and down: never outside 15..70.
    const struct
    {
        float vertical;
        float pitch;
    } steps[] = {{-100.0f, 70.0f}, {-1.0f, 70.0f}, {100.0f, 15.0f}, {-2.0f, 25.0f}, {80.0f, 15.0f}};
    for (const auto& s : steps)
    {
        g_Vertical = s.vertical;
        camera->UpdateView();
        EXPECT_FLOAT_EQ(camera->pitch, s.pitch) << s.vertical;
    }
    // A wound-up angle comes back by whole turns first: -400 is -40, then the limit.
    EXPECT_FLOAT_EQ(OrbitCamera::ClampAngle(-400.0f, -90.0f, 90.0f), -40.0f);
    EXPECT_FLOAT_EQ(OrbitCamera::ClampAngle(-400.0f, 15.0f, 70.0f), 15.0f);
    // The transform moved toward the orbit and looks at the target.
    EXPECT_NE(go->get_transform()->get_position().z, -10.0f);
}

TEST(QuarterBlur, IntermediatesAreAQuarterRoundedDown)
{
    int32_t w = 0, h = 0;
    QuarterBlurEffect::IntermediateSize(1022, 766, w, h);
    EXPECT_EQ(w, 255);
    EXPECT_EQ(h, 191);
    QuarterBlurEffect::IntermediateSize(3, 4, w, h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 1);
}

TEST_F(SmallToolWorld, NativeMessagesAreLoggedAsLines)
{
    Ref<NativeMessageReceiver> receiver = Object("NativeMessages")->AddComponent<NativeMessageReceiver>();
    ScriptLogCapture log;
    receiver->OnNativeMessage(OrvanEngine::String::New("memoryWarning"));
    receiver->OnNativeMessage(OrvanEngine::String::New("paused"));
    EXPECT_TRUE(log.ExpectMessages({"Native message: the device is low on memory", "Native message: paused"}));
}

TEST_F(SmallToolWorld, TheKindCatalogueFindsTheFirstEntryOfAKindAndLogsAMiss)
{
    Ref<KindValueCatalog> catalog = OrvanEngine::ScriptableObject::CreateInstance<KindValueCatalog>();
    objects.push_back(Ref<OrvanEngine::Object>(catalog.Get()));
    // Kind 0 is a real kind, not "no entry"; kind 3 appears twice.
    catalog->entries = OrvanEngine::Array<KindValueCatalog::Entry>::From({{0, 10}, {3, 30}, {-2, 20}, {3, 31}});
    ScriptLogCapture log;
    const struct
    {
        int32_t kind;
        int32_t value;
    } hits[] = {{0, 10}, {3, 30}, {-2, 20}};
    for (const auto& hit : hits)
    {
        const std::optional<KindValueCatalog::Entry> found = catalog->Find(hit.kind);
        ASSERT_TRUE(found.has_value()) << "kind " << hit.kind;
        EXPECT_EQ(found->kind, hit.kind);
        EXPECT_EQ(found->value, hit.value) << "kind " << hit.kind;
    }
    EXPECT_TRUE(log.ExpectNothing());
    EXPECT_FALSE(catalog->Find(7).has_value());
    EXPECT_TRUE(log.ExpectRecords({{"No catalogue entry of kind 7", OrvanEngine::LogType::Error}}));

    log.Clear();
    catalog->entries = OrvanEngine::New<OrvanEngine::Array<KindValueCatalog::Entry>>(0);
    EXPECT_FALSE(catalog->Find(0).has_value());
    EXPECT_EQ(log.Count(), 1u);
    catalog->entries = nullptr;
    EXPECT_THROW(catalog->Find(0), OrvanEngine::NullReferenceException);
}
} // namespace
} // namespace Game::test
