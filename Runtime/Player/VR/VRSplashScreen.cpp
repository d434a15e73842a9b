#include "Runtime/Player/VR/VRSplashScreen.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/IVRDevice.h"
#include "Runtime/Camera/MeshRenderer.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Loading/Preload/AsyncOperation.h"
#include "Runtime/Loading/Resources/BuiltinResourceManager.h"
#include "Runtime/Loading/Settings/PlayerSettings.h"
#include "Runtime/Loading/Settings/TimeManager.h"
#include "Runtime/Objects/GameObject/GameObjectUtility.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Player/PlayerStartup.h"
#include "Runtime/Serialize/PPtr.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"

namespace
{
double (*s_Clock)() = nullptr;

double Now()
{
    if (s_Clock)
        return s_Clock();
    if (TimeManager* time = GetTimeManagerIfExists())
        return time->GetRealtimeSinceStartup();
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

GameObject* Resolve(InstanceID id) { return id ? dynamic_cast<GameObject*>(FindObjectByInstanceID(id)) : nullptr; }

Texture2D* SettingsSplashImage()
{
    PlayerSettings* settings = GetPlayerSettingsIfExists();
    if (!settings || settings->m_VirtualRealitySplashScreen.IsNull())
        return nullptr;
    return dynamic_cast<Texture2D*>(FindObjectOrLoad(settings->m_VirtualRealitySplashScreen.GetInstanceID()));
}

// The built-in quad (a copy: its colours are the splash's own), or one of our own when the
// resources lack it: 1 x 1 in x and y, facing -z.
Mesh* MakeQuadMesh()
{
    Mesh* mesh = CreateObjectFromCode<Mesh>();
    mesh->SetHideFlags(61);
    Mesh* builtin = GetBuiltinResourceManager().GetResource<Mesh>("Quad.fbx");
    std::vector<Vector3f> v;
    std::vector<uint32_t> tris;
    if (builtin && builtin->GetVertexCount() > 0)
    {
        v.resize(builtin->GetVertexCount());
        builtin->GetVerticesAsFloat3(v.data());
        builtin->GetTriangles(tris, 0);
    }
    if (v.empty() || tris.empty())
    {
        v = {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}};
        tris = {0, 2, 1, 0, 3, 2};
    }
    mesh->SetVertices(v.data(), v.size());
    if (builtin && builtin->GetVertexCount() == v.size())
    {
        std::vector<float> uv(v.size() * 2);
        if (builtin->GetUVsAs(0, 2, uv.data()))
            mesh->SetUVs(0, uv.data(), 2, v.size());
    }
    else
    {
        const float uv[8] = {0, 0, 1, 0, 1, 1, 0, 1};
        mesh->SetUVs(0, uv, 2, 4);
    }
    const std::vector<ColorRGBAf> colors(v.size(), ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f));
    mesh->SetColors(colors.data(), colors.size());
    mesh->SetTriangles(tris.data(), tris.size(), 0, kPrimitiveTriangles, true);
    mesh->RecalculateBounds();
    return mesh;
}
} // namespace

void VRSplashScreen::SetClockForTesting(double (*clock)()) { s_Clock = clock; }

Texture2D* ChooseVRSplashTexture(Texture2D* given)
{
    if (given)
        return given;
    if (Texture2D* image = SettingsSplashImage())
        return image;
    return GetBuiltinResourceManager().GetResource<Texture2D>("OrvanSplash-cube.png");
}

void VRSplashQuadFactors(float aspect, float& width, float& height)
{
    width = std::min(aspect, 1.0f);
    height = aspect > 1.0f ? 1.0f / aspect : 1.0f;
}

VRSplashScreen::VRSplashScreen(IVRDevice& device, bool loadFirstScene, bool followHead, const Vector3f& cameraPosition, double duration,
                               const ColorRGBAf& color, float distance)
    : m_Device(device), m_LoadFirstScene(loadFirstScene), m_Duration(duration), m_Distance(distance), m_FollowHead(followHead)
{
    const char* const cameraComponents[] = {"Transform", "Camera", nullptr};
    GameObject* cameraObject = CreateGameObjectWithComponents("camera", cameraComponents);
    m_Camera = cameraObject->GetInstanceID();
    cameraObject->GetTransform()->SetPosition(cameraPosition);
    Camera& camera = *cameraObject->QueryComponent<Camera>();
    camera.SetClearFlags(2);
    camera.SetBackgroundColor(SettingsSplashImage() ? ColorRGBAf(0, 0, 0, 1) : color);
    const char* const rootComponents[] = {"Transform", nullptr};
    GameObject* root = CreateGameObjectWithComponents("SplashRootObject", rootComponents);
    m_Root = root->GetInstanceID();
    root->GetTransform()->SetPosition(cameraPosition);
}

VRSplashScreen::~VRSplashScreen()
{
    if (m_Load)
        m_Load->Release();
    // The quad's mesh and material are the splash's own; they go once the quad has gone with its scene.
    if (!m_QuadObject || !FindObjectByInstanceID(m_QuadObject))
        for (InstanceID id : {m_QuadMesh, m_QuadMaterial})
            if (Object* o = id ? FindObjectByInstanceID(id) : nullptr)
                DestroyObject(o);
}

GameObject* VRSplashScreen::GetCameraObject() const { return Resolve(m_Camera); }
GameObject* VRSplashScreen::GetRootObject() const { return Resolve(m_Root); }
GameObject* VRSplashScreen::GetQuadObject() const { return Resolve(m_Quad); }

