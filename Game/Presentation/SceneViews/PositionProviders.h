#pragma once
// Components that answer a world position when asked. The camera view point is a random
// point of what the scene camera sees at a depth beyond its near plane: the view's width
// spreads it along world x, its height along world z (the camera looks down on the floor).
// Its draws come from a stream of its own, so asking leaves the game's random sequence alone.
#include <cstdint>

#include "ScriptApi/Camera.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/Random.h"
#include "ScriptApi/Vector3.h"

namespace OrvanEngine
{
class ScriptImageBuilder;
}

namespace Game
{
class PositionProvider : public OrvanEngine::MonoBehaviour
{
public:
    virtual OrvanEngine::Vector3 GetPosition() = 0;
};

class CameraViewPointProvider final : public PositionProvider
{
public:
    static constexpr uint32_t kSeed = 42;

    // Beyond the camera's near clip plane.
    float depth = 0;

    // The scene camera's view at a distance: its centre on the camera's axis, and the
    // extents between the viewport's corners (0, 0) and (1, 1) there, in world x and y.
    struct ViewRect
    {
        OrvanEngine::Vector3 centre{};
        float width = 0;
        float height = 0;
    };
    static ViewRect MeasureView(const OrvanEngine::Camera& camera, float distance);

    // Without a scene camera (or with a depth that is no number) the provider's own place.
    OrvanEngine::Vector3 GetPosition() override;
    // The last answer's view, for the logs.
    const ViewRect& get_LastView() const { return m_LastView; }

    // A point of a view from a stream of draws of its own (seeded on its first pick).
    struct Draws
    {
        OrvanEngine::Random::State state{};
        bool seeded = false;
        OrvanEngine::Vector3 Pick(const ViewRect& view);
    };

private:
    Draws m_Draws;
    ViewRect m_LastView{};
};

void RegisterPositionProviderClasses(OrvanEngine::ScriptImageBuilder& img);
} // namespace Game
