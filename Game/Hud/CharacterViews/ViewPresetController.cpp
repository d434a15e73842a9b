/*
 * Resolves view preset keys into cached values and applies them to the scene camera and to the
 * state the HUD reads. A key goes through FindPreset, and the result is handed to SetTarget or
 * MakeCurrent. Apply or CreateTransition then makes that target active and runs the camera,
 * effects and HUD steps on it. The steps read the target, not the active preset, so they do
 * nothing until a target is set. Only the camera step acts on another object; the other two store
 * values for the getters.
 */
#include "Game/Hud/CharacterViews/ViewPresetController.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <utility>

#include "Game/Base/GameLog.h"
#include "Game/Base/Text.h"
#include "Game/Presentation/SceneViews/SceneCamera.h"
#include "Game/Presentation/SceneViews/SceneViewManager.h"
#include "Game/Screens/Widgets/CameraFovAnimator.h"
#include "ScriptApi/GameObject.h"

namespace Game::Hud
{
OrvanEngine::Ref<ViewPreset> ViewPresetTable::Find(const std::string& key) const
{
    // Null entries and entries without a key are skipped, and a missing array finds nothing. When
    // two entries share a key, the earlier one wins.
    for (int32_t i = 0; presets && i < presets->Length(); ++i)
        if (const OrvanEngine::Ref<ViewPreset> p = (*presets)[i]; p && p->key && p->key->ToUTF8() == key)
            return p;
    return nullptr;
}

ViewPresetController::ViewPresetController(CameraSource camera) : m_Camera(std::move(camera)) {}

OrvanEngine::Ref<OrvanEngine::GameObject> ViewPresetController::CameraObject() const
{
    // A source given to the constructor replaces the scene lookup entirely, even when it returns
    // null.
    if (m_Camera)
        return m_Camera();
    SceneViewManager* manager = SceneViewManager::Current();
    const OrvanEngine::Ref<SceneCamera> camera = manager ? manager->get_SceneCamera() : OrvanEngine::Ref<SceneCamera>();
    return camera ? camera->get_gameObject() : OrvanEngine::Ref<OrvanEngine::GameObject>();
}

std::shared_ptr<void> ViewPresetController::FindPreset(const std::string& key)
{
    if (key.empty())
        return nullptr;
    // The slot is made by the lookup itself and filled below. Later calls with this key return the
    // same object, so changes to the table after the first request are not picked up.
    std::shared_ptr<ViewPresetValues>& preset = m_Presets[key];
    if (preset)
        return preset;
    preset = std::make_shared<ViewPresetValues>();
    preset->key = key;
    const OrvanEngine::Ref<OrvanEngine::GameObject> camera = CameraObject();
    const OrvanEngine::Ref<ViewPresetTable> table = camera ? camera->GetComponent<ViewPresetTable>() : OrvanEngine::Ref<ViewPresetTable>();
    if (const OrvanEngine::Ref<ViewPreset> authored = table ? table->Find(key) : OrvanEngine::Ref<ViewPreset>())
    {
        // Refused here as well as by the data build: a camera given NaN draws nothing.
        if (authored->fieldOfView != 0 && !IsUsableFov(authored->fieldOfView))
            LogWarning(std::string(kLogPrefix) + "\"" + key + "\" has an unusable field of view; it keeps the camera's");
        else
            preset->fieldOfView = authored->fieldOfView;
        // Taken even when the field of view was refused: an authored 200 degrees leaves
        // fieldOfView at 0, but the effects mode and rectangle still apply.
        preset->effectsMode = authored->effectsMode;
        preset->hudRect = OrvanEngine::Vector4(authored->hudX, authored->hudY, authored->hudWidth, authored->hudHeight);
    }
    return preset;
}

bool ViewPresetController::Activate(float& seconds)
{
    // Applying with no target is the caller's slip: nothing moves and it is said once here.
    if (!m_Target)
    {
        LogWarning(std::string(kLogPrefix) + "none applied: no preset was set");
        return false;
    }
    // Corrected through the reference, so the caller's later steps use the same value: -2, NaN or
    // infinity all become 0, an instant change.
    if (!std::isfinite(seconds) || seconds < 0)
        seconds = 0;
    m_Active = m_Target;
    Log(std::string(kLogPrefix) + "\"" + m_Active->key + "\" applied over " + ToText(seconds) + " s");
    return true;
}

void ViewPresetController::Apply(float seconds)
{
    if (!Activate(seconds))
        return;
    ApplyCamera(seconds);
    ApplyEffects();
    ApplyHudRect();
}

OrvanEngine::Enumerator ViewPresetController::CreateTransition(float seconds)
{
    if (!Activate(seconds))
        co_return;
    ApplyEffects();
    // Effects and HUD change before the first wait, so they are in place while the camera is still
    // easing.
    ApplyHudRect();
    // Nothing of the controller is read after the move: the caller may drop it meanwhile.
    co_yield ApplyCamera(seconds);
}

OrvanEngine::Ref<OrvanEngine::Coroutine> ViewPresetController::ApplyCamera(float seconds)
{
    // Zero leaves both the current and the default field of view alone, so whatever an earlier
    // preset set stays.
    if (!m_Target || m_Target->fieldOfView == 0)
        return nullptr;
    const OrvanEngine::Ref<OrvanEngine::GameObject> camera = CameraObject();
    const OrvanEngine::Ref<CameraFovAnimator> fov = camera ? camera->GetComponent<CameraFovAnimator>() : OrvanEngine::Ref<CameraFovAnimator>();
    if (!fov)
    {
        Log(std::string(kLogPrefix) + "no scene camera to frame \"" + m_Target->key + "\"");
        return nullptr;
    }
    // The follow controller widens around the default: it holds the preset's once eased there.
    fov->set_DefaultFov(m_Target->fieldOfView);
    // Checked again because this step can be called without Activate. An infinite time would pass
    // the first test alone; it is set at once instead.
    if (seconds > 0 && std::isfinite(seconds))
        return fov->AnimateTo(m_Target->fieldOfView, seconds, 0);
    fov->SetFov(m_Target->fieldOfView);
    return nullptr;
}

void ViewPresetController::ApplyEffects()
{
    if (m_Target)
        m_EffectsMode = m_Target->effectsMode;
}

void ViewPresetController::ApplyHudRect()
{
    if (m_Target)
        m_HudRect = m_Target->hudRect;
}

void RegisterViewPresetClasses(OrvanEngine::ScriptImageBuilder& img)
{
    img.Class<ViewPreset>("Game", "ViewPreset", OrvanEngine::kScriptClassSerializable)
        .Field("key", &ViewPreset::key)
        .Field("fieldOfView", &ViewPreset::fieldOfView)
        .Field("effectsMode", &ViewPreset::effectsMode)
        .Field("hudX", &ViewPreset::hudX)
        .Field("hudY", &ViewPreset::hudY)
        .Field("hudWidth", &ViewPreset::hudWidth)
        .Field("hudHeight", &ViewPreset::hudHeight);
    // The table registers data only; FindPreset reaches it as a component on the camera's object.
    img.Class<ViewPresetTable>("Game", "ViewPresetTable").Base<OrvanEngine::MonoBehaviour>().Field("presets", &ViewPresetTable::presets);
}
} // namespace Game::Hud
