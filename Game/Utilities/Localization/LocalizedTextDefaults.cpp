#include "Game/Utilities/Localization/LocalizedTextDefaults.h"

#include "Game/Utilities/Localization/LocalizedText.h"

namespace Game
{
namespace
{
// The keys as AddDefault gave them back, registered in catalogue order on first use.
struct DefaultKeys
{
#define GAME_LOCALIZED_TEXT_MEMBER(Field, Key, Text) std::string Field = LocalizedText::AddDefault(Key, Text);
    GAME_LOCALIZED_TEXT_DEFAULTS(GAME_LOCALIZED_TEXT_MEMBER)
#undef GAME_LOCALIZED_TEXT_MEMBER
};

const DefaultKeys& RegisteredKeys()
{
    // Never destroyed: texts may be looked up while the process exits.
    static const DefaultKeys* keys = new DefaultKeys();
    return *keys;
}
} // namespace

#define GAME_LOCALIZED_TEXT_GETTER(Field, Key, Text) \
    const std::string& LocalizedTextDefaults::Field() { return RegisteredKeys().Field; }
GAME_LOCALIZED_TEXT_DEFAULTS(GAME_LOCALIZED_TEXT_GETTER)
#undef GAME_LOCALIZED_TEXT_GETTER

int LocalizedTextDefaults::Count()
{
#define GAME_LOCALIZED_TEXT_ONE(Field, Key, Text) +1
    return 0 GAME_LOCALIZED_TEXT_DEFAULTS(GAME_LOCALIZED_TEXT_ONE);
#undef GAME_LOCALIZED_TEXT_ONE
}
} // namespace Game
