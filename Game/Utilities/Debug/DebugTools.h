#pragma once
// Small debug components: a receiver of native text messages, an orbit camera
// driven by the mouse, an overlay of the errors and warnings logged while it is
// enabled, a camera effect that blurs through a quarter-size image, a camera that
// draws into a texture another renderer shows, and a clear through GL from Update.
#include <cstdint>
#include <string>
#include <vector>

#include "ScriptApi/Camera.h"
#include "ScriptApi/Color.h"
#include "ScriptApi/Debug.h"
#include "ScriptApi/Renderer.h"
#include "ScriptApi/GUIStyle.h"
#include "ScriptApi/Input.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/Shader.h"
#include "ScriptApi/Texture.h"
#include "ScriptApi/Transform.h"
#include "ScriptApi/Vector2.h"
#include "ScriptApi/Vector3.h"

namespace Game
{
class NativeMessageReceiver : public OrvanEngine::MonoBehaviour
{
public:
    static constexpr const char* kObjectName = "NativeMessages";
    static constexpr const char* kKnownMessage = "memoryWarning";
    static constexpr const char* kKnownLine = "Native message: the device is low on memory";
    static constexpr const char* kOtherFormat = "Native message: {0}";
    void OnNativeMessage(OrvanEngine::Ref<OrvanEngine::String> message);
};

class OrbitCamera : public OrvanEngine::MonoBehaviour
{
public:
    OrvanEngine::Ref<OrvanEngine::Transform> target;
    float distance = 10.0f;
    float minDistance = 5.0f;
    float maxDistance = 15.0f;
    float startDistance = 0.0f;
    float wantedDistance = 0.0f;
    float yaw = 0.0f;
    float pitch = 0.0f;
    float yawSpeed = 5.0f;
    float pitchSpeed = 5.0f;
    float zoomSpeed = 5.0f;
    float pitchMin = 15.0f;
    float pitchMax = 70.0f;
    float zoomSmoothTime = 0.025f;
    float zoomVelocity = 0.0f;
    OrvanEngine::Vector3 wantedPosition{0.0f, 0.0f, 0.0f};
    float horizontalSmoothTime = 0.05f;
    float verticalSmoothTime = 0.1f;
    float velocityX = 0.0f, velocityY = 0.0f, velocityZ = 0.0f;
    OrvanEngine::Vector3 smoothedPosition{0.0f, 0.0f, 0.0f};

    static constexpr const char* kHorizontalAxis = "Mouse X";
    static constexpr const char* kVerticalAxis = "Mouse Y";
    static constexpr const char* kScrollAxis = "Mouse ScrollWheel";
    // The mouse the camera reads: the engine's input unless a test injects its own.
    static inline bool (*mouseButton)(int32_t) = &OrvanEngine::Input::GetMouseButton;
    static inline float (*axis)(std::string_view) = &OrvanEngine::Input::GetAxis;

    void Begin() { ResetToTarget(); }
    // Measures the distance to the target and restarts the orbit from it (angles 0); the
    // limit grows to a farther distance. No target: the null-reference error, nothing changed.
    void ResetToTarget();
    void UpdateView();
    void ResetView();
    static float ClampAngle(float angle, float min, float max);
    void Start() { Begin(); }
    void LateUpdate() { UpdateView(); }
    void OnDrawGizmos() {}
};

class DebugLogOverlay : public OrvanEngine::MonoBehaviour
{
public:
    std::vector<std::string> errors;
    std::vector<std::string> warnings;
    OrvanEngine::Vector2 scrollPosition{0.0f, 0.0f};

    static constexpr const char* kLineBreakReplacement = " | ";
    static constexpr const char* kStackSeparator = " @ ";

    void OnEnable();
    void OnDisable();
    void HandleLog(OrvanEngine::Ref<OrvanEngine::String> message, OrvanEngine::Ref<OrvanEngine::String> stackTrace, OrvanEngine::LogType type);
    // The lines in a scroll view, errors red and then warnings yellow.
    void OnGUI();

private:
    OrvanEngine::Ref<OrvanEngine::GUIStyle> m_Style;
};

class QuarterBlurEffect : public OrvanEngine::MonoBehaviour
{
public:
    OrvanEngine::Ref<OrvanEngine::Material> material;

    static constexpr const char* kShaderName = "Hidden/QuarterBlur";
    static constexpr const char* kBlurredProperty = "_BlurTex";

    void OnEnable();
    void OnRenderImage(OrvanEngine::Ref<OrvanEngine::RenderTexture> source, OrvanEngine::Ref<OrvanEngine::RenderTexture> destination);
    // The intermediates' size: a quarter of each side, rounded down.
    static void IntermediateSize(int32_t width, int32_t height, int32_t& w, int32_t& h)
    {
        w = width / 4;
        h = height / 4;
    }
};
// On a camera: from its start it draws into a texture of its own (size × size, 16-bit depth),
// which the display renderer's material shows as its main texture.
class TextureCameraView : public OrvanEngine::MonoBehaviour
{
public:
    OrvanEngine::Ref<OrvanEngine::Renderer> display;
    int32_t size = 64;
    OrvanEngine::Ref<OrvanEngine::RenderTexture> texture;

    void Start();
    void OnDestroy();
};

// Clears the current target through GL in each Update, outside any camera's render, and
// draws a diagonal line across it with the line material's first pass when it has one.
class UpdateClear : public OrvanEngine::MonoBehaviour
{
public:
    OrvanEngine::Color colour{1, 0, 0, 1};
    OrvanEngine::Ref<OrvanEngine::Material> lineMaterial;

    void Update();
};
} // namespace Game
