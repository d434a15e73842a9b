// The legacy GUI: the element registry's queued changes, the layer's draw order
// and layer filter, its hit test, and the screen rectangles (plain and
// nine-slice) that DrawGUITexture writes.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

#include "Runtime/Camera/GUILayer.h"
#include "Runtime/Camera/GUITexture.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Objects/GameObject/GameObjectUtility.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Tests/ShaderTestDevice.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
// An element on a real game object (its layer and transform z count), with a fixed rectangle.
struct TestElement : GUILayerElement
{
    // Borrowed, not owned: the fixture destroys it in TearDown. GetElementComponent dereferences
    // it without a check, so it has to be set before the element can be reached through the
    // registry.
    GameObject* go = nullptr;
    Rectf rect;
    std::vector<int>* drawLog = nullptr;
    int name = 0;
    // Lets a test prove that a point was rejected before any rectangle was asked for, which the
    // hit test's null result alone would not show.
    int rectQueries = 0;
    Orvan::Component& GetElementComponent() override { return *go->GetTransform(); }
    void RenderGUIElement(const Rectf&) override
    {
        if (drawLog)
            drawLog->push_back(name);
    }
    Rectf GetGUIElementScreenRect(const Rectf&) override
    {
        ++rectQueries;
        return rect;
    }
};

// Keyed by the game object's instance ID, with pointers the fixture owns. It sits at namespace
// scope because the resolver is a plain function pointer and cannot capture the fixture.
std::map<InstanceID, TestElement*> s_Elements;
GUILayerElement* ResolveTestElement(InstanceID id)
{
    // A lookup that does not insert: an ID missing from the map gives null, which is how a test
    // plays an element whose object is gone while its ID is still registered.
    auto it = s_Elements.find(id);
    return it == s_Elements.end() ? nullptr : it->second;
}

class GUILayerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The hooks are global state, so a copy is kept here and put back in TearDown; otherwise
        // the fake screen size would leak into other tests.
        saved = GetCameraHooks();
        // Width and height differ so that swapped axes show. The viewport numbers in the hit test
        // rest on this 200 x 100 size.
        GetCameraHooks().screenSize = [](int& w, int& h) {
            w = 200;
            h = 100;
            return true;
        };
        // The registry outlives a single test, and the tests compare its whole content, so it has
        // to start empty.
        ClearGUIElementsForTesting();
        SetGUIElementResolverForTesting(&ResolveTestElement);
    }
    void TearDown() override
    {
        // The resolver goes first, so nothing can look up an element while the map is emptied and
        // the objects are destroyed.
        SetGUIElementResolverForTesting(nullptr);
        ClearGUIElementsForTesting();
        s_Elements.clear();
        for (GameObject* go : objects)
            DestroyGameObjectHierarchy(*go);
        GetCameraHooks() = saved;
    }
    // Makes the camera and the layer on one object, so a test can get the camera from the layer
    // with QueryComponent. The checks are EXPECT because ASSERT cannot be used in a function that
    // returns a value.
    GUILayer& NewLayer()
    {
        const char* const components[] = {"Transform", "Camera", "GUILayer", nullptr};
        GameObject* go = CreateGameObjectWithComponents("gui camera", components);
        EXPECT_NE(go, nullptr);
        objects.push_back(go);
        GUILayer* layer = go->QueryComponent<GUILayer>();
        EXPECT_NE(layer, nullptr);
        return *layer;
    }
    TestElement& NewElement(int name, float z, Rectf rect, uint32_t layer = 0)
    {
        const char* const components[] = {"Transform", nullptr};
        GameObject* go = CreateGameObjectWithComponents("element", components);
        EXPECT_NE(go, nullptr);
        objects.push_back(go);
        go->SetLayer(layer);
        // The tests vary only z, which decides both the draw order and which element wins a hit.
        go->GetTransform()->SetPosition(Vector3f(0, 0, z));
        // Each element has its own allocation, so the pointer in s_Elements and the returned
        // reference stay valid when the vector grows.
        elements.push_back(std::make_unique<TestElement>());
        TestElement& e = *elements.back();
        e.go = go;
        e.rect = rect;
        e.name = name;
        e.drawLog = &drawn;
        // Registered under its own ID, so ID order is creation order.
        s_Elements[go->GetInstanceID()] = &e;
        AddGUIElement(go->GetInstanceID());
        return e;
    }
    CameraHooks saved;
    std::vector<GameObject*> objects;
    std::vector<std::unique_ptr<TestElement>> elements;
    // Element names in the order they were drawn. It is not reset between renders, so a test that
    // renders again clears it first.
    std::vector<int> drawn;
};
} // namespace

