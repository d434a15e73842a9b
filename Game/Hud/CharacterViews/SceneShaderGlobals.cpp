/*
 * Pushes one component's scene values to the engine's global shader properties, or to a test sink
 * when one is set. Publish turns the range into ramp terms through RangeTerms, then sends each
 * value through SetFloat or SetVector, which choose between sink and engine at each call. The sink
 * and the property id cache are shared by all instances, while the warning flag and the publish
 * count belong to one.
 */
#include "Game/Hud/CharacterViews/SceneShaderGlobals.h"

#include <cmath>
#include <cstdio>
#include <unordered_map>

#include "Game/Base/GameLog.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Shader.h"

namespace Game
{
namespace shader_globals_detail
{
SceneShaderGlobals::Sink& TestSink()
{
    static SceneShaderGlobals::Sink sink;
    return sink;
}

// A name's property id, asked once: the ask makes a script string, a heap allocation a frame.
int32_t IdOf(const char* name)
{
    // The key is the pointer, not the text, so a name must keep its address and its content for
    // the run, as the class's constexpr names do.
    static std::unordered_map<const char*, int32_t> ids;
    const auto it = ids.find(name);
    if (it != ids.end())
        return it->second;
    return ids.emplace(name, OrvanEngine::Shader::PropertyToID(name)).first->second;
}

void SetFloat(const char* name, float v)
{
    // Each half of the sink is tested by itself: a sink with only setFloat still lets vectors
    // reach the engine, and an empty sink gives everything back to it.
    if (TestSink().setFloat)
        TestSink().setFloat(name, v);
    else
        OrvanEngine::Shader::SetGlobalFloat(IdOf(name), v);
}

void SetVector(const char* name, OrvanEngine::Vector4 v)
{
    if (TestSink().setVector)
        TestSink().setVector(name, v);
    else
        OrvanEngine::Shader::SetGlobalColor(IdOf(name), OrvanEngine::Color(v.x, v.y, v.z, v.w));
}

OrvanEngine::Vector4 Of(const OrvanEngine::Color& c) { return OrvanEngine::Vector4(c.r, c.g, c.b, c.a); }
} // namespace shader_globals_detail

void SceneShaderGlobals::SetSinkForTests(Sink sink) { shader_globals_detail::TestSink() = std::move(sink); }

SceneShaderRange SceneShaderGlobals::RangeTerms(bool enabled, float start, float end)
{
    const float span = end - start;
    // Meeting ends would divide by zero and hand every shader an infinity.
    if (!enabled || !std::isfinite(start) || !std::isfinite(end) || !std::isfinite(span) || span == 0.0f)
        return {kDisabledRange, kDisabledRange, false};
    // With start 10 and end 30 the span is 20, the scale -0.05 and the offset 1.5, so distance 10
    // gives 1 and distance 30 gives 0.
    const float scale = -1.0f / span, offset = end / span;
    // A span can differ from zero and still be so small that dividing by it overflows.
    if (!std::isfinite(scale) || !std::isfinite(offset))
        return {kDisabledRange, kDisabledRange, false};
    return {scale, offset, true};
}

void SceneShaderGlobals::Publish()
{
    using namespace shader_globals_detail;
    const SceneShaderRange range = RangeTerms(rangeEnabled, rangeStart, rangeEnd);
    // A range that is switched off neither warns nor rearms the warning; only a usable ramp rearms
    // it.
    if (rangeEnabled && !range.ramp)
    {
        if (!m_Warned)
        {
            char text[160];
            std::snprintf(text, sizeof text, "Shader globals: the range %g..%g of %s makes no fade; published as switched off",
                          static_cast<double>(rangeStart), static_cast<double>(rangeEnd), get_gameObject()->get_name()->ToUTF8().c_str());
            LogWarning(text);
            m_Warned = true;
        }
    }
    else if (range.ramp)
        m_Warned = false;
    SetFloat(kRangeScaleName, range.scale);
    SetFloat(kRangeOffsetName, range.offset);
    SetVector(kPrimaryName, Of(primaryColour));
    SetVector(kFocusName, OrvanEngine::Vector4(focusPoint.x, focusPoint.y, focusPoint.z, 0.0f));
    SetVector(kSecondaryName, Of(secondaryColour));
    SetFloat(kValueAName, valueA);
    SetFloat(kValueBName, valueB);
    SetVector(kTertiaryName, Of(tertiaryColour));
    SetFloat(kValueCName, valueC);
    if (m_Published++ == 0)
    {
        char text[200];
        std::snprintf(text, sizeof text, "Shader globals: first published, range %g..%g as scale %.6g offset %.6g, focus (%.4f, %.4f, %.4f)",
                      static_cast<double>(rangeStart), static_cast<double>(rangeEnd), static_cast<double>(range.scale), static_cast<double>(range.offset),
                      static_cast<double>(focusPoint.x), static_cast<double>(focusPoint.y), static_cast<double>(focusPoint.z));
        Log(text);
    }
}
} // namespace Game
