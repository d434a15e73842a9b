// The imposter atlas of the mesh trees: one row of tiles, each prototype drawn standing at the
// origin from the main camera's pitch and yaw, framed to fit its height and width.
#include <algorithm>
#include <cmath>
#include <limits>

#include "Runtime/Camera/RenderLoops/ImmediateDraws.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Texture/RenderTexture.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderLabRuntime.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Terrain/TerrainDatabases.h"
#include "Runtime/Terrain/TreeRenderer.h"

namespace
{
// In radians, like the Euler angles Update compares; pitch and yaw must both stay below it for the
// drawn image to be kept.
constexpr float kImposterAngleTolerance = 0.0017453292f;   // 0.1 degrees

float ImposterWrap(float d)
{
    const float twoPi = 6.28318530718f;
    d = d - std::floor(d / twoPi) * twoPi;
    return d > 3.14159265359f ? d - twoPi : d;
}

// The settings are made before AwakeAfterLoad. The caller owns the result; TreeImposter destroys
// its two in its destructor.
RenderTexture* MakeImposterTexture(int width, bool mipmaps)
{
    RenderTexture* rt = CreateObjectFromCode<RenderTexture>(kMemBaseObject);
    rt->Reset();
    rt->SetHideFlags(61);
    rt->SetName("Tree Imposter Texture");
    rt->SetWidth(width);
    rt->SetHeight(TreeImposter::kTileHeight);
    rt->SetColorFormat(kRTFormatARGB32);
    rt->SetDepthFormat(1);
    rt->SetMipMap(mipmaps);
    rt->SetSRGBReadWrite(false);
    rt->AwakeAfterLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    return rt;
}
} // namespace

// Gives each prototype a tile in index order and returns the atlas width, the power of two nearest
// to the summed tile widths. A sum of 600 gives 512, as 88 is less than 424; 800 gives 1024; a tie
// such as 768 goes up. An empty list ends at width 1 through the clamp.
int TreeImposter::LayoutAtlas(const std::vector<float>& aspects, std::vector<TreeImposterTile>& tiles)
{
    double sum = 0.0;
    for (float a : aspects)
        sum += kTileHeight * std::min(a, 1.0f) + 1.0;
    const unsigned c = static_cast<unsigned>(sum + 0.5);
    unsigned P = 1;
    while (P < c)
        P <<= 1;
    int E = static_cast<int>((c - P / 2 < P - c) ? P / 2 : P);
    E = std::clamp(E, 1, kMaximumWidth);
    tiles.assign(aspects.size(), TreeImposterTile());
    float x = 0.0f;
    for (size_t i = 0; i < aspects.size(); ++i)
    {
        // Shares are fractions of the sum, not of E, so the tiles still fit when E was rounded
        // down or capped. Each tile is inset one texel per side: a share of 0.25 at E = 512 is 128
        // texels, of which 126 are used.
        const float g = static_cast<float>(kTileHeight * std::min(aspects[i], 1.0f) / sum);
        tiles[i] = TreeImposterTile{x + 1.0f / E, 0.0f, g - 2.0f / E, 1.0f};
        x += g;
    }
    return E;
}

// The infinite last angles mean nothing has been drawn: Update's finite tests fail on them, so its
// first enabled call renders.
TreeImposter::TreeImposter(const TreeDatabase& db, bool renderTextures)
    : m_Database(db), m_LastPitch(std::numeric_limits<float>::infinity()), m_LastYaw(std::numeric_limits<float>::infinity())
{
    std::vector<float> aspects;
    // An unusable aspect counts as 1 instead of being skipped, since tiles and prototype records
    // share one index.
    for (const TreePrototypeRecord& r : db.GetPrototypeRecords())
        aspects.push_back(std::isfinite(r.billboardAspect) && r.billboardAspect > 0.0f ? r.billboardAspect : 1.0f);
    m_Width = LayoutAtlas(aspects, m_Tiles);
    m_Enabled = renderTextures;
    if (!m_Enabled)
        return;
    m_MovingTexture = PPtr<RenderTexture>(MakeImposterTexture(m_Width, false));
    m_StillTexture = PPtr<RenderTexture>(MakeImposterTexture(m_Width, true));
}

TreeImposter::~TreeImposter()
{
    // A texture already destroyed elsewhere reads as null here and is passed over.
    for (PPtr<RenderTexture>* t : {&m_MovingTexture, &m_StillTexture})
        if (RenderTexture* rt = *t)
            DestroyObject(rt);
}

