// Overlay canvases drawn on the headless OpenGL ES device with the built-in
// "UI/Default": a 2x2 texture sampled nearest on an image, checked at chosen
// pixels against values worked out by hand (the texels, and the blend of a
// half-transparent image over the clear colour).
#include "Tools/orvan-shaderblob/Tests/ShaderDrawFixture.h"

#include <cstring>

#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Objects/GameObject/GameObjectUtility.h"
#include "Runtime/Objects/Transform/RectTransform.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasManager.h"

using namespace glestest;

namespace
{
// Bottom row red, green; top row blue, white.
const uint8_t kCanvasTexels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};

class CanvasDrawTest : public ShaderDrawTest
{
protected:
    void SetUp() override
    {
        ShaderDrawTest::SetUp();
        if (IsSkipped() || !device)
            return;
        saved = GetCanvasHooks();
        GetCanvasHooks().screenSize = [](int& w, int& h) {
            w = kWidth;
            h = kHeight;
            return true;
        };
    }
    void TearDown() override
    {
        if (device)
        {
            for (GameObject* go : roots)
                DestroyGameObjectHierarchy(*go);
            GetCanvasHooks() = saved;
        }
        ShaderDrawTest::TearDown();
    }
    Texture2D* MakeTexture(const uint8_t (&texels)[16] = kCanvasTexels)
    {
        Texture2D* t = CreateObjectFromCode<Texture2D>();
        m_Objects.push_back(t);
        t->InitTexture(2, 2, kTexFormatRGBA32, 0);
        t->GetSettings().m_FilterMode = kTexFilterNearest;
        t->GetSettings().m_WrapMode = kTexWrapClamp;
        ImageView level;
        EXPECT_TRUE(t->GetImageReference(&level, 0, 0));
        std::memcpy(level.GetPixels(), texels, sizeof(texels));
        t->Apply(false, false);
        return t;
    }
    // A quad of 32 x 24 canvas units around its object's origin, uv 0..1.
    Mesh* MakeQuad()
    {
        Mesh* m = CreateObjectFromCode<Mesh>();
        m_Objects.push_back(m);
        const Vector3f v[4] = {{-16, -12, 0}, {16, -12, 0}, {16, 12, 0}, {-16, 12, 0}};
        const float uv[8] = {0, 0, 1, 0, 1, 1, 0, 1};
        m->SetVertices(v, 4);
        m->SetUVs(0, uv, 2, 4);
        const uint32_t t[6] = {0, 2, 1, 0, 3, 2};
        m->SetTriangles(t, 6, 0, kPrimitiveTriangles, true);
        return m;
    }
    CanvasRenderer& MakeOverlayImage(Material& material, Texture2D& texture)
    {
        const char* const canvasComponents[] = {"RectTransform", "Canvas", nullptr};
        GameObject* canvasObject = CreateGameObjectWithComponents("canvas", canvasComponents);
        EXPECT_NE(canvasObject, nullptr);
        roots.push_back(canvasObject);
        Canvas* canvas = canvasObject->QueryComponent<Canvas>();
        canvas->SetRenderMode(kCanvasOverlay);
        const char* const imageComponents[] = {"RectTransform", "CanvasRenderer", nullptr};
        GameObject* image = CreateGameObjectWithComponents("image", imageComponents);
        image->GetTransform()->SetParent(canvasObject->GetTransform(), false);
        CanvasRenderer* r = image->QueryComponent<CanvasRenderer>();
        r->SetMesh(MakeQuad());
        r->SetMaterialCount(1);
        r->SetMaterial(&material, 0);
        r->SetTexture(&texture);
        return *r;
    }
    void DrawCanvases(const ColorRGBAf& clear)
    {
        BeginFrame(clear);
        GetCanvasManager().UpdateAllCanvases();
        GetCanvasManager().DrawOverlayCanvases(0);
    }

    CanvasHooks saved;
    std::vector<GameObject*> roots;
};

TEST_F(CanvasDrawTest, AnOverlayImageShowsItsTexelsExactlyWhereTheCanvasPlacesIt)
{
    Shader* shader = MakeShader("UI-Default.shader");
    ASSERT_NE(shader, nullptr);
    Material* material = MakeMaterial(shader);
    Texture2D* texture = MakeTexture();
    MakeOverlayImage(*material, *texture);

    DrawCanvases(ColorRGBAf(0.1f, 0.2f, 0.3f, 1));
    // The canvas covers the 64 x 48 screen centred on its object; the image spans pixels 16..47 x 12..35.
    const std::array<int, 4> red = {255, 0, 0, 255}, green = {0, 255, 0, 255}, blue = {0, 0, 255, 255}, white = {255, 255, 255, 255};
    EXPECT_EQ(Pixel(17, 13), red);
    EXPECT_EQ(Pixel(30, 22), red);
    EXPECT_EQ(Pixel(33, 13), green);
    EXPECT_EQ(Pixel(46, 22), green);
    EXPECT_EQ(Pixel(17, 25), blue);
    EXPECT_EQ(Pixel(46, 34), white);
    for (const auto& [x, y] : {std::pair{15, 20}, std::pair{48, 20}, std::pair{30, 11}, std::pair{30, 36}})
    {
        const std::array<int, 4> outside = Pixel(x, y);
        EXPECT_NEAR(outside[0], 26, 1) << x << "," << y;
        EXPECT_NEAR(outside[1], 51, 1) << x << "," << y;
        EXPECT_NEAR(outside[2], 77, 1) << x << "," << y;
    }
    EndFrame();
    EXPECT_GE(device->GetFrameStats().drawCalls, 1);
}

