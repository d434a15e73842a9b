#pragma once
// The view presets the mode and the tutorials turn the fight's view to: a preset names a
// field of view for the scene camera, an effects mode and a HUD rectangle. The presets are
// data on the scene camera's prefab (`ViewPresetTable`); a key the table lacks is a preset
// that keeps the camera as it is. Applying eases the camera to the preset's field of view
// over the given time (a running ease stops first) and keeps it there while the follow
// controller widens and narrows around it; the next floor starts from the camera's own.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "Game/Gameplay/Mode/ModePorts.h"
#include "Game/Hud/CharacterViews/ViewPresetRules.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/Vector4.h"

namespace Game::Hud
{
class ViewPreset : public OrvanEngine::ScriptObject
{
public:
    OrvanEngine::Ref<OrvanEngine::String> key;
    // Degrees; 0 keeps the camera's field of view.
    float fieldOfView = 0;
    int32_t effectsMode = 0;
    // The screen share the HUD leaves to the scene.
    float hudX = 0, hudY = 0, hudWidth = 1, hudHeight = 1;
};

class ViewPresetTable : public OrvanEngine::MonoBehaviour
{
public:
    OrvanEngine::Ref<OrvanEngine::Array<OrvanEngine::Ref<ViewPreset>>> presets;
    // The first preset of the key; none without one.
    OrvanEngine::Ref<ViewPreset> Find(const std::string& key) const;
};

// What a key resolves to: the table's values at the time it was first asked for.
struct ViewPresetValues
{
    std::string key;
    float fieldOfView = 0;
    int32_t effectsMode = 0;
    OrvanEngine::Vector4 hudRect{0, 0, 1, 1};
};

class ViewPresetController final : public IModeViewPresets
{
public:
    static constexpr const char* kLogPrefix = "View presets: ";
    static constexpr float kMinFov = kViewPresetMinFov, kMaxFov = kViewPresetMaxFov;
    using CameraSource = std::function<OrvanEngine::Ref<OrvanEngine::GameObject>()>;
    // The camera's object (its preset table and zoom): by default the scene view manager's scene camera.
    explicit ViewPresetController(CameraSource camera = {});

    std::shared_ptr<void> GetActive() override { return m_Active; }
    void SetTarget(std::shared_ptr<void> preset) override { m_Target = std::static_pointer_cast<ViewPresetValues>(preset); }
    void Apply(float seconds) override;
    std::shared_ptr<void> FindPreset(const std::string& key) override;

    // The target's effects mode and HUD rectangle now, then its camera move as the routine's one
    // element for the caller to wait on; it ends on its next step.
    OrvanEngine::Enumerator CreateTransition(float seconds) override;
    // The target becomes the active preset with nothing applied yet: its parts follow one by one.
    void MakeCurrent(std::shared_ptr<void> preset)
    {
        SetTarget(std::move(preset));
        m_Active = m_Target;
    }

    // The three steps of Apply, each on the target preset; the camera's answers its move (none at once or without one).
    OrvanEngine::Ref<OrvanEngine::Coroutine> ApplyCamera(float seconds);
    void ApplyEffects();
    void ApplyHudRect();
    int32_t get_EffectsMode() const { return m_EffectsMode; }
    OrvanEngine::Vector4 get_HudRect() const { return m_HudRect; }
    std::string ActiveKey() const { return m_Active ? m_Active->key : std::string(); }
    static bool IsUsableFov(float degrees) { return IsUsableViewPresetFov(degrees); }

private:
    // The target made active with its log line; false (said once) without one.
    bool Activate(float& seconds);
    OrvanEngine::Ref<OrvanEngine::GameObject> CameraObject() const;
    CameraSource m_Camera;
    std::map<std::string, std::shared_ptr<ViewPresetValues>> m_Presets;
    std::shared_ptr<ViewPresetValues> m_Active, m_Target;
    int32_t m_EffectsMode = 0;
    OrvanEngine::Vector4 m_HudRect{0, 0, 1, 1};
};

void RegisterViewPresetClasses(OrvanEngine::ScriptImageBuilder& img);
} // namespace Game::Hud