RenderTexture* TreeImposter::GetCurrentTexture() const { return m_UseStill ? m_StillTexture : m_MovingTexture; }

// Redraws the atlas when the camera has turned or the texture's contents are gone. The result
// tells whether GetCurrentTexture now gives another texture, not whether a redraw took place, so a
// caller that binds the texture must fetch it again on true.
bool TreeImposter::Update(const Matrix4x4f& cameraRotation)
{
    if (!m_Enabled)
        return false;
    bool changed = false;
    const Quaternionf q = MatrixToQuaternion(cameraRotation);
    const Vector3f euler = QuaternionToEuler(q, kOrderZXY);
    const float pitch = euler.x, yaw = euler.y;
    // After kStillPasses unchanged updates the mipmapped texture takes over. It is drawn at the
    // last angles, not the present ones; a turn made meanwhile is noticed by the next update.
    if (m_StillCount >= kStillPasses && !m_UseStill)
    {
        m_UseStill = true;
        m_StillCount = 0;
        Render(m_LastPitch, m_LastYaw);
        return true;
    }
    RenderTexture* current = GetCurrentTexture();
    // A texture that is not created holds no image, so the angle tests are skipped and it is drawn
    // at once.
    const bool created = m_AssumeCreated || (current && current->IsCreated());
    if (created)
    {
        // Measured from the angles last drawn, not from the previous update, so a slow drift adds
        // up until it forces a redraw.
        const bool stillPitch = std::isfinite(m_LastPitch) && std::fabs(ImposterWrap(pitch - m_LastPitch)) < kImposterAngleTolerance;
        const bool stillYaw = std::isfinite(m_LastYaw) && std::fabs(ImposterWrap(yaw - m_LastYaw)) < kImposterAngleTolerance;
        if (stillPitch && stillYaw)
        {
            ++m_StillCount;
            return false;
        }
        m_StillCount = 0;
        if (m_UseStill)
        {
            // Must precede Render, which takes its target from GetCurrentTexture.
            m_UseStill = false;
            changed = true;
        }
    }
    Render(pitch, yaw);
    return changed;
}

// Derives both values from the pitch last drawn, so they match the atlas image rather than the
// present camera. Before the first render the infinite pitch gives s1 = 0 and s2 = 1.
void TreeImposter::GetSquashValues(float& s1, float& s2) const
{
    float p = m_LastPitch * 0.5f / 3.14159265359f * 360.0f;
    // Pitch is now in degrees; 350 becomes -10, so looking slightly up is not taken for a steep
    // angle.
    if (p > 90.0f)
        p -= 360.0f;
    s1 = 1.0f - std::cos(p / 360.0f * 6.28318530718f);
    const float q = std::fabs(p);
    float r = 0.0f;
    if (q >= 40.0f)
    {
        // Smoothstep from 40 to 90 degrees: 65 gives t = 0.5 and r = 0.5. The floor of 0.1 below
        // holds until about 50 degrees.
        const float t = std::clamp((q - 40.0f) / 50.0f, 0.0f, 1.0f);
        r = 3 * t * t - 2 * t * t * t;
    }
    s2 = r > 0.1f ? r : 0.1f;
    if (!std::isfinite(s1))
        s1 = 0.0f;
}

// Records the angles first, even when nothing can be drawn, as Update and GetSquashValues read
// them. The device state changed here and in DrawPrototype is saved before and put back after.
void TreeImposter::Render(float pitch, float yaw)
{
    m_LastPitch = pitch;
    m_LastYaw = yaw;
    ++m_Renders;
    const Quaternionf rotation = EulerToQuaternion(Vector3f(pitch, yaw, 0.0f), kOrderZXY);
    m_CameraMatrix.SetTRS(Vector3f(0, 0, 0), rotation, Vector3f(1, 1, 1));
    RenderTexture* target = GetCurrentTexture();
    if (!target || m_AssumeCreated)
        return;
    GfxDevice& device = GetGfxDevice();
    // Only a frame opened here is closed here; one already open belongs to the caller.
    const bool began = !device.IsInsideFrame();
    if (began)
        device.BeginFrame();
    RenderTexture* previous = RenderTexture::GetActive();
    const RectInt previousViewport = device.GetViewport();
    const Matrix4x4f world = device.GetWorldMatrix(), view = device.GetViewMatrix(), projection = device.GetProjectionMatrix();
    const bool srgb = device.GetSRGBWrite();
    device.SetSRGBWrite(false);
    RenderTexture::SetActive(target);
    device.SetViewport(RectInt{0, 0, m_Width, kTileHeight});
    // Alpha is cleared to 0, so texels no tree covers stay transparent.
    device.Clear(kGfxClearAll, ColorRGBAf(0.2f, 0.2f, 0.2f, 0.0f), 1.0f, 0);
    for (size_t i = 0; i < m_Tiles.size(); ++i)
        DrawPrototype(static_cast<int>(i), pitch, yaw);
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(view);
    device.SetWorldMatrix(world);
    RenderTexture::SetActive(previous);
    device.SetViewport(previousViewport);
    device.SetSRGBWrite(srgb);
    if (began)
        device.EndFrame();
}