TEST_F(CanvasDrawTest, AHalfTransparentImageBlendsOverWhatIsThere)
{
    Shader* shader = MakeShader("UI-Default.shader");
    ASSERT_NE(shader, nullptr);
    Material* material = MakeMaterial(shader);
    Texture2D* texture = MakeTexture();
    CanvasRenderer& image = MakeOverlayImage(*material, *texture);
    image.SetColor(ColorRGBAf(1, 1, 1, 0.5f));

    DrawCanvases(ColorRGBAf(0, 0, 0, 1));
    // Vertex alpha 128/255 over black: red texel 255 * 128/255 = 128, green 0.
    const std::array<int, 4> p = Pixel(20, 15);
    EXPECT_NEAR(p[0], 128, 1);
    EXPECT_NEAR(p[1], 0, 1);
    const std::array<int, 4> w = Pixel(44, 32);
    EXPECT_NEAR(w[0], 128, 1);
    EXPECT_NEAR(w[1], 128, 1);
    EXPECT_NEAR(w[2], 128, 1);
    EndFrame();
}

// The stencil and colour-mask state of "UI/Default" comes from its material's
// properties: a writer that draws no colour marks its quad, and a larger image
// testing that mark shows only there.
TEST_F(CanvasDrawTest, MaterialStencilPropertiesClipALaterImageToAnEarlierOnesShape)
{
    Shader* shader = MakeShader("UI-Default.shader");
    ASSERT_NE(shader, nullptr);
    auto set = [](Material* m, const char* name, float v) { m->SetFloat(FastPropertyName::GetOrCreate(name), v); };
    Material* writer = MakeMaterial(shader);
    set(writer, "_Stencil", 1);
    set(writer, "_StencilOp", 2);     // replace
    set(writer, "_StencilComp", 8);   // always
    set(writer, "_ColorMask", 0);
    Material* tester = MakeMaterial(shader);
    set(tester, "_Stencil", 1);
    set(tester, "_StencilOp", 0);     // keep
    set(tester, "_StencilComp", 3);   // equal
    set(tester, "_StencilReadMask", 1);
    set(tester, "_StencilWriteMask", 0);
    Texture2D* texture = MakeTexture();
    // The writer's bottom-left texel is transparent.
    static const uint8_t holed[16] = {255, 0, 0, 0, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    MakeOverlayImage(*writer, *MakeTexture(holed));
    GameObject* canvasObject = roots.back();
    const char* const imageComponents[] = {"RectTransform", "CanvasRenderer", nullptr};
    GameObject* clipped = CreateGameObjectWithComponents("clipped", imageComponents);
    clipped->GetTransform()->SetParent(canvasObject->GetTransform(), false);
    clipped->GetTransform()->SetLocalScale(Vector3f(1.5f, 1.5f, 1));
    CanvasRenderer* r = clipped->QueryComponent<CanvasRenderer>();
    r->SetMesh(MakeQuad());
    r->SetMaterialCount(1);
    r->SetMaterial(tester, 0);
    r->SetTexture(texture);

    DrawCanvases(ColorRGBAf(0.1f, 0.2f, 0.3f, 1));
    // The writer spans pixels 16..47 x 12..35 and draws no colour; the scaled image
    // spans 8..55 x 6..41, its texel quarters split at 32, 24. Inside the mark:
    // the scaled image's texels; in its rim outside the mark: the clear colour.
    const std::array<int, 4> red = {255, 0, 0, 255}, white = {255, 255, 255, 255};
    EXPECT_EQ(Pixel(17, 13), red);   // under the writer's transparent texel: marked all the same
    EXPECT_EQ(Pixel(46, 34), white);
    for (const auto& [x, y] : {std::pair{10, 20}, std::pair{52, 30}, std::pair{30, 8}, std::pair{30, 39}})
    {
        const std::array<int, 4> outside = Pixel(x, y);
        EXPECT_NEAR(outside[0], 26, 1) << x << "," << y;
        EXPECT_NEAR(outside[1], 51, 1) << x << "," << y;
        EXPECT_NEAR(outside[2], 77, 1) << x << "," << y;
    }
    EndFrame();

    // With alpha clip, the writer's transparent quarter is dropped and marks nothing.
    set(writer, "_UseUIAlphaClip", 1);
    DrawCanvases(ColorRGBAf(0.1f, 0.2f, 0.3f, 1));
    const std::array<int, 4> unmarked = Pixel(17, 13);
    EXPECT_NEAR(unmarked[0], 26, 1);
    EXPECT_NEAR(unmarked[1], 51, 1);
    EXPECT_NEAR(unmarked[2], 77, 1);
    EXPECT_EQ(Pixel(46, 34), white);
    EndFrame();
}
} // namespace