TEST_F(GUILayerTest, PendingChangesApplyInOrderWithoutDuplicates)
{
    AddGUIElement(30);
    AddGUIElement(10);
    AddGUIElement(30);      // already there
    RemoveGUIElement(99);   // never added: nothing
    RemoveGUIElement(10);
    AddGUIElement(20);
    // The list comes back sorted by ID, not in the order of the calls: 30 was added first and 20
    // last.
    EXPECT_EQ(GetRegisteredGUIElements(), (std::vector<InstanceID>{20, 30}));
    // A remove queued after an add of the same ID wins; an add after a remove brings it back.
    RemoveGUIElement(20);
    AddGUIElement(10);
    RemoveGUIElement(10);
    AddGUIElement(10);
    // Starting from {20, 30}: 20 leaves, the last of the three changes to 10 is an add, and 30
    // carries over untouched.
    EXPECT_EQ(GetRegisteredGUIElements(), (std::vector<InstanceID>{10, 30}));
}

TEST_F(GUILayerTest, RenderDrawsBackToFrontOnlyTheLayersTheCameraSeesAndRestoresSRGBWrites)
{
    ShaderTestDevice device;
    GUILayer& layer = NewLayer();
    Camera& camera = *layer.QueryComponent<Camera>();
    camera.SetCullingMask(~(1u << 5));
    // Creation order runs against z order here, so drawing in registry order would give 1, 2, 3
    // instead of 3, 2, 1.
    NewElement(1, 5.0f, Rectf());
    NewElement(2, 1.0f, Rectf());
    NewElement(3, -2.0f, Rectf());
    NewElement(4, 0.0f, Rectf(), 5);   // a layer the camera does not see
    // Switched on beforehand so that a restore can be told from merely leaving it off. The log is
    // cleared afterwards to keep this call out of the expected list.
    device.SetSRGBWrite(true);
    device.ClearLog();
    RenderGUILayer(camera);
    EXPECT_EQ(drawn, (std::vector<int>{3, 2, 1}));
    EXPECT_TRUE(device.GetSRGBWrite());
    EXPECT_EQ(device.Calls("SetSRGBWrite"), (std::vector<std::string>{"SetSRGBWrite 0", "SetSRGBWrite 1"}));

    // A disabled layer draws nothing; an element whose object is gone is skipped.
    drawn.clear();
    layer.SetEnabled(false);
    RenderGUILayer(camera);
    EXPECT_TRUE(drawn.empty());
    layer.SetEnabled(true);
    // The ID stays registered but no longer resolves. Element 1 has z 5 and was drawn last, so the
    // other two keep their order.
    s_Elements.erase(elements[0]->go->GetInstanceID());
    RenderGUILayer(camera);
    EXPECT_EQ(drawn, (std::vector<int>{3, 2}));
}