// Draws one prototype into its tile, leaving viewport and matrices changed for Render to restore.
// A prototype that is not a mesh tree, or lacks mesh or materials, leaves its tile at the clear
// colour.
void TreeImposter::DrawPrototype(int index, float pitch, float yaw)
{
    const TreePrototypeRecord& r = m_Database.GetPrototypeRecords()[static_cast<size_t>(index)];
    Mesh* mesh = dynamic_cast<Mesh*>(FindObjectByInstanceID(r.mesh));
    if (r.kind != kTreeKindMesh || r.billboardMaterials.empty() || !mesh)
        return;
    const float h = r.treeHeight, top = r.treeTop, W = r.billboardWidth, a = r.billboardAspect;
    const Quaternionf rotation = EulerToQuaternion(Vector3f(pitch, yaw, 0.0f), kOrderZXY);
    Matrix4x4f cameraToWorld;
    cameraToWorld.SetTRS(Vector3f(0, 0, 0), rotation, Vector3f(1, 1, 1));
    // With h = 10, top = 10 and W = 6 the eye looks at height 5 from 32 units back, and the far
    // plane below lies at 84, well behind the tree.
    const Vector3f back = RotateVectorByQuat(rotation, Vector3f(0, 0, -2.0f * (h + W)));
    const Vector3f eye = Vector3f(0, top - h / 2, 0) + back;
    cameraToWorld.SetTRS(eye, rotation, Vector3f(1, 1, 1));
    Matrix4x4f worldToLocal;
    if (!cameraToWorld.InvertAffine(worldToLocal))
        return;
    Matrix4x4f flip;
    // The camera looks along its positive z; the flip makes points ahead of it negative in view
    // space.
    flip.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
    // The aspect is capped at 1 as in LayoutAtlas. A tree wider than tall is framed by its width
    // in a square: h = 8, W = 12 and a = 1.5 give 6 units each way.
    const float size = std::max(h, W) / 2, aspect = std::min(a, 1.0f);
    Matrix4x4f ortho;
    ortho.SetOrtho(-size * aspect, size * aspect, -size, size, 0.01f, 4.0f * (h + W) + 4.0f * size);
    GfxDevice& device = GetGfxDevice();
    const TreeImposterTile& tile = m_Tiles[static_cast<size_t>(index)];
    // Turns the tile's fractions back into pixels, at least one wide.
    device.SetViewport(RectInt{static_cast<int>(std::lround(tile.x * m_Width)), 0, std::max(1, static_cast<int>(std::lround(tile.width * m_Width))),
                               kTileHeight});
    device.SetProjectionMatrix(ortho);
    device.SetViewMatrix(flip * worldToLocal);
    PassRenderContext* global = GetGlobalPassContext();
    if (!global)
        return;
    // Material k draws sub-mesh k; one without a usable shader is skipped and the others keep
    // their numbers.
    for (size_t k = 0; k < r.billboardMaterials.size(); ++k)
    {
        Material* material = r.billboardMaterials[k];
        Shader* shader = material ? material->GetShader() : nullptr;
        ShaderLab::RuntimeShader* runtime = shader ? shader->GetRuntimeShader() : nullptr;
        if (!runtime || runtime->GetSubShaderCount() == 0)
            continue;
        const ShaderLab::SubShader& sub = runtime->GetActiveSubShader();
        for (int pass = 0; pass < sub.GetPassCount(); ++pass)
        {
            const ShaderLab::Pass* p = sub.GetPass(pass);
            // Shadow caster and meta passes do not produce the tree's visible colour.
            if (!p || p->lightMode == ShaderLab::kLightModeShadowCaster || p->lightMode == ShaderLab::kLightModeMeta)
                continue;
            if (const ChannelAssignments* channels = material->SetPass(pass, *global, shader->GetActiveSubShaderIndex()))
                DrawMeshNow(*channels, *mesh, Matrix4x4f::identity, static_cast<int>(k), 0);
        }
    }
}
