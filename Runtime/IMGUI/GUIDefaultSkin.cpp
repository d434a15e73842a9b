#include "Runtime/IMGUI/GUIDefaultSkin.h"

#include <cstring>
#include <map>
#include <vector>

#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Graphics/TextureFormat.h"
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

struct GUISkinStyleDescription
{
    const char* name;
    GUISkinFace states[8];
    GUISkinRGBA text;
    NativeRectOffset padding, margin, border;
    float fixedWidth = 0, fixedHeight = 0;
    int32_t alignment = 0;
    bool wordWrap = false;
    int32_t clipping = 0;
    Vector2f contentOffset{0, 0};
    bool stretchWidth = true;
};

constexpr GUISkinFace GUISkinFaceOf(uint8_t fr, uint8_t fg, uint8_t fb, uint8_t br, uint8_t bg, uint8_t bb)
{
    return GUISkinFace{{fr, fg, fb, 255}, {br, bg, bb, 255}, true};
}
constexpr GUISkinFace kGUISkinNoFace{};
constexpr GUISkinRGBA kGUISkinLightText{235, 235, 235, 255};

std::vector<GUISkinStyleDescription> GUISkinDescriptions()
{
    std::vector<GUISkinStyleDescription> d;
    const NativeRectOffset one{1, 1, 1, 1}, zero{0, 0, 0, 0}, four{4, 4, 4, 4};
    // normal, hover, active, focused, on normal, on hover, on active, on focused
    d.push_back({"box", {GUISkinFaceOf(38, 38, 38, 90, 90, 90)}, kGUISkinLightText, four, four, one, 0, 0, 1});
    d.push_back({"label", {}, kGUISkinLightText, {2, 2, 2, 2}, four, zero, 0, 0, 0});
    const GUISkinFace field = GUISkinFaceOf(20, 20, 20, 110, 110, 110), fieldHover = GUISkinFaceOf(20, 20, 20, 150, 150, 150), fieldFocus = GUISkinFaceOf(20, 20, 20, 220, 180, 60);
    d.push_back({"textfield", {field, fieldHover, kGUISkinNoFace, fieldFocus}, {240, 240, 240, 255}, {4, 4, 3, 3}, four, one, 0, 0, 0, false, 1});
    d.push_back({"textarea", {field, fieldHover, kGUISkinNoFace, fieldFocus}, {240, 240, 240, 255}, {4, 4, 3, 3}, four, one, 0, 0, 0, true, 1});
    d.push_back({"button",
                 {GUISkinFaceOf(64, 64, 64, 24, 24, 24), GUISkinFaceOf(80, 80, 80, 24, 24, 24), GUISkinFaceOf(40, 40, 40, 24, 24, 24), GUISkinFaceOf(64, 64, 64, 200, 160, 40),
                  GUISkinFaceOf(48, 96, 160, 24, 24, 24), GUISkinFaceOf(56, 112, 184, 24, 24, 24), GUISkinFaceOf(40, 80, 136, 24, 24, 24), GUISkinFaceOf(48, 96, 160, 200, 160, 40)},
                 kGUISkinLightText, {6, 6, 3, 3}, four, one, 0, 0, 4});
    d.push_back({"toggle",
                 {GUISkinFaceOf(32, 32, 32, 120, 120, 120), GUISkinFaceOf(48, 48, 48, 120, 120, 120), GUISkinFaceOf(24, 24, 24, 120, 120, 120), kGUISkinNoFace,
                  GUISkinFaceOf(40, 160, 90, 120, 120, 120), GUISkinFaceOf(48, 184, 104, 120, 120, 120), GUISkinFaceOf(32, 136, 76, 120, 120, 120)},
                 kGUISkinLightText, {6, 6, 3, 3}, four, one, 0, 0, 3});
    d.push_back({"window", {GUISkinFaceOf(48, 48, 52, 16, 16, 16), kGUISkinNoFace, kGUISkinNoFace, kGUISkinNoFace, GUISkinFaceOf(56, 56, 64, 200, 160, 40)}, {240, 240, 240, 255},
                 {8, 8, 24, 8}, zero, one, 0, 0, 1, false, 0, Vector2f(0, -20)});
    d.push_back({"horizontalslider", {GUISkinFaceOf(28, 28, 28, 90, 90, 90)}, kGUISkinLightText, zero, four, one, 0, 12, 0});
    const GUISkinFace thumb = GUISkinFaceOf(170, 170, 170, 60, 60, 60), thumbHover = GUISkinFaceOf(200, 200, 200, 60, 60, 60), thumbActive = GUISkinFaceOf(230, 230, 230, 60, 60, 60);
    d.push_back({"horizontalsliderthumb", {thumb, thumbHover, thumbActive}, kGUISkinLightText, zero, zero, one, 12, 12, 0});
    d.push_back({"verticalslider", {GUISkinFaceOf(28, 28, 28, 90, 90, 90)}, kGUISkinLightText, zero, four, one, 12, 0, 0, false, 0, Vector2f(0, 0), false});
    d.push_back({"verticalsliderthumb", {thumb, thumbHover, thumbActive}, kGUISkinLightText, zero, zero, one, 12, 12, 0});
    const GUISkinFace bar = GUISkinFaceOf(28, 28, 28, 70, 70, 70), barThumb = GUISkinFaceOf(110, 110, 110, 60, 60, 60);
    d.push_back({"horizontalscrollbar", {bar}, kGUISkinLightText, zero, {0, 0, 1, 0}, one, 0, 12, 0});
    d.push_back({"horizontalscrollbarthumb", {barThumb}, kGUISkinLightText, {6, 6, 0, 0}, zero, one, 0, 12, 0});
    d.push_back({"horizontalscrollbarleftbutton", {}, kGUISkinLightText, zero, zero, zero, 0, 0, 0});
    d.push_back({"horizontalscrollbarrightbutton", {}, kGUISkinLightText, zero, zero, zero, 0, 0, 0});
    d.push_back({"verticalscrollbar", {bar}, kGUISkinLightText, zero, {1, 0, 0, 0}, one, 12, 0, 0, false, 0, Vector2f(0, 0), false});
    d.push_back({"verticalscrollbarthumb", {barThumb}, kGUISkinLightText, {0, 0, 6, 6}, zero, one, 12, 0, 0, false, 0, Vector2f(0, 0), false});
    d.push_back({"verticalscrollbarupbutton", {}, kGUISkinLightText, zero, zero, zero, 0, 0, 0});
    d.push_back({"verticalscrollbardownbutton", {}, kGUISkinLightText, zero, zero, zero, 0, 0, 0});
    d.push_back({"scrollview", {}, kGUISkinLightText, zero, zero, zero, 0, 0, 0});
    return d;
}

