#pragma once
// The screens' sprites, grouped in sheets: one resource asset per sheet lists its
// sprites, and screens ask for a sprite by sheet and sprite name; a sheet not held is
// loaded at the first ask for one of its sprites. Loading is not counted: one unload
// undoes any number of loads.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Config/PresentationSeams.h"
#include "Game/Config/SpriteRef.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/Sprite.h"

namespace Game
{
// One sheet: the ordered list of its sprites.
class SpriteSheetAsset : public OrvanEngine::ScriptableObject
{
public:
    OrvanEngine::Ref<OrvanEngine::List<OrvanEngine::Ref<OrvanEngine::Sprite>>> Sprites;
};

// Where sheets come from: the resources, or a test's stand-in.
class ISpriteSheetSource
{
public:
    virtual ~ISpriteSheetSource() = default;
    virtual OrvanEngine::Ref<SpriteSheetAsset> Load(const std::string& path) = 0;
    virtual void Unload(const OrvanEngine::Ref<OrvanEngine::Object>& asset) = 0;
};

class ResourceSheetSource final : public ISpriteSheetSource
{
public:
    OrvanEngine::Ref<SpriteSheetAsset> Load(const std::string& path) override;
    void Unload(const OrvanEngine::Ref<OrvanEngine::Object>& asset) override;
};

class SpriteCache final : public Ui::ISpriteCache
{
public:
    static constexpr const char* LoadingSheetName = "Loading";
    static constexpr const char* IconSheetName = SpriteRef::kMainSheet;
    static constexpr const char* SecondaryIconSheetName = SpriteRef::kSecondSheet;
    static constexpr const char* WorldSheetName = "World";
    static constexpr const char* SheetPathPrefix = "Sheets/";
    static constexpr const char* DefaultSpriteName = "panel";

    // Loads the four built-in sheets, then sets the default sprite.
    explicit SpriteCache(std::shared_ptr<ISpriteSheetSource> source = std::make_shared<ResourceSheetSource>());

    // A missing sheet asset logs its name and keeps an empty table, so lookups answer none.
    void LoadSheet(const std::string& name) override;
    bool IsSheetLoaded(const std::string& name) override { return m_Sheets.count(name) != 0; }
    // The sheet and each distinct texture of its sprites unloaded once.
    void UnloadSheet(const std::string& name, bool flag = false) override;
    // The sheet loaded first when it is not held (a sheet without an asset answers none).
    OrvanEngine::Ref<OrvanEngine::Sprite> GetLoadedSprite(const std::string& sheet, const std::string& sprite) override;
    OrvanEngine::Ref<OrvanEngine::Sprite> GetLoadedSpriteByRef(const SpriteRef* ref);
    const SpriteRef& get_DefaultSprite() const { return m_DefaultSprite; }
    void set_DefaultSprite(SpriteRef value) { m_DefaultSprite = std::move(value); }
    // The sheet's sprite names (empty for a sheet not held).
    size_t SpriteCount(const std::string& sheet) const;

private:
    std::unordered_map<std::string, OrvanEngine::Ref<SpriteSheetAsset>> m_Sheets;
    std::unordered_map<std::string, std::unordered_map<std::string, OrvanEngine::Ref<OrvanEngine::Sprite>>> m_Tables;
    SpriteRef m_DefaultSprite;
    std::shared_ptr<ISpriteSheetSource> m_Source;
};

// The game's sprite lookup, read from whichever cache the screens registry holds
// now (a restart replaces it): a sheet not loaded yet is loaded on the first ask;
// none without a cache.
class RegistrySpriteLookup final : public ILoadedSprites
{
public:
    OrvanEngine::Ref<OrvanEngine::Object> GetLoadedSpriteByRef(const SpriteRef& sprite) override;
};
} // namespace Game
