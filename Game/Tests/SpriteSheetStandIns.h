#pragma once
// Sprite sheets for tests of the real sprite cache: a source that serves the sheets it is
// given and records what is loaded and unloaded, and sprites made with a name.
#include <map>
#include <string>
#include <vector>

#include "Game/Screens/SpriteCache.h"
#include "ScriptApi/Texture.h"
#include "ScriptApi/Tests/UIFacingBindings.h"

namespace Game
{
class RecordingSheets final : public ISpriteSheetSource
{
public:
    std::map<std::string, OrvanEngine::Ref<SpriteSheetAsset>> sheets;
    std::vector<std::string> loads;
    std::vector<OrvanEngine::Object*> unloads;
    OrvanEngine::Ref<SpriteSheetAsset> Load(const std::string& path) override
    {
        loads.push_back(path);
        auto it = sheets.find(path);
        return it == sheets.end() ? nullptr : it->second;
    }
    void Unload(const OrvanEngine::Ref<OrvanEngine::Object>& asset) override { unloads.push_back(asset.Get()); }
};

inline OrvanEngine::Ref<OrvanEngine::Sprite> NamedSprite(const std::string& name, const OrvanEngine::Ref<OrvanEngine::Texture2D>& texture)
{
    OrvanEngine::scripttest::TestSpriteDesc desc;
    desc.texture = texture;
    OrvanEngine::Ref<OrvanEngine::Sprite> sprite = OrvanEngine::scripttest::MakeTestSprite(desc);
    sprite->set_name(name);
    return sprite;
}

// A sheet of the sprites given, each on a texture of its own.
inline OrvanEngine::Ref<SpriteSheetAsset> SheetOf(const std::vector<OrvanEngine::Ref<OrvanEngine::Sprite>>& sprites)
{
    OrvanEngine::Ref<SpriteSheetAsset> sheet = OrvanEngine::ScriptableObject::CreateInstance<SpriteSheetAsset>();
    sheet->Sprites = OrvanEngine::New<OrvanEngine::List<OrvanEngine::Ref<OrvanEngine::Sprite>>>();
    for (const OrvanEngine::Ref<OrvanEngine::Sprite>& sprite : sprites)
        sheet->Sprites->Add(sprite);
    return sheet;
}
} // namespace Game
