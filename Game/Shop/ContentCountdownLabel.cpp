/*
 * Writes one content's countdown into whichever labels are set; nothing here ticks, so the shown
 * time advances only when Show is called again.
 */
#include "Game/Shop/ContentCountdownLabel.h"

#include <algorithm>

#include "Game/Menus/MenuHelper.h"
#include "Game/Shop/EventCatalog.h"
#include "Game/Utilities/Localization/LocalizedText.h"
#include "ScriptApi/GameObject.h"

namespace Game
{
void ContentCountdownLabel::Show(const ContentInfo& content, int64_t now)
{
    // Taken once, so the visibility tests and the text agree; exactly 0 seconds left already hides
    // both.
    const int64_t remaining = content.get_RemainingSeconds(now);
    if (TimeLabel)
    {
        TimeLabel->get_gameObject()->SetActive(remaining > 0);
        TimeLabel->set_text(OrvanEngine::String::New(MenuHelper::FormatDuration(remaining, false)));
    }
    if (Panel)
        Panel->get_gameObject()->SetActive(remaining > 0);
    const std::vector<EventCatalogEntry>& entries = EventCatalog::Current().entries;
    // The first entry with an equal name wins, and that name is also the localization key looked
    // up below.
    const auto entry = std::find_if(entries.begin(), entries.end(), [&](const EventCatalogEntry& e) { return e.name == content.get_NameKey(); });
    if (entry != entries.end() && NameLabel)
        NameLabel->set_text(OrvanEngine::String::New(LocalizedText::Get(entry->name)));
}

void ContentCountdownLabel::Show(const ContentInfo& content) { Show(content, EventCatalog::Now()); }
} // namespace Game
