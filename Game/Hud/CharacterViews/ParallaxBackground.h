#pragma once
// The floor's backdrop: layers that drift against the scene camera by their own factors
// and take a tint from the camera's clear colour. The camera's move notifier reports
// each step of the rig; the backdrop is its one listener. Layers further down the
// backdrop are brightened more, on shared tinted copies of their materials.
#include <cstdint>
#include <map>
#include <vector>

#include "Game/Base/Delegate.h"
#include "ScriptApi/Camera.h"
#include "ScriptApi/Color.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/ObjectArray.h"
#include "ScriptApi/Renderer.h"
#include "ScriptApi/Shader.h"
#include "ScriptApi/Transform.h"
#include "ScriptApi/Vector3.h"

namespace Game::Hud
{
using CameraMovedHandler = Delegate<void(OrvanEngine::Vector3)>;

// One tinted copy per source material, kept for the run; a copy handed back in is its
// own copy. Keyed by instance id: a freed material's address may come back as another's.
class MaterialCopyCache
{
public:
    static constexpr const char* kSuffix = " (tinted)";
    OrvanEngine::Ref<OrvanEngine::Material> GetCopy(const OrvanEngine::Ref<OrvanEngine::Material>& source);
    // Forgets the copy of a source material; a copy handed in is no key, so nothing goes.
    void Release(const OrvanEngine::Ref<OrvanEngine::Material>& source);
    size_t get_Count() const { return m_Copies.size(); }
    // The menu side's shared cache, made on first use.
    static MaterialCopyCache& Shared();

private:
    std::map<int32_t, OrvanEngine::Ref<OrvanEngine::Material>> m_Copies;
};

// On the scene camera: after the rig has moved in a frame, tells its listener how far.
class CameraMoveNotifier : public OrvanEngine::MonoBehaviour
{
public:
    void Awake();
    void OnEnable();
    void LateUpdate();
    // The report itself; an owner that moves the rig in its own late update calls it after.
    void Report();

    CameraMovedHandler moved;
    // Driven by the owner instead of its own late update.
    bool ownUpdate = true;

    OrvanEngine::Ref<OrvanEngine::Camera> get_Camera() const { return m_Camera; }
    void set_Camera(const OrvanEngine::Ref<OrvanEngine::Camera>& camera) { m_Camera = camera; }
    OrvanEngine::Vector3 get_LastPosition() const { return m_LastPosition; }

private:
    void Cache();
    OrvanEngine::Ref<OrvanEngine::Transform> m_Transform;
    OrvanEngine::Vector3 m_LastPosition{};
    OrvanEngine::Ref<OrvanEngine::Camera> m_Camera;
};

// A child of the backdrop that moves by its factors of the camera's movement.
class ParallaxLayer : public OrvanEngine::MonoBehaviour
{
public:
    float factorX = 0;
    float factorY = 0;
    // Turns the movement back by the yaw of the layer's grandparent, for a backdrop
    // mounted on a turning rig.
    bool yawCompensation = false;

    void Initialize();
    void Move(OrvanEngine::Vector3 delta);
    // Brightens by the layer's place among its siblings.
    void SetTint(OrvanEngine::Color colour, MaterialCopyCache& copies);
    static OrvanEngine::Color TintFor(OrvanEngine::Color colour, int32_t siblingIndex);
    const OrvanEngine::ObjectArray<OrvanEngine::Renderer>& get_Renderers() const { return m_Renderers; }

private:
    OrvanEngine::Ref<OrvanEngine::Transform> m_Transform;
    OrvanEngine::ObjectArray<OrvanEngine::Renderer> m_Renderers;
};

class ParallaxBackground : public OrvanEngine::MonoBehaviour
{
public:
    void Start();
    void OnDestroy();
    // Listens to the notifier (the main camera's when none is given) and collects the
    // layers, switching them on, or switches every layer child off and collects none.
    void Bind(const OrvanEngine::Ref<CameraMoveNotifier>& notifier, bool activate);
    void SetTint(OrvanEngine::Color colour);
    void OnCameraMoved(OrvanEngine::Vector3 delta);
    const std::vector<OrvanEngine::Ref<ParallaxLayer>>& get_Layers() const { return m_Layers; }
    const OrvanEngine::Ref<CameraMoveNotifier>& get_Notifier() const { return m_Notifier; }

private:
    void CollectLayers(bool activate);
    OrvanEngine::Ref<CameraMoveNotifier> m_Notifier;
    std::vector<OrvanEngine::Ref<ParallaxLayer>> m_Layers;
};

void RegisterParallaxClasses(OrvanEngine::ScriptImageBuilder& img);
} // namespace Game::Hud
