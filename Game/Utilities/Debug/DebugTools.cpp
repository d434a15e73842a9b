/*
 * Implements components that share no state with one another and are driven by the engine's event
 * methods. What a component acquires in its first event, be it a log callback, a material or a
 * texture, serves its later ones; the log overlay and the texture camera give theirs back in
 * OnDisable and OnDestroy. The orbit camera carries its angles, distances and easing velocities
 * from one frame to the next, so each update continues the last.
 */
#include "Game/Utilities/Debug/DebugTools.h"

#include <cmath>

#include "Game/Base/Errors.h"
#include "Game/Base/Text.h"
#include "ScriptApi/Application.h"
#include "ScriptApi/GUI.h"
#include "ScriptApi/GL.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Input.h"
#include "ScriptApi/Mathf.h"
#include "ScriptApi/Quaternion.h"
#include "ScriptApi/Screen.h"
#include "ScriptApi/SystemInfo.h"
#include "ScriptApi/Time.h"

namespace Game
{
using OrvanEngine::Ref;

void NativeMessageReceiver::OnNativeMessage(Ref<OrvanEngine::String> message)
{
    // The table of recognised messages: one, number 0.
    static const std::vector<std::pair<std::string, int32_t>> table{{kKnownMessage, 0}};
    const std::string text = OrvanEngine::ToUTF8(message);
    if (!message.IsNullReference())
        for (const auto& [known, number] : table)
            if (known == text && number == 0)
            {
                OrvanEngine::Debug::Log(kKnownLine);
                return;
            }
    // A null message ends here as well as an unknown text. The text "battery", for example, is
    // logged as "Native message: battery".
    OrvanEngine::Debug::Log(ReplaceAll(kOtherFormat, "{0}", text));
}

void OrbitCamera::ResetToTarget()
{
    if (target.IsNullReference() || target == nullptr)
        ThrowNullReference();
    const float measured = OrvanEngine::Vector3::Distance(target->get_position(), get_transform()->get_position());
    // All three start equal, so the first UpdateView has no zoom to ease, and ResetView can later
    // return to startDistance.
    distance = startDistance = wantedDistance = measured;
    // A camera placed 22 away raises the limit from 15 to 22. Without this, the first wheel turn
    // would clamp the wanted distance to 15 and pull the view inwards.
    if (measured > maxDistance)
        maxDistance = measured;
    yaw = pitch = 0.0f;
}

float OrbitCamera::ClampAngle(float angle, float min, float max)
{
    // Takes off one whole turn at a time: 725 becomes 365 and then 5. Exactly 360 or -360 stays as
    // it is.
    while (angle < -360.0f || angle > 360.0f)
        angle += angle < -360.0f ? 360.0f : -360.0f;
    // The limits apply to the reduced angle as a plain number: with 15 to 70, -350 gives 15,
    // although it points the same way as 10.
    return OrvanEngine::Mathf::Clamp(angle, min, max);
}

void OrbitCamera::ResetView()
{
    yaw = pitch = 0.0f;
    // Both distances are set together, or the next UpdateView would ease from one to the other.
    // smoothedPosition is left alone, so the camera still glides back to its place.
    distance = wantedDistance = startDistance;
}

void OrbitCamera::UpdateView()
{
    // A missing target only skips the frame here, where ResetToTarget throws.
    if (!target)
        return;
    if (mouseButton(0))
    {
        yaw += axis(kHorizontalAxis) * yawSpeed;
        pitch -= axis(kVerticalAxis) * pitchSpeed;
    }
    // Clamped outside the button test, so the pitch of 0 that a reset leaves is raised to pitchMin
    // even when nobody drags.
    pitch = ClampAngle(pitch, pitchMin, pitchMax);
    const float scroll = axis(kScrollAxis);
    // Inside the dead zone wantedDistance is kept, so a zoom under way runs on. The step counts
    // from the current distance: at 10 with zoomSpeed 5, a scroll of 0.1 aims for 9.5.
    if (scroll < -0.01f || scroll > 0.01f)
        wantedDistance = OrvanEngine::Mathf::Clamp(distance - scroll * zoomSpeed, minDistance, maxDistance);
    distance = OrvanEngine::Mathf::SmoothDamp(distance, wantedDistance, zoomVelocity, zoomSmoothTime);
    wantedPosition = target->get_position() + OrvanEngine::Quaternion::Euler(pitch, yaw, 0.0f) * OrvanEngine::Vector3(0.0f, 0.0f, -distance);
    // Each axis needs a velocity of its own that lasts between frames, since SmoothDamp reads and
    // updates it. The longer vertical time makes height follow more slowly than sideways movement.
    smoothedPosition.x = OrvanEngine::Mathf::SmoothDamp(smoothedPosition.x, wantedPosition.x, velocityX, horizontalSmoothTime);
    smoothedPosition.y = OrvanEngine::Mathf::SmoothDamp(smoothedPosition.y, wantedPosition.y, velocityY, verticalSmoothTime);
    smoothedPosition.z = OrvanEngine::Mathf::SmoothDamp(smoothedPosition.z, wantedPosition.z, velocityZ, horizontalSmoothTime);
    get_transform()->set_position(smoothedPosition);
    // Turning comes after the move, because the direction depends on the position just set. It
    // keeps the target centred while the position still lags.
    get_transform()->LookAt(target);
}

void DebugLogOverlay::OnEnable()
{
    OrvanEngine::Application::add_logMessageReceived(OrvanEngine::Application::LogCallback(OrvanEngine::RefTo(this), &DebugLogOverlay::HandleLog));
}

void DebugLogOverlay::OnDisable()
{
    // The callback is built again from the same object and method, so removal rests on the two
    // comparing equal, not on a kept handle.
    OrvanEngine::Application::remove_logMessageReceived(OrvanEngine::Application::LogCallback(OrvanEngine::RefTo(this), &DebugLogOverlay::HandleLog));
}

void DebugLogOverlay::HandleLog(Ref<OrvanEngine::String> message, Ref<OrvanEngine::String> stackTrace, OrvanEngine::LogType type)
{
    // Folding the line breaks keeps an entry to one row, which OnGUI's height sum counts on. A
    // message of lines A and B with stack C becomes "A | B @ C".
    const std::string entry = ReplaceAll(OrvanEngine::ToUTF8(message), "\n", kLineBreakReplacement) + kStackSeparator +
                              ReplaceAll(OrvanEngine::ToUTF8(stackTrace), "\n", kLineBreakReplacement);
    switch (type)
    {
    case OrvanEngine::LogType::Error:
    case OrvanEngine::LogType::Assert:
    case OrvanEngine::LogType::Exception: errors.push_back(entry); break;
    case OrvanEngine::LogType::Warning: warnings.push_back(entry); break;
    default: break;
    }
}

void DebugLogOverlay::OnGUI()
{
    using OrvanEngine::GUI;
    if (OrvanEngine::Application::get_isEditor() || (errors.empty() && warnings.empty()))
        return;
    const int32_t width = OrvanEngine::Screen::get_width(), height = OrvanEngine::Screen::get_height();
    // The skin's label with the overlay's size, no padding: one line a font height.
    if (!m_Style)
    {
        // A copy, made once, keeps the overlay's size, offset and colours out of the skin's shared
        // label.
        m_Style = OrvanEngine::New<OrvanEngine::GUIStyle>(*GUI::get_skin()->get_label());
        m_Style->SetOffset(2, 0, 0, 0, 0);
    }
    // Worked out on each call, so the rows follow a change of screen size: a height of 1080 gives
    // 27.
    m_Style->set_fontSize(static_cast<int32_t>(static_cast<float>(height) * 0.025f));
    const float line = static_cast<float>(m_Style->get_fontSize());
    // Three errors and two warnings at a line of 27 need 5 * 27 + 20 = 155 pixels.
    const float content = static_cast<float>(errors.size() + warnings.size()) * line + 20.0f;
    const float h = static_cast<float>(height);
    // No bars and no background: the wheel alone scrolls it.
    const OrvanEngine::Ref<OrvanEngine::GUIStyle> none = OrvanEngine::GUIStyle::get_none();
    scrollPosition = GUI::BeginScrollView(OrvanEngine::Rect(10.0f, h * 0.19f, static_cast<float>(width - 20), h + h * -0.36f), scrollPosition,
                                          OrvanEngine::Rect(0.0f, 0.0f, 75000.0f, content), false, false, none, none, none);
    float y = 0.0f;
    const float labelWidth = static_cast<float>(width - 10);
    m_Style->get_normal()->set_textColor(OrvanEngine::Color(1.0f, 0.1f, 0.1f, 1.0f));
    for (const std::string& e : errors)
    {
        GUI::Label(OrvanEngine::Rect(0.0f, y, labelWidth, line), e, m_Style);
        y += line;
    }
    m_Style->get_normal()->set_textColor(OrvanEngine::Color(1.0f, 1.0f, 0.0f, 1.0f));
    for (const std::string& w : warnings)
    {
        GUI::Label(OrvanEngine::Rect(0.0f, y, labelWidth, line), w, m_Style);
        y += line;
    }
    GUI::EndScrollView();
}

void QuarterBlurEffect::OnEnable()
{
    if (material)
        return;
    if (!OrvanEngine::SystemInfo::get_supportsImageEffects())
    {
        set_enabled(false);
        return;
    }
    Ref<OrvanEngine::Shader> shader = OrvanEngine::Shader::Find(kShaderName);
    // OnRenderImage uses the material without a check, so the component switches itself off when
    // no supported shader is there to make one.
    if (!shader || !shader->get_isSupported())
    {
        set_enabled(false);
        return;
    }
    material = OrvanEngine::New<OrvanEngine::Material>(shader);
}

void QuarterBlurEffect::OnRenderImage(Ref<OrvanEngine::RenderTexture> source, Ref<OrvanEngine::RenderTexture> destination)
{
    int32_t w = 0, h = 0;
    // A source of 1920 by 1080 gives intermediates of 480 by 270.
    IntermediateSize(source->get_width(), source->get_height(), w, h);
    const OrvanEngine::RenderTextureFormat format = source->get_format();
    Ref<OrvanEngine::RenderTexture> first = OrvanEngine::RenderTexture::GetTemporary(w, h, 0, format);
    first->set_filterMode(OrvanEngine::FilterMode::Bilinear);
    OrvanEngine::Graphics::Blit(source, first, material, 0);
    Ref<OrvanEngine::RenderTexture> second = OrvanEngine::RenderTexture::GetTemporary(w, h, 0, format);
    second->set_filterMode(OrvanEngine::FilterMode::Bilinear);
    OrvanEngine::Graphics::Blit(first, second, material, 1);
    // Pass 1 has read the first image, so it can go back to the pool. The second must stay until
    // pass 2 has sampled it through the blurred property.
    OrvanEngine::RenderTexture::ReleaseTemporary(first);
    material->SetTexture(kBlurredProperty, second);
    OrvanEngine::Graphics::Blit(source, destination, material, 2);
    OrvanEngine::RenderTexture::ReleaseTemporary(second);
}
void TextureCameraView::Start()
{
    Ref<OrvanEngine::Camera> camera = GetComponent<OrvanEngine::Camera>();
    if (!camera || size <= 0 || size > 4096)
    {
        OrvanEngine::Debug::LogWarning("TextureCameraView: needs a camera and a size from 1 to 4096");
        return;
    }
    texture = OrvanEngine::New<OrvanEngine::RenderTexture>(size, size, 16);
    camera->set_targetTexture(texture);
    if (display)
        if (Ref<OrvanEngine::Material> material = display->get_material())
            material->set_mainTexture(texture);
}

void TextureCameraView::OnDestroy()
{
    // The camera lets go of the texture before it is destroyed, so it is not left with a dead
    // target.
    if (Ref<OrvanEngine::Camera> camera = GetComponent<OrvanEngine::Camera>())
        camera->set_targetTexture(nullptr);
    if (texture)
        OrvanEngine::Object::Destroy(texture);
    texture = nullptr;
}

void UpdateClear::Update()
{
    OrvanEngine::GL::Clear(false, true, colour);
    if (!lineMaterial || !lineMaterial->SetPass(0))
        return;
    // LoadOrtho replaces the current matrices, so they are saved here and restored after the line.
    // In its space 0 to 1 spans the target, which makes (0,0) to (1,1) the full diagonal.
    OrvanEngine::GL::PushMatrix();
    OrvanEngine::GL::LoadOrtho();
    OrvanEngine::GL::Begin(OrvanEngine::GL::LINES);
    OrvanEngine::GL::Vertex3(0, 0, 0);
    OrvanEngine::GL::Vertex3(1, 1, 0);
    OrvanEngine::GL::End();
    OrvanEngine::GL::PopMatrix();
}
} // namespace Game