TEST_F(GUILayerTest, HitTestsReturnTheHighestZUnderThePointInsideTheViewport)
{
    GUILayer& layer = NewLayer();
    Camera& camera = *layer.QueryComponent<Camera>();
    // Rectangles are x, y, width, height: this one covers x 10 to 60 and y 10 to 50, the next x 30
    // to 80 and y 20 to 60.
    TestElement& low = NewElement(1, 1.0f, Rectf(10, 10, 50, 40));
    TestElement& high = NewElement(2, 5.0f, Rectf(30, 20, 50, 40));
    // It covers the whole screen at the highest z, so it would win each case below if its layer
    // were not skipped.
    NewElement(3, 9.0f, Rectf(0, 0, 200, 100), 2);   // "Ignore Raycast" never answers
    struct Case
    {
        Vector2f point;
        TestElement* want;
        const char* why;
    };
    const Case cases[] = {
        {Vector2f(40, 30), &high, "both contain it: z 5 beats z 1"},
        {Vector2f(15, 15), &low, "only the lower one"},
        {Vector2f(10, 10), &low, "the left and bottom edges belong to the rectangle"},
        {Vector2f(60, 50), &high, "x 60 is past the lower one's right edge (10 + 50)"},
        {Vector2f(80, 30), nullptr, "the right edge does not (30 + 50)"},
        {Vector2f(150, 80), nullptr, "inside the viewport, over no element"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(layer.HitTest(c.point), c.want) << c.why;

    // The right half of the screen: a point left of it is outside and no element is asked.
    camera.SetNormalizedViewportRect(Rectf(0.5f, 0, 0.5f, 1));
    // The cases above have already raised the counters.
    for (auto& e : elements)
        e->rectQueries = 0;
    EXPECT_EQ(layer.HitTest(Vector2f(40, 30)), nullptr);
    for (auto& e : elements)
        EXPECT_EQ(e->rectQueries, 0);
    // Inside it, the viewport point is scaled by the whole screen: (150, 30) is viewport (0.5, 0.3), so (100, 30).
    high.rect = Rectf(90, 20, 20, 20);
    // x: (150 - 100) / 100 = 0.5 of the viewport, times 200 gives 100, inside 90 to 110. The raw
    // 150 would miss the rectangle, so this fails if the scaling is dropped.
    EXPECT_EQ(layer.HitTest(Vector2f(150, 30)), &high);
}

TEST(GUITextureGeometry, RectanglesSnapToWholePixelsAndNineSlicesKeepTheirBorderTexels)
{
    // Room for the largest result: a 4 x 4 vertex grid and nine cells of six indices. The same
    // buffers serve each call below, so only the first nv and ni entries belong to the latest one.
    GUITextureVertex v[16];
    uint16_t idx[54];
    uint32_t nv = 0, ni = 0;
    const ColorRGBA32 white(255, 255, 255, 255);
    BuildGUITextureGeometry(Rectf(10.4f, 20.6f, 100.2f, 50.5f), Rectf(0, 0, 1, 1), GUITextureBorders(), 1.0f, 64, 64, white, v, idx, nv, ni);
    // Without borders the result is one quad, not a grid with empty cells.
    ASSERT_EQ(nv, 4u);
    ASSERT_EQ(ni, 6u);
    // x0 = floor(10.9) = 10, x1 = floor(111.1) = 111, yTop = floor(21.1) = 21, yBottom = floor(71.6) = 71.
    const float want[4][4] = {{10, 71, 0, 0}, {111, 71, 1, 0}, {10, 21, 0, 1}, {111, 21, 1, 1}};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(v[i].x, want[i][0]) << i;
        EXPECT_EQ(v[i].y, want[i][1]) << i;
        EXPECT_EQ(v[i].u, want[i][2]) << i;
        EXPECT_EQ(v[i].v, want[i][3]) << i;
        EXPECT_EQ(v[i].z, 0.0f);
        EXPECT_EQ(v[i].color, white.GetUInt32());
    }
    // Two triangles that share the diagonal from vertex 1 to vertex 2.
    EXPECT_EQ(std::vector<uint16_t>(idx, idx + 6), (std::vector<uint16_t>{0, 2, 1, 1, 2, 3}));
    // Negative coordinates floor downwards: -0.6 + 0.5 gives -1.
    BuildGUITextureGeometry(Rectf(-0.6f, -3.0f, 2.0f, 1.0f), Rectf(0, 0, 1, 1), GUITextureBorders(), 1.0f, 64, 64, white, v, idx, nv, ni);
    // Cutting towards zero would give 0 here. The right edge is floor(-0.6 + 2 + 0.5) = 1.
    EXPECT_EQ(v[0].x, -1.0f);
    EXPECT_EQ(v[1].x, 1.0f);

    GUITextureBorders b;
    b.left = b.right = b.top = b.bottom = 10;
    BuildGUITextureGeometry(Rectf(0, 0, 100, 80), Rectf(0, 0, 1, 1), b, 1.0f, 64, 64, white, v, idx, nv, ni);
    ASSERT_EQ(nv, 16u);
    ASSERT_EQ(ni, 54u);
    // Columns 0, 10, 90, 100 with u 0, 10/64, 1 - 10/64, 1; rows bottom-up 80, 70, 10, 0 with v likewise.
    const float xs[4] = {0, 10, 90, 100}, ys[4] = {80, 70, 10, 0}, uv[4] = {0, 0.15625f, 0.84375f, 1};
    // Vertices run row by row, so (r, c) is at 4 * r + c, and row 0 is the bottom edge with the
    // largest y and v = 0.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
        {
            const GUITextureVertex& p = v[4 * r + c];
            EXPECT_EQ(p.x, xs[c]) << r << "," << c;
            EXPECT_EQ(p.y, ys[r]) << r << "," << c;
            EXPECT_FLOAT_EQ(p.u, uv[c]) << r << "," << c;
            EXPECT_FLOAT_EQ(p.v, uv[r]) << r << "," << c;
        }
    // The middle cell (row 1, column 1): v = 5.
    EXPECT_EQ(std::vector<uint16_t>(idx + 24, idx + 30), (std::vector<uint16_t>{5, 9, 6, 6, 9, 10}));
    // Cell (r, c) starts at index 6 * (3 * r + c). The last cell, (2, 2), therefore starts at 48
    // and its first vertex is 4 * 2 + 2 = 10.
    EXPECT_EQ(std::vector<uint16_t>(idx + 48, idx + 54), (std::vector<uint16_t>{10, 14, 11, 11, 14, 15}));
    // The border scale stretches the texel share: scale 2 on the left border only.
    GUITextureBorders left;
    left.left = 8;
    BuildGUITextureGeometry(Rectf(0, 0, 100, 80), Rectf(0.5f, 0, 0.5f, 1), left, 2.0f, 64, 32, white, v, idx, nv, ni);
    // 8 x 2 / 64 = 0.25 is added to the source rectangle's left edge, giving 0.75; it is not
    // shrunk by that rectangle's width of 0.5.
    EXPECT_FLOAT_EQ(v[1].u, 0.5f + 8 * 2.0f / 64);
    EXPECT_FLOAT_EQ(v[2].u, 1.0f);
    // The scale changes only the texels covered: on screen the border is still 8 pixels wide.
    EXPECT_EQ(v[1].x, 8.0f);
}

TEST(GUITextureDraw, ANullTextureIsAnErrorAndATextureDrawsOneChunkPerPass)
{
    ShaderTestDevice device;
    Shader* shader = CreateObjectFromCode<Shader>();
    // Two passes, so that one draw per pass can be told from one draw per call.
    shader->SetScript(core::string("Shader \"Test/GUI\" { Properties { _MainTex (\"Texture\", 2D) = \"white\" {} } SubShader { Pass { Program \"vp\" { SubProgram { } } Program \"fp\" { SubProgram { } } } "
                                   "Pass { Program \"vp\" { SubProgram { } } Program \"fp\" { SubProgram { } } } } }"));
    Material* material = Material::CreateMaterial(shader, 0);
    Texture2D* texture = CreateObjectFromCode<Texture2D>();
    ASSERT_TRUE(texture->InitTexture(64, 64, kTexFormatRGBA32, 0));
    {
        LogCapture log;
        device.ClearLog();
        DrawGUITexture(Rectf(0, 0, 10, 10), nullptr, ColorRGBA32(255, 255, 255, 255), material);
        EXPECT_TRUE(log.ExpectMessages({"DrawGUITexture: texture is null"}));
        EXPECT_TRUE(device.Calls("DynamicVBO").empty());
    }
    device.ClearLog();
    DrawGUITexture(Rectf(0, 0, 100, 80), texture, 10, 10, 10, 10, ColorRGBA32(255, 0, 0, 255), material);
    // The stride of 24 is three position floats, a packed colour and two texture coordinates: 12 +
    // 4 + 8.
    EXPECT_EQ(device.Calls("DynamicVBO.GetChunk"), (std::vector<std::string>{"DynamicVBO.GetChunk stride=24 vertices=16 indices=54 topology=0"}));
    // The geometry is written once and the same chunk is drawn again for the second pass.
    EXPECT_EQ(device.Calls("DynamicVBO.DrawChunk").size(), 2u);
    EXPECT_EQ(device.GetLoggingDynamicVBO()->indexCount, 54u);
    static const int32_t kMainTex = FastPropertyName::GetOrCreate("_MainTex");
    // The draw sets the texture on the caller's own material, and it is still there after the
    // call.
    EXPECT_EQ(material->GetTexture(kMainTex), texture);
    DestroyObject(material);
    DestroyObject(texture);
    DestroyObject(shader);
}