namespace
{
TEST_F(CanvasDrawTest, AWorldCanvasGoesToEveryCameraAsOneSubmissionPerBatchHoldingItsBuffers)
{
    Shader* shader = MakeShader("UI-Default.shader");
    ASSERT_NE(shader, nullptr);
    Material* material = MakeMaterial(shader);
    Texture2D* texture = MakeTexture();
    CanvasRenderer& image = MakeOverlayImage(*material, *texture);
    Canvas* canvas = image.GetCanvas();
    GetCanvasManager().UpdateAllCanvases();
    canvas = FindNearestCanvas(image.GetGameObjectPtr());
    ASSERT_NE(canvas, nullptr);
    canvas->SetRenderMode(kCanvasWorld);
    const char* const cameraComponents[] = {"Transform", "Camera", nullptr};
    GameObject* cameraObject = CreateGameObjectWithComponents("camera", cameraComponents);
    ASSERT_NE(cameraObject, nullptr);
    roots.push_back(cameraObject);
    Camera* camera = cameraObject->QueryComponent<Camera>();
    ASSERT_NE(camera, nullptr);
    camera->GetIntermediateRenderers().Clear(0);

    canvas->GetRenderData().flags |= kCanvasRebuildBatches;
    GetCanvasManager().UpdateAllCanvases();
    GetCanvasManager().SubmitWorldCanvases();
    ASSERT_EQ(camera->GetIntermediateRenderers().Size(), 1u);
    CanvasBatchData& b = canvas->GetBatchData();
    SharedGfxBuffer* held = b.sharedVertexBuffer;
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->GetRefCount(), 2) << "the canvas and the submission";

    // A rebuild while the submission still holds the buffer writes into a new one.
    image.SetColor(ColorRGBAf(1, 0, 0, 1));
    GetCanvasManager().UpdateAllCanvases();
    // (Read through GetBatchData: the rebuild's geometry reaches the device once its jobs are done.)
    EXPECT_NE(canvas->GetBatchData().sharedVertexBuffer, held);
    camera->GetIntermediateRenderers().Clear(0);
    EXPECT_EQ(b.sharedVertexBuffer->GetRefCount(), 1);

    // An overlay canvas is not submitted to cameras.
    canvas->SetRenderMode(kCanvasOverlay);
    GetCanvasManager().SubmitWorldCanvases();
    GetCanvasManager().SubmitCameraCanvases();
    EXPECT_EQ(camera->GetIntermediateRenderers().Size(), 0u);
}
} // namespace

namespace
{
int s_WillRenderCalls = 0;
size_t s_SubmittedAtRender = 0;
// The real hook, then what the camera holds as its render begins.
void ExplicitRenderProbe(Camera& camera)
{
    PrepareCanvasesForExplicitRender(camera);
    s_SubmittedAtRender = camera.GetIntermediateRenderers().Size();
}
} // namespace

TEST_F(CanvasDrawTest, ACameraRenderedOnRequestGetsTheWorldCanvasesEvenWhenDisabled)
{
    Shader* shader = MakeShader("UI-Default.shader");
    ASSERT_NE(shader, nullptr);
    Material* material = MakeMaterial(shader);
    Texture2D* texture = MakeTexture();
    CanvasRenderer& image = MakeOverlayImage(*material, *texture);
    GetCanvasManager().UpdateAllCanvases();
    Canvas* canvas = FindNearestCanvas(image.GetGameObjectPtr());
    ASSERT_NE(canvas, nullptr);
    canvas->SetRenderMode(kCanvasWorld);
    const char* const cameraComponents[] = {"Transform", "Camera", nullptr};
    GameObject* cameraObject = CreateGameObjectWithComponents("camera", cameraComponents);
    ASSERT_NE(cameraObject, nullptr);
    roots.push_back(cameraObject);
    Camera* camera = cameraObject->QueryComponent<Camera>();
    ASSERT_NE(camera, nullptr);
    camera->SetEnabled(false);
    camera->GetIntermediateRenderers().Clear(0);
    canvas->GetRenderData().flags |= kCanvasRebuildBatches;

    const CameraHooks savedCamera = GetCameraHooks();
    GetCameraHooks().explicitRender = &ExplicitRenderProbe;
    SetWillRenderCanvasesHook([] { ++s_WillRenderCalls; });
    s_WillRenderCalls = 0;
    s_SubmittedAtRender = 0;
    camera->StandaloneRender(0);
    EXPECT_EQ(s_WillRenderCalls, 1) << "the canvases are updated first";
    EXPECT_EQ(s_SubmittedAtRender, 1u) << "one batch handed to the disabled camera";
    EXPECT_EQ(camera->GetIntermediateRenderers().Size(), 0u) << "and released after its render";

    // A camera of type 4 renders without the canvases.
    camera->SetCameraType(4);
    s_WillRenderCalls = 0;
    camera->StandaloneRender(0);
    EXPECT_EQ(s_WillRenderCalls, 0);
    SetWillRenderCanvasesHook(nullptr);
    GetCameraHooks() = savedCamera;
}
