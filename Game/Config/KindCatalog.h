#pragma once
// The catalogue of content kinds: each kind's category (1 to 5) and its
// presentation, read from the kind table (columns: kind, category, name,
// description, icon, second icon, third icon, scale; icons are sprite names on
// the main sheet).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "Game/Base/Json.h"
#include "Game/Config/ConfigEnums.h"
#include "Game/Config/SpriteRef.h"
#include "Game/Generic/KeyedRegistry.h"

namespace Game
{
struct KindInfo
{
    std::string Name;
    std::string Description;
    OptionalSprite Icon;
    OptionalSprite SecondIcon;
    OptionalSprite ThirdIcon;
    OptionalSprite Extra;   // set elsewhere
    float Scale = 1.0f;
    bool get_HasExtra() const { return Extra.has_value(); }
    static void Describe(JsonFields<KindInfo>& f) { f("Name", &KindInfo::Name)("Description", &KindInfo::Description)("Scale", &KindInfo::Scale); }
};

struct KindEntry
{
    KindCategory Category = KindCategory::None;
    KindInfo Info;
    int32_t Count = 1;
    static void Describe(JsonFields<KindEntry>& f) { f("Category", &KindEntry::Category)("Info", &KindEntry::Info)("Count", &KindEntry::Count); }
};

class KindCatalog : public KeyedRegistry<ContentKind, KindEntry>
{
public:
    static constexpr const char* kTablePath = "Config/Kinds";
    // Reads the kind table; an unknown kind or category, or a malformed cell,
    // raises and the catalogue is not made.
    KindCatalog() : KindCatalog(kTablePath) {}
    explicit KindCatalog(std::string_view path);
    // An empty catalogue (filled by the overrides).
    struct Empty
    {
    };
    explicit KindCatalog(Empty) {}
    // The rows of a table already read, added to the catalogue; a failing row
    // raises and leaves the catalogue as it was.
    void Fill(const class TextTable& table);
    static OptionalSprite MakeSpriteRef(const std::string& text);
};
} // namespace Game