void GUISkinApply(const GUISkinStyleDescription& d, OrvanEngine::GUIStyle& style)
{
    GUIStyleRecord* r = static_cast<GUIStyleRecord*>(style.m_Ptr);
    if (!r)
        return;
    r->name = d.name;
    for (int i = 0; i < kStyleStateCount; ++i)
    {
        r->states[i].background = GUISkinTexture(d.states[i]);
        r->states[i].textColor = GUIColor{d.text.r / 255.0f, d.text.g / 255.0f, d.text.b / 255.0f, d.text.a / 255.0f};
    }
    r->offsets[kStylePadding] = d.padding;
    r->offsets[kStyleMargin] = d.margin;
    r->offsets[kStyleBorder] = d.border;
    r->fixedWidth = d.fixedWidth;
    r->fixedHeight = d.fixedHeight;
    r->alignment = d.alignment;
    r->wordWrap = d.wordWrap;
    r->clipping = d.clipping;
    r->contentOffset = d.contentOffset;
    r->stretchWidth = d.stretchWidth;
}
} // namespace

OrvanEngine::Ref<OrvanEngine::ScriptObject> GetDefaultGUISkin()
{
    static auto* skin = new OrvanEngine::Ref<OrvanEngine::GUISkin>();
    if (*skin)
        return *skin;
    *skin = OrvanEngine::New<OrvanEngine::GUISkin>();
    const std::vector<GUISkinStyleDescription> all = GUISkinDescriptions();
    for (size_t i = 0; i < all.size() && i < OrvanEngine::GUISkin::kStandardCount; ++i)
        GUISkinApply(all[i], *(*skin)->m_Standard[i]);
    return *skin;
}
