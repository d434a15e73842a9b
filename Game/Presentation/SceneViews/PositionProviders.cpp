/*
 * Picks a random point in what the scene camera sees. GetPosition reaches the camera through the
 * current SceneViewManager, measures the view with MeasureView and hands it to Pick on its own
 * Draws. A missing camera, a depth that is not finite or a view without a finite size leads to a
 * warning and the object's own position instead.
 */
#include "Game/Presentation/SceneViews/PositionProviders.h"

#include <cmath>

#include "Game/Base/GameLog.h"
#include "Game/Presentation/SceneViews/SceneCamera.h"
#include "Game/Presentation/SceneViews/SceneViewManager.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Transform.h"

namespace Game
{
CameraViewPointProvider::ViewRect CameraViewPointProvider::MeasureView(const OrvanEngine::Camera& camera, float distance)
{
    const OrvanEngine::Ref<OrvanEngine::Transform> eye = camera.get_transform();
    ViewRect view;
    view.centre = eye->get_position() + eye->get_forward() * distance;
    const OrvanEngine::Vector3 a = camera.ViewportToWorldPoint(OrvanEngine::Vector3(0, 0, distance));
    const OrvanEngine::Vector3 b = camera.ViewportToWorldPoint(OrvanEngine::Vector3(1, 1, distance));
    view.width = b.x - a.x;
    view.height = b.y - a.y;
    return view;
}

OrvanEngine::Vector3 CameraViewPointProvider::GetPosition()
{
    SceneViewManager* views = SceneViewManager::Current();
    const OrvanEngine::Ref<SceneCamera> scene = views ? views->get_SceneCamera() : OrvanEngine::Ref<SceneCamera>();
    const OrvanEngine::Ref<OrvanEngine::Camera> camera = scene ? scene->get_Camera() : OrvanEngine::Ref<OrvanEngine::Camera>();
    if (!camera || !std::isfinite(depth))
    {
        LogWarning("Scene views: " + OrvanEngine::ToUTF8(get_gameObject()->get_name()) + " has no scene camera to pick a point of; its own place is given");
        return get_transform()->get_position();
    }
    // Depth counts from the near plane: a near plane at 0.5 and a depth of 2 measure the view at
    // 2.5. The view is stored before it is checked, so get_LastView may hold one that was turned
    // down.
    m_LastView = MeasureView(*camera, camera->get_nearClipPlane() + depth);
    if (!std::isfinite(m_LastView.width) || !std::isfinite(m_LastView.height) || !std::isfinite(m_LastView.centre.x))
    {
        LogWarning("Scene views: the scene camera's view has no size for " + OrvanEngine::ToUTF8(get_gameObject()->get_name()) + "; its own place is given");
        return get_transform()->get_position();
    }
    return m_Draws.Pick(m_LastView);
}

OrvanEngine::Vector3 CameraViewPointProvider::Draws::Pick(const ViewRect& view)
{
    // The provider's own draws, first x, then z; the game's state is put back after them.
    const OrvanEngine::Random::State game = OrvanEngine::Random::get_state();
    // Each provider seeds from the same kSeed and later resumes its saved state, so two providers
    // run through the same sequence.
    if (!seeded)
    {
        OrvanEngine::Random::InitState(static_cast<int32_t>(kSeed));
        seeded = true;
    }
    else
        OrvanEngine::Random::set_state(state);
    const float rx = OrvanEngine::Random::Range(-view.width / 2, view.width / 2);
    const float rz = OrvanEngine::Random::Range(-view.height / 2, view.height / 2);
    // Its own state must be saved before the game's is put back, or the next pick would resume
    // from the game's stream.
    state = OrvanEngine::Random::get_state();
    OrvanEngine::Random::set_state(game);
    // A width of 8 gives x offsets from -4 to 4; y stays at the centre's height.
    return view.centre + OrvanEngine::Vector3(rx, 0, rz);
}

void RegisterPositionProviderClasses(OrvanEngine::ScriptImageBuilder& img)
{
    img.Class<PositionProvider>("Game", "PositionProvider").Base<OrvanEngine::MonoBehaviour>();
    img.Class<CameraViewPointProvider>("Game", "CameraViewPointProvider").Base<PositionProvider>().Field("depth", &CameraViewPointProvider::depth);
}
} // namespace Game
