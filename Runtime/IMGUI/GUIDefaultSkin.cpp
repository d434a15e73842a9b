/*
 * Builds the default GUI skin on first request: a registered source supplies a text, which is
 * parsed, and each style described there is copied into one of the skin's standard slots. Sources
 * must be set before the first successful call, since the finished skin is kept and returned from
 * then on.
 */
#include "Runtime/IMGUI/GUIDefaultSkin.h"

#include <string>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/IMGUI/GUISkinDescription.h"
#include "Runtime/IMGUI/GUIStyleRecord.h"
#include "ScriptApi/GUIStyle.h"

namespace
{
GUISkinImageSource s_GUISkinImageSource = nullptr;

void GUISkinApply(const GUISkinDescription& d, const GUISkinStyleEntry& e, OrvanEngine::GUIStyle& style)
{
    GUIStyleRecord* r = static_cast<GUIStyleRecord*>(style.m_Ptr);
    if (!r)
        return;
    *r = e.record;
    r->Touch();
    // A negative face index leaves the background that came with the copied record; without an
    // image source the others get 0.
    for (int i = 0; i < kStyleStateCount; ++i)
        if (e.faces[i] >= 0)
            r->states[i].background = s_GUISkinImageSource ? s_GUISkinImageSource(d.faces[static_cast<size_t>(e.faces[i])]) : 0;
}

GUISkinSource s_GUISkinSource = nullptr;
} // namespace

void SetDefaultGUISkinSource(GUISkinSource source, GUISkinImageSource images)
{
    s_GUISkinSource = source;
    s_GUISkinImageSource = images;
}

OrvanEngine::Ref<OrvanEngine::ScriptObject> GetDefaultGUISkin()
{
    static auto* skin = new OrvanEngine::Ref<OrvanEngine::GUISkin>();
    if (*skin)
        return *skin;
    std::string text, error;
    // Failures leave the kept Ref empty, so a later call tries again and may log again.
    if (!s_GUISkinSource || !s_GUISkinSource(text))
    {
        ErrorString("Couldn't load the default GUI skin!");
        return nullptr;
    }
    GUISkinDescription description;
    if (!ParseGUISkinDescription(text, description, error))
    {
        std::string message = "The default GUI skin is refused: ";
        message.append(kGUISkinResourceName).append(": ").append(error);
        ErrorString(message.c_str());
        return nullptr;
    }
    *skin = OrvanEngine::New<OrvanEngine::GUISkin>();
    for (const GUISkinStyleEntry& e : description.styles)
        GUISkinApply(description, e, *(*skin)->m_Standard[e.standard]);
    return *skin;
}
