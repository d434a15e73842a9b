#include "Runtime/IMGUI/GUIDefaultSkin.h"

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/IMGUI/GUISkinDescription.h"
#include "Runtime/IMGUI/GUIStyleRecord.h"
#include "ScriptApi/GUIStyle.h"

namespace
{
struct GUISkinRGBA
{
    uint8_t r, g, b, a;
};

struct GUISkinFace
{
    GUISkinRGBA face, border;
    bool present = false;
};

// A flat face with a one-pixel border, 8 x 8, point-filtered, kept for the process.
InstanceID GUISkinTexture(const GUISkinFace& f)
{
    if (!f.present)
        return 0;
    static std::map<uint64_t, InstanceID>* made = new std::map<uint64_t, InstanceID>();
    const uint64_t key = (uint64_t(f.face.r) << 56) | (uint64_t(f.face.g) << 48) | (uint64_t(f.face.b) << 40) | (uint64_t(f.face.a) << 32) |
                         (uint64_t(f.border.r) << 24) | (uint64_t(f.border.g) << 16) | (uint64_t(f.border.b) << 8) | uint64_t(f.border.a);
    if (auto it = made->find(key); it != made->end() && ResolveInstanceID(it->second))
        return it->second;
    Texture2D* t = CreateObjectFromCode<Texture2D>();
    t->SetHideFlags(61);
    const int n = 8;
    t->InitTexture(n, n, kTexFormatRGBA32, 0);
    t->GetSettings().m_FilterMode = kTexFilterNearest;
    t->GetSettings().m_WrapMode = kTexWrapClamp;
    ImageView level;
    if (t->GetImageReference(&level, 0, 0))
    {
        uint8_t* p = static_cast<uint8_t*>(level.GetPixels());
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x)
            {
                const bool edge = x == 0 || y == 0 || x == n - 1 || y == n - 1;
                const GUISkinRGBA& c = edge ? f.border : f.face;
                std::memcpy(p + (y * n + x) * 4, &c, 4);
            }
    }
    t->ApplySettings();
    t->Apply(false, false);
    (*made)[key] = t->GetInstanceID();
    // Kept for the process, and reachable: the table above holds only their ids.
    static std::vector<Texture2D*>* kept = new std::vector<Texture2D*>();
    kept->push_back(t);
    return t->GetInstanceID();
}

void GUISkinApply(const GUISkinDescription& d, const GUISkinStyleEntry& e, OrvanEngine::GUIStyle& style)
{
    GUIStyleRecord* r = static_cast<GUIStyleRecord*>(style.m_Ptr);
    if (!r)
        return;
    *r = e.record;
    for (int i = 0; i < kStyleStateCount; ++i)
        if (e.faces[i] >= 0)
        {
            const GUISkinFaceDescription& f = d.faces[static_cast<size_t>(e.faces[i])];
            GUISkinFace face;
            face.face = GUISkinRGBA{f.face[0], f.face[1], f.face[2], f.face[3]};
            face.border = GUISkinRGBA{f.border[0], f.border[1], f.border[2], f.border[3]};
            face.present = true;
            r->states[i].background = GUISkinTexture(face);
        }
}

GUISkinSource s_GUISkinSource = nullptr;
} // namespace

void SetDefaultGUISkinSource(GUISkinSource source) { s_GUISkinSource = source; }

OrvanEngine::Ref<OrvanEngine::ScriptObject> GetDefaultGUISkin()
{
    static auto* skin = new OrvanEngine::Ref<OrvanEngine::GUISkin>();
    if (*skin)
        return *skin;
    std::string text, error;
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
