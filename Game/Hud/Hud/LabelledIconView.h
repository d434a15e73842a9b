#pragma once
// A small view of two texts and an icon that HUD cells and their neighbours share.
// The icon comes from a loaded sheet of the sprite cache; a sheet not loaded (or no
// cache) leaves the icon without a sprite.
#include <string>

#include "ScriptApi/Component.h"
#include "ScriptApi/MonoBehaviour.h"
#include "UILibrary/Graphics/Image.h"
#include "UILibrary/Graphics/Text.h"


namespace Game::Hud
{
class LabelledIconView : public OrvanEngine::MonoBehaviour
{
public:
    OrvanEngine::Ref<OrvanEngine::UI::Text> FirstText;
    OrvanEngine::Ref<OrvanEngine::UI::Text> SecondText;
    OrvanEngine::Ref<OrvanEngine::UI::Image> Icon;
    OrvanEngine::Ref<OrvanEngine::Object> Extra;

    // A view whose text or icon is not wired leaves that part alone.
    void SetFirstText(const std::string& text);
    void SetSecondText(const std::string& text);
    void SetIcon(const std::string& sheet, const std::string& sprite);
    const OrvanEngine::Ref<OrvanEngine::Object>& get_Extra() const { return Extra; }

    // A missing component does nothing.
    static void SetObjectActive(const OrvanEngine::Ref<OrvanEngine::Component>& component, bool active);
};

void RegisterLabelledIconViewClass(OrvanEngine::ScriptImageBuilder& img);
} // namespace Game::Hud