void VRSplashScreen::BuildQuad(Texture2D* texture, float scale)
{
    texture = ChooseVRSplashTexture(texture);
    float aspect = 1.0f;
    if (texture && texture->GetDataHeight() > 0)
        aspect = float(texture->GetDataWidth()) / float(texture->GetDataHeight());
    float w = 1, h = 1;
    VRSplashQuadFactors(aspect, w, h);
    const float position[3] = {0, 0, 3}, overlayScale[3] = {w * scale, h * scale, 1};
    const bool overlay = m_Device.ShowSplashOverlay(texture ? texture->GetInstanceID() : 0, position, overlayScale);

    const char* const quadComponents[] = {"Transform", "MeshFilter", "MeshRenderer", nullptr};
    GameObject* quad = CreateGameObjectWithComponents("Quad", quadComponents);
    m_Quad = m_QuadObject = quad->GetInstanceID();
    Mesh* mesh = MakeQuadMesh();
    m_QuadMesh = mesh->GetInstanceID();
    quad->QueryComponent<MeshFilter>()->SetSharedMesh(PPtr<Mesh>(mesh));
    Shader* shader = Shader::FindLoadedShader("Hidden/Internal-GUITexture");
    if (!shader)
        shader = Shader::FindBuiltinShader("Internal-GUITexture.shader");
    Material* material = Material::CreateMaterial(shader, 61);
    m_QuadMaterial = material->GetInstanceID();
    if (texture)
        material->SetTexture(FastPropertyName::GetOrCreate("_MainTex"), texture);
    MeshRenderer& renderer = *quad->QueryComponent<MeshRenderer>();
    renderer.SetMaterialCount(1);
    renderer.SetMaterial(0, material->GetInstanceID());
    Transform& t = *quad->GetTransform();
    if (GameObject* root = GetRootObject())
        t.SetParent(root->GetTransform(), true);
    t.SetLocalPosition(Vector3f(0, 0, m_Distance));
    if (overlay)
    {
        t.SetLocalScale(Vector3f(w * scale * 0.5f, h * scale, 1));
        if (GameObject* cameraObject = GetCameraObject())
            cameraObject->QueryComponent<Camera>()->SetTargetEye(0);
    }
    else
        t.SetLocalScale(Vector3f(w * scale, h * scale, 1));
}

void VRSplashScreen::FollowHead(double now)
{
    GameObject* cameraObject = GetCameraObject();
    GameObject* root = GetRootObject();
    if (!cameraObject || !root)
        return;
    const double dt = now - m_LastFollowTime;
    m_LastFollowTime = now;
    Transform& head = *cameraObject->GetTransform();
    Transform& rig = *root->GetTransform();
    Quaternionf target;
    if (!m_FollowInitialised)
    {
        target = head.GetRotation();
        m_FollowInitialised = true;
    }
    else
    {
        const Vector3f headForward = RotateVectorByQuat(head.GetRotation(), Vector3f(0, 0, 1));
        const Vector3f rigForward = RotateVectorByQuat(rig.GetRotation(), Vector3f(0, 0, 1));
        const float cosine = std::clamp(Dot(headForward, rigForward), -1.0f, 1.0f);
        const float angle = std::acos(cosine) * 57.295776f;
        const float acceleration = angle < 7.5f ? -0.05f * angle : 0.05f;
        m_FollowSpeed = std::clamp(m_FollowSpeed + float(dt) * acceleration, -0.05f, 0.05f);
        m_FollowBlend += float(dt) * m_FollowSpeed;
        if (m_FollowBlend < 0)
            m_FollowBlend = m_FollowSpeed = 0;
        else if (m_FollowBlend > 0.05f)
            m_FollowBlend = 0.05f;
        target = Slerp(rig.GetRotation(), head.GetRotation(), m_FollowBlend);
    }
    // No roll: the image stays level.
    Vector3f euler = QuaternionToEuler(target);
    euler.z = 0;
    target = EulerToQuaternion(euler);
    rig.SetPositionAndRotation(head.GetPosition() + RotateVectorByQuat(target, Vector3f(0, 0, m_Distance)), target);
}

bool VRSplashScreen::Update()
{
    // The first scene's activation takes the splash's objects with the rest of the old scene;
    // the device's overlay would stay up over the new scene.
    if (!GetCameraObject())
    {
        if (m_Started)
            m_Device.HideSplashOverlay();
        return false;
    }
    const double now = Now();
    if (!m_Started)
    {
        BuildQuad(nullptr, 1.0f);
        if (m_LoadFirstScene)
        {
            m_Load = static_cast<AsyncOperation*>(LoadFirstLevel(true));
            if (m_Load)
                m_Load->SetAllowSceneActivation(false);
        }
        m_StartTime = now;
        m_LastFollowTime = now;
        m_Started = true;
        return true;
    }
    if (m_Showing && m_FollowHead)
        FollowHead(now);
    if (now < m_StartTime + m_Duration)
        return true;
    if (m_Showing)
    {
        // The scene is ready to activate once its load has done all but the activation.
        if (m_LoadFirstScene && m_Load && !m_Load->IsDone() && m_Load->GetProgress() < 0.9f)
            return true;
        if (GameObject* root = GetRootObject())
            root->SetActive(false);
        m_Showing = false;
        return true;
    }
    if (m_LoadFirstScene)
    {
        if (m_Load)
        {
            m_Load->SetAllowSceneActivation(true);
            if (!m_Load->IsDone())
                return true;
        }
        m_Camera = m_Root = m_Quad = 0;
        m_Device.HideSplashOverlay();
        if (m_Load)
        {
            m_Load->Release();
            m_Load = nullptr;
        }
        return false;
    }
    m_Camera = m_Root = m_Quad = 0;
    m_Device.HideSplashOverlay();
    LoadFirstLevel(false);
    return false;
}
