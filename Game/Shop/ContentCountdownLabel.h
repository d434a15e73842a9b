#pragma once
// How long a catalogue entry still runs: the time left to its end (days, hours and
// minutes) and the entry's name. Its panel and the time label show only while time
// remains; the time text is written either way.
#include <cstdint>
#include <string>

#include "Game/Gameplay/Operations/ModeRunOps.h"
#include "ScriptApi/MonoBehaviour.h"
#include "UILibrary/Graphics/Text.h"

namespace Game
{
class ContentCountdownLabel : public OrvanEngine::MonoBehaviour
{
public:
    OrvanEngine::Ref<OrvanEngine::Component> Panel;
    OrvanEngine::Ref<OrvanEngine::UI::Text> TimeLabel;
    OrvanEngine::Ref<OrvanEngine::UI::Text> NameLabel;

    // The definition's time left at `now` (Unix seconds) and, when the catalogue lists an
    // entry of its name key, that entry's name; an unknown key keeps the name label's text.
    void Show(const ContentInfo& content, int64_t now);
    // Show at the event page's clock.
    void Show(const ContentInfo& content);
};
} // namespace Game
