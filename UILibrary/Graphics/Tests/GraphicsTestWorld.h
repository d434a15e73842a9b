#pragma once
// The headless world of the drawing side's tests: the script API's world with the
// engine's real canvas, text, mesh and material bindings, and a fixed-step frame.
#include <string>
#include <vector>

#include "ScriptApi/Canvas.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/RectTransform.h"
#include "ScriptApi/Tests/ScriptLogCapture.h"
#include "ScriptApi/Tests/ScriptWorld.h"

namespace OrvanEngine::UI::test
{
using scripttest::ScriptLogCapture;

// The screen the tests' device reports; reset for each test.
struct TestScreen
{
    int32_t width = 1136;
    int32_t height = 640;
    float dpi = 0.0f;
    int32_t pointerDisplay = 0;   // the display every pointer is reported on
    static TestScreen& Get();
};

struct GraphicsWorld : scripttest::ScriptWorld
{
    void SetUp() override;
    void TearDown() override;

    // A root object with a rect transform, destroyed at the end of the test.
    Ref<GameObject> Root(const char* name);
    // A child with a rect transform.
    static Ref<GameObject> Child(const char* name, const Ref<GameObject>& parent);
    // A root screen-space overlay canvas.
    Ref<Canvas> OverlayCanvas(const char* name);
    // Size and place the rectangle: (x, y) from the parent's centre, its local rectangle (0, 0, w, h).
    static void Place(const Ref<GameObject>& go, float x, float y, float w, float h);

    std::vector<Ref<GameObject>> made;
};

// The test image's classes (test components of the graphics tests).
void RegisterGraphicsTestClasses();

// The messages of the records that contain `part`.
std::vector<std::string> MessagesWith(const ScriptLogCapture& log, const std::string& part);
} // namespace OrvanEngine::UI::test
