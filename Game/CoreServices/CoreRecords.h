#pragma once
// Small data classes of the core services: the player profile record the social
// and game services exchange, the meme content asset, the effect colour set and
// the tag names the object factories and the character spawner use.
#include <cstdint>
#include <string>
#include <vector>

#include "Game/Base/Text.h"
#include "ScriptApi/Color.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/Texture.h"

namespace Game::Core
{
class SocialProfile : public OrvanEngine::ScriptObject
{
public:
    static constexpr int32_t kShortNameLength = 32;
    std::string Id;
    OrvanEngine::Ref<OrvanEngine::Texture2D> Picture;
    std::string Name;
    bool Flag = false;
    int32_t Number = 0;
    OrvanEngine::Ref<OrvanEngine::ScriptObject> Details;
    // A social network's profile: its picture's address (empty: none of its own) and
    // whether it is a friend's rather than the player's own.
    std::string PictureUrl;
    bool IsFriend = false;
    // The game server's id of this user: empty until its record came.
    std::string RecordId;
    // The name's first 32 characters (UTF-16 units).
    std::string get_ShortName() const { return Utf16Left(Name, kShortNameLength); }
};

struct MemeConfiguration
{
    OrvanEngine::Ref<OrvanEngine::Texture2D> Image;
    std::string Caption;
};

// Made from the editor's "Config/MemeData" entry (asset name "MemeData"); no entries at first.
class MemeData : public OrvanEngine::ScriptableObject
{
public:
    std::vector<MemeConfiguration> Entries;
};

class EffectColourSet : public OrvanEngine::ScriptableObject
{
public:
    // The 0-255 forms divided by 255.
    OrvanEngine::Color Colour1{255 / 255.0f, 0 / 255.0f, 0 / 255.0f, 1};
    OrvanEngine::Color Colour2{21 / 255.0f, 216 / 255.0f, 255 / 255.0f, 1};
    OrvanEngine::Color Colour3{158 / 255.0f, 248 / 255.0f, 0 / 255.0f, 1};
    OrvanEngine::Color Colour4{0 / 255.0f, 255 / 255.0f, 255 / 255.0f, 1};
    OrvanEngine::Color Colour5{99 / 255.0f, 229 / 255.0f, 255 / 255.0f, 1};
    OrvanEngine::Color Colour6{157 / 255.0f, 0 / 255.0f, 255 / 255.0f, 1};
    OrvanEngine::Color Colour7{113 / 255.0f, 255 / 255.0f, 68 / 255.0f, 1};
};

struct GameTags
{
    // The tag recycled objects get back.
    static inline const std::string Default = "Untagged";
    static inline const std::string Hero = "Player";
    static inline const std::string Enemy = "Enemy";
    static inline const std::string Ally = "Ally";
    static inline const std::string Companion = "Companion";
    static inline const std::string Pickup = "Pickup";
};
} // namespace Game::Core
