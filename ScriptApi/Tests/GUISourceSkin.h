#pragma once
// The default skin for GUI tests and benchmarks, which run without the built-in
// resources: the description the data builder would keep, read from the source tree,
// and each face's image made from its colours as the builder makes it.
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/IMGUI/GUIDefaultSkin.h"
#include "Runtime/IMGUI/GUISkinDescription.h"

inline bool ReadSourceGUISkin(std::string& text)
{
    std::ifstream in(ORVAN_SOURCE_DIR "/Assets/GUI/GameSkin.guiskin.json", std::ios::binary);
    if (!in)
        return false;
    std::stringstream bytes;
    bytes << in.rdbuf();
    text = bytes.str();
    return true;
}

// Kept for the process (the default skin is), one texture per image name.
inline int32_t MakeSourceGUISkinImage(const GUISkinFaceDescription& face)
{
    static auto* made = new std::map<std::string, int32_t>();
    if (auto it = made->find(face.image); it != made->end() && ResolveInstanceID(it->second))
        return it->second;
    Texture2D* t = CreateObjectFromCode<Texture2D>();
    t->SetHideFlags(61);
    t->InitTexture(kGUISkinImageSize, kGUISkinImageSize, kTexFormatRGBA32, 0);
    t->GetSettings().m_FilterMode = kTexFilterNearest;
    t->GetSettings().m_WrapMode = kTexWrapClamp;
    ImageView level;
    if (t->GetImageReference(&level, 0, 0))
        FillGUISkinImage(face, static_cast<uint8_t*>(level.GetPixels()), static_cast<size_t>(level.GetRowBytes()));
    t->ApplySettings();
    t->Apply(false, false);
    (*made)[face.image] = t->GetInstanceID();
    // Reachable as well: the table above holds only ids.
    static auto* kept = new std::vector<Texture2D*>();
    kept->push_back(t);
    return t->GetInstanceID();
}

inline void UseSourceGUISkin() { SetDefaultGUISkinSource(&ReadSourceGUISkin, &MakeSourceGUISkinImage); }
