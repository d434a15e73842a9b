/*
 * Writes texts and a cached sprite into whichever of its parts are wired, and offers a static
 * helper that shows or hides the object behind a component.
 */
#include "Game/Hud/Hud/LabelledIconView.h"

#include "Game/Bootstrap/UiServiceRegistry.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/System.h"

namespace Game::Hud
{
void LabelledIconView::SetFirstText(const std::string& text)
{
    if (FirstText)
        FirstText->set_text(OrvanEngine::String::New(text));
}

void LabelledIconView::SetSecondText(const std::string& text)
{
    if (SecondText)
        SecondText->set_text(OrvanEngine::String::New(text));
}

void LabelledIconView::SetIcon(const std::string& sheet, const std::string& sprite)
{
    if (!Icon)
        return;
    Ui::ISpriteCache* cache = Ui::ServiceRegistry::get_SpriteCache();
    // The result is assigned even when it is empty, so a reused cell does not keep its previous
    // icon.
    Icon->set_sprite(cache ? cache->GetLoadedSprite(sheet, sprite) : OrvanEngine::Ref<OrvanEngine::Sprite>());
}

// Switches the whole game object, so other components on it and its children go with it.
void LabelledIconView::SetObjectActive(const OrvanEngine::Ref<OrvanEngine::Component>& component, bool active)
{
    if (component && component->get_gameObject())
        component->get_gameObject()->SetActive(active);
}

void RegisterLabelledIconViewClass(OrvanEngine::ScriptImageBuilder& img)
{
    img.Class<LabelledIconView>("Game", "LabelledIconView")
        .Base<OrvanEngine::MonoBehaviour>()
        .Field("FirstText", &LabelledIconView::FirstText)
        .Field("SecondText", &LabelledIconView::SecondText)
        .Field("Icon", &LabelledIconView::Icon)
        .Field("Extra", &LabelledIconView::Extra);
}
} // namespace Game::Hud
