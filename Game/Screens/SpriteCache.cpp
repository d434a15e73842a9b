/*
 * Keeps two maps in step, one of sheet assets and one of sprites by name, and answers look-ups
 * from the second. LoadSheet adds a sheet's name to both and UnloadSheet takes it out of both, so
 * a name is held in the two together. Look-ups by reference end in GetLoadedSprite, which loads an
 * unheld sheet before searching its table. RegistrySpriteLookup keeps no cache of its own and goes
 * through the registry's.
 */
#include "Game/Screens/SpriteCache.h"

#include <unordered_set>

#include "Game/Base/GameLog.h"
#include "ScriptApi/Resources.h"
#include "ScriptApi/Texture.h"

namespace Game
{
OrvanEngine::Ref<SpriteSheetAsset> ResourceSheetSource::Load(const std::string& path) { return OrvanEngine::Resources::Load<SpriteSheetAsset>(path); }

void ResourceSheetSource::Unload(const OrvanEngine::Ref<OrvanEngine::Object>& asset) { OrvanEngine::Resources::UnloadAsset(asset); }

SpriteCache::SpriteCache(std::shared_ptr<ISpriteSheetSource> source) : m_Source(std::move(source))
{
    m_Tables.reserve(3);
    for (const char* name : {LoadingSheetName, IconSheetName, SecondaryIconSheetName, WorldSheetName})
        LoadSheet(name);
    // Only the two names are stored. The sprite itself is not looked up here, so its absence goes
    // unnoticed until someone asks for it.
    m_DefaultSprite = SpriteRef(IconSheetName, DefaultSpriteName);
}

void SpriteCache::LoadSheet(const std::string& name)
{
    if (m_Sheets.count(name))
        return;
    OrvanEngine::Ref<SpriteSheetAsset> asset = m_Source->Load(SheetPathPrefix + name);
    if (!asset)
        Log("Sprite cache: no sheet " + name);
    // A null asset is stored too. The name then counts as held, so a missing sheet is asked for
    // and logged once, not at every look-up, until UnloadSheet drops it.
    m_Sheets[name] = asset;
    std::unordered_map<std::string, OrvanEngine::Ref<OrvanEngine::Sprite>> table;
    table.reserve(name == IconSheetName ? 512 : name == SecondaryIconSheetName ? 128 : 1);
    // Empty slots are passed over, and of two sprites with the same name the later replaces the
    // earlier, so SpriteCount can be below the list's length.
    if (asset && asset->Sprites)
        for (int32_t i = 0; i < asset->Sprites->Count(); ++i)
            if (const OrvanEngine::Ref<OrvanEngine::Sprite>& sprite = (*asset->Sprites)[i])
                table[OrvanEngine::ToUTF8(sprite->get_name())] = sprite;
    m_Tables[name] = std::move(table);
}

void SpriteCache::UnloadSheet(const std::string& name, bool)
{
    auto it = m_Sheets.find(name);
    if (it == m_Sheets.end())
        return;
    const OrvanEngine::Ref<SpriteSheetAsset> asset = it->second;
    // Gathered before the asset is unloaded, since the textures are reached through its sprites.
    // Three sprites on two textures give three Unload calls: the asset, then each texture.
    std::vector<OrvanEngine::Ref<OrvanEngine::Texture2D>> textures;
    std::unordered_set<const void*> seen;
    if (asset && asset->Sprites)
        for (int32_t i = 0; i < asset->Sprites->Count(); ++i)
            if (const OrvanEngine::Ref<OrvanEngine::Sprite>& sprite = (*asset->Sprites)[i])
                if (OrvanEngine::Ref<OrvanEngine::Texture2D> texture = sprite->get_texture(); texture && seen.insert(texture.Get()).second)
                    textures.push_back(texture);
    if (asset)
        m_Source->Unload(asset);
    for (const OrvanEngine::Ref<OrvanEngine::Texture2D>& texture : textures)
        m_Source->Unload(texture);
    m_Sheets.erase(it);
    m_Tables.erase(name);
}

OrvanEngine::Ref<OrvanEngine::Sprite> SpriteCache::GetLoadedSprite(const std::string& sheet, const std::string& sprite)
{
    // Refused before the load below, so an empty name never asks the source for a sheet.
    if (sheet.empty() || sprite.empty())
        return nullptr;
    // A screen finds its sprites whatever was loaded before it: a sheet not held is loaded now.
    if (!m_Sheets.count(sheet))
        LoadSheet(sheet);
    auto table = m_Tables.find(sheet);
    if (table == m_Tables.end())
        return nullptr;
    auto found = table->second.find(sprite);
    return found == table->second.end() ? nullptr : found->second;
}

OrvanEngine::Ref<OrvanEngine::Sprite> SpriteCache::GetLoadedSpriteByRef(const SpriteRef* ref)
{
    return ref ? GetLoadedSprite(ref->Sheet(), ref->Sprite()) : nullptr;
}

OrvanEngine::Ref<OrvanEngine::Object> RegistrySpriteLookup::GetLoadedSpriteByRef(const SpriteRef& sprite)
{
    Ui::ISpriteCache* cache = Ui::ServiceRegistry::get_SpriteCache();
    if (!cache || sprite.Sheet().empty())
        return nullptr;
    // Loading here first means the look-up does not depend on the registered cache loading sheets
    // by itself.
    if (!cache->IsSheetLoaded(sprite.Sheet()))
        cache->LoadSheet(sprite.Sheet());
    return cache->GetLoadedSprite(sprite.Sheet(), sprite.Sprite());
}

size_t SpriteCache::SpriteCount(const std::string& sheet) const
{
    auto table = m_Tables.find(sheet);
    return table == m_Tables.end() ? 0 : table->second.size();
}
} // namespace Game
