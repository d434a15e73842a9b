/*
 * Turns one competition feed item into the texts and icons of a display line. Format finds the
 * author among the competition's participants, derives the subject and medal from them, and lets
 * the item's type choose the localized keys, the icon and the reading of its parameter. Ids are
 * resolved to display names through the inventory or the character prototypes, with the raw id as
 * the fallback.
 */
#include "Game/AppServices/Content/CompetitionFeedText.h"

#include <algorithm>
#include <cstdint>
#include <charconv>

#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Gameplay/Characters/CharacterPrototype.h"
#include "Game/Gameplay/Characters/CharacterPrototypeRegistry.h"
#include "Game/Gameplay/Items/Inventory.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Utilities/Localization/LocalizedText.h"

namespace Game::App
{
namespace
{
// Places count from 1: place 1 reads kKeys[0], so 0 must not be passed.
std::string FeedText(int32_t place, const TextContext& context) { return LocalizedText::Get(CompetitionFeedText::kKeys[place - 1], context); }
std::string FeedText(int32_t place) { return LocalizedText::Get(CompetitionFeedText::kKeys[place - 1]); }

// The inventory holds each item's name as shown; an id it lacks is shown as it came.
std::string FeedItemName(const std::string& id)
{
    Inventory* inventory = ::Game::ServiceRegistry::get_Inventory();
    const ItemRef item = inventory && inventory->Contains(id) ? inventory->FindItem(id) : nullptr;
    return item ? item->Name : id;
}
} // namespace

// The whole text must be a number of at least 1, otherwise the count is 1: "3" gives 3, while
// "3x", "-2", an empty text and a number too large for 32 bits give 1.
int32_t CompetitionFeedText::CountOf(const std::string& parameter)
{
    int32_t n = 1;
    const char* end = parameter.data() + parameter.size();
    const auto [ptr, ec] = std::from_chars(parameter.data(), end, n);
    if (ec != std::errc() || ptr != end)
        return 1;
    return std::max(n, 1);
}

CompetitionFeedLine CompetitionFeedText::Format(const ContentFeedItem& item, ModeContentEntry& entry)
{
    CompetitionFeedLine line;
    // Comes first so that the medal below is judged by the player's present score.
    entry.UpdatePlayerParticipant();
    const CompetitionParticipant* author = nullptr;
    // The player's own items use the local standing instead of the server's copy in Participants.
    // Authors are matched by name alone, and among equal names the first participant is taken.
    if (entry.PlayerParticipant && entry.Owner && ToText(entry.Owner->get_Name()) == item.Author)
        author = &*entry.PlayerParticipant;
    else
        for (const CompetitionParticipant& p : entry.Participants)
            if (p.Name == item.Author)
            {
                author = &p;
                break;
            }
    const std::string subject = author ? author->Label : LocalizedText::Get(kFallbackKey);
    if (author)
    {
        const int32_t medal = entry.GetMedal(author->Score);
        // Medals 0 to 2 have an icon; any other result leaves the line without one.
        if (medal >= 0 && medal <= 2)
            line.MedalIcon = kMedalIcons[medal];
    }
    if (item.Type < 0 || item.Type > ContentFeedItem::kLastType)
    {
        LogError(kUnknownTypeError + std::to_string(item.Type));
        // An unknown type returns a line that holds at most the medal icon.
        return line;
    }
    TextContext context;
    context.Set("subject", subject);
    switch (item.Type)
    {
    case 0:
        // Each case replaces the whole line, so the medal icon found above has to be passed in
        // again or it would be lost.
        line = {FeedText(1), {}, FeedText(2), line.MedalIcon, kIcons[0]};
        break;
    case 1:
        line = {FeedText(6, context), subject, FeedText(7), line.MedalIcon, kIcons[1]};
        break;
    case 2:
    {
        const int32_t n = CountOf(item.Parameter);
        context.Set("count", std::to_string(n));
        line = {FeedText(8, context), subject, FeedText(9, context), line.MedalIcon, kIcons[1]};
        break;
    }
    case 3:
    // Both types share text and icon; the parameter is a character's id, shown as it came when no
    // prototype has it.
    case 4:
    {
        const CharacterPrototypeRegistry* prototypes = ::Game::ServiceRegistry::get_CharacterPrototypes();
        const std::string name = prototypes && prototypes->Has(item.Parameter) ? prototypes->Get(item.Parameter)->DisplayName : item.Parameter;
        context.Set("name", name);
        line = {FeedText(3, context), subject, name, line.MedalIcon, kIcons[2]};
        break;
    }
    case 5:
        line = {FeedText(4), {}, FeedText(5), line.MedalIcon, kIcons[0]};
        break;
    case 6:
    case 7:
    {
        const std::string name = FeedItemName(item.Parameter);
        context.Set("item", name);
        // Type 6 takes icon 3 and type 7 icon 4, while the text is the same for both.
        line = {FeedText(10, context), subject, name, line.MedalIcon, kIcons[item.Type == 6 ? 3 : 4]};
        break;
    }
    case 8:
        line = {FeedText(12, context), subject, FeedText(13), line.MedalIcon, kIcons[5]};
        break;
    case 9:
    {
        Inventory* inventory = ::Game::ServiceRegistry::get_Inventory();
        const ItemRef found = inventory && inventory->Contains(item.Parameter) ? inventory->FindItem(item.Parameter) : nullptr;
        const std::string name = found ? found->Name : item.Parameter;
        // The item's DefinitionId picks the icon: 2 gives icon 7, 3 gives icon 8 and the rest icon
        // 6, which is also what an item missing from the inventory gets.
        const int32_t rarity = found ? found->DefinitionId : 1;
        context.Set("item", name);
        line = {FeedText(11, context), subject, name, line.MedalIcon, kIcons[rarity == 2 ? 7 : rarity == 3 ? 8 : 6]};
        break;
    }
    case 10:
    {
        // The author's place names the floor reached; no author, no floor. Widened: the place comes from the server or the save unbounded.
        const std::string level = author ? std::to_string(static_cast<int64_t>(std::max(author->Position, 0)) + 1) : std::string("?");
        // Positions count from 0 and are shown from 1: 4 reads "5", and a negative one reads "1".
        context.Set("level", level);
        line = {FeedText(14, context), subject, level, line.MedalIcon, kIcons[9]};
        break;
    }
    }
    return line;
}
} // namespace Game::App
