/*
 * Keeps a label's text in step with the language: enabling subscribes to the language event and
 * writes the key's text if a language is known, and each later event writes it again until
 * disabling unsubscribes.
 */
#include "Game/Screens/Widgets/LocalizedLabel.h"

#include "Game/CoreServices/CoreEvents.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/Utilities/Localization/LocalizedText.h"
#include "Game/Utilities/Localization/TextLocalizer.h"

namespace Game
{
void LocalizedLabel::Apply()
{
    if (!Label || Key.IsNullReference() || Key->ToUTF8().empty())
        return;
    Label->set_text(OrvanEngine::String::New(LocalizedText::Get(Key->ToUTF8())));
}

void LocalizedLabel::OnEnable()
{
    // Subscribed before the language is checked, so a label enabled too early still gets its text
    // from the event.
    if (ICoreEvents* events = Core::ServiceRegistry::get_Events())
        events->add_LanguageChanged(CoreEvent7Handler::Bind<&LocalizedLabel::OnLanguageChanged>(OrvanEngine::RefTo(this)));
    // Before any table is loaded the label keeps its text until the language event.
    const TextLocalizer* localizer = Core::ServiceRegistry::get_Localizer();
    if (localizer && localizer->get_Language() != OrvanEngine::SystemLanguage::Unknown)
        Apply();
}

void LocalizedLabel::OnDisable()
{
    // Names the same method and object as OnEnable, so that handler is the one removed; otherwise
    // handlers would pile up with each enabling.
    if (ICoreEvents* events = Core::ServiceRegistry::get_Events())
        events->remove_LanguageChanged(CoreEvent7Handler::Bind<&LocalizedLabel::OnLanguageChanged>(OrvanEngine::RefTo(this)));
}
} // namespace Game
