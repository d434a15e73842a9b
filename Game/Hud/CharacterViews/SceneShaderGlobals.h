#pragma once
// The scene-wide values every shader reads, published as global shader properties each
// frame: a distance fade (as the scale and offset of a linear ramp from 1 at the range's
// start to 0 at its end), three colours, the focus point the scene camera keeps above
// the hero, and three numbers. A range whose ends meet (or are not numbers) cannot make
// a ramp: it is published as switched off, with one warning until it is mended.
#include <cstdint>
#include <functional>
#include <string>

#include "ScriptApi/Color.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/Vector3.h"
#include "ScriptApi/Vector4.h"

namespace Game
{
struct SceneShaderRange
{
    float scale = 0, offset = 0;
    // False when the range is switched off or cannot be a ramp.
    bool ramp = false;
};

class SceneShaderGlobals : public OrvanEngine::MonoBehaviour
{
public:
    // What a switched-off range publishes: the largest float, so every distance is inside.
    static constexpr float kDisabledRange = 3.4028235e38f;
    static constexpr const char* kRangeScaleName = "_SceneRangeScale";
    static constexpr const char* kRangeOffsetName = "_SceneRangeOffset";
    static constexpr const char* kPrimaryName = "_ScenePrimaryColor";
    static constexpr const char* kFocusName = "_SceneFocusPoint";
    static constexpr const char* kSecondaryName = "_SceneSecondaryColor";
    static constexpr const char* kValueAName = "_SceneValueA";
    static constexpr const char* kValueBName = "_SceneValueB";
    static constexpr const char* kTertiaryName = "_SceneTertiaryColor";
    static constexpr const char* kValueCName = "_SceneValueC";

    bool rangeEnabled = true;
    OrvanEngine::Color primaryColour{1, 1, 1, 1};
    OrvanEngine::Vector3 focusPoint{};
    OrvanEngine::Color secondaryColour{0, 0, 0, 1};
    float valueA = 0;
    float valueB = 0;
    float rangeStart = 0;
    float rangeEnd = 1;
    OrvanEngine::Color tertiaryColour{0, 0, 0, 1};
    float valueC = 0;

    void Awake() { rangeEnabled = true; }
    void Update() { Publish(); }
    // Every value once, in the shaders' order: range scale and offset, primary, focus,
    // secondary, A, B, tertiary, C.
    void Publish();
    static SceneShaderRange RangeTerms(bool enabled, float start, float end);

    void set_FocusPoint(OrvanEngine::Vector3 p) { focusPoint = p; }
    OrvanEngine::Vector3 get_FocusPoint() const { return focusPoint; }
    int32_t get_PublishCount() const { return m_Published; }

    // Where the values go (the engine's global properties unless a test listens).
    struct Sink
    {
        std::function<void(const char*, float)> setFloat;
        std::function<void(const char*, OrvanEngine::Vector4)> setVector;
    };
    static void SetSinkForTests(Sink sink);

private:
    bool m_Warned = false;
    int32_t m_Published = 0;
};
} // namespace Game
