#pragma once
// A scene object that builds, at start, what the rendering script API offers in
// one frame: a cube whose mesh is filled channel by channel and drawn by a mesh
// renderer with a coloured unlit material, a 2 x 2 texture written with SetPixels
// and Apply shown nearest-sampled on an overlay canvas, and a label placed at the
// cube's centre as the main camera projects it. It logs the projected point and
// the label's pens so that a check outside the engine can find them.
#include <string>
#include <vector>

#include "ScriptApi/Color.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/Vector2.h"
#include "ScriptApi/Vector3.h"

namespace Game
{
class ScriptApiSample : public OrvanEngine::MonoBehaviour
{
public:
    OrvanEngine::Vector3 cubeCentre{0.0f, 0.0f, 4.0f};
    float cubeHalfSize = 1.0f;
    OrvanEngine::Color cubeColor{0.2f, 0.8f, 0.4f, 1.0f};
    OrvanEngine::Vector2 imageCorner{40.0f, 40.0f};   // bottom left, pixels
    float imageSize = 64.0f;
    int32_t fontSize = 24;

    void Start();

    static constexpr const char* kLabel = "Cube";
    // "ScriptApiSample: cube at <x> <y>, line top <y>, pens <x0> <x1> ..." (pixels from the bottom left)
    static std::string ReportText(OrvanEngine::Vector3 screenPoint, float lineTop, const std::vector<float>& pens);
};
} // namespace Game
