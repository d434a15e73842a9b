/*
 * Fills label widgets with texts, sprites and a marker state, and registers the widget classes
 * with the script image. The setters skip slots that hold nothing, so a prefab may leave some out.
 * Each text goes through one helper, and a sprite reference is unpacked into sheet and name before
 * the sprite cache is asked. ComponentPairCache looks its two texts up in Awake, so its getters
 * give null until then unless a part was set by hand.
 */
#include "Game/Screens/Widgets/LabelCells.h"

#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Sprite.h"

namespace Game
{
namespace
{
void SetLabelText(const OrvanEngine::Ref<OrvanEngine::UI::Text>& label, const std::string& text)
{
    if (label)
        label->set_text(OrvanEngine::String::New(text));
}
} // namespace

void LabelIconCell::SetText(const std::string& text) { SetLabelText(label, text); }

void LabelIconCell::SetIcon(const SpriteRef* sprite)
{
    // No reference clears the image instead of leaving it, so a cell filled a second time does not
    // keep its former sprite.
    if (!sprite)
    {
        if (icon)
            icon->set_sprite(nullptr);
        return;
    }
    SetIcon(sprite->Sheet(), sprite->Sprite());
}

void LabelIconCell::SetIcon(const std::string& sheet, const std::string& name)
{
    if (!icon)
        return;
    Ui::ISpriteCache* cache = Ui::ServiceRegistry::get_SpriteCache();
    // Without a registered cache the image is cleared as well, not left as it was.
    icon->set_sprite(cache ? cache->GetLoadedSprite(sheet, name) : nullptr);
}

void LabelPairView::Set(const std::string& first, const std::string& second, bool markerEnabled)
{
    if (marker)
        marker->set_enabled(markerEnabled);
    SetLabelText(firstLabel, first);
    SetLabelText(secondLabel, second);
}

void ComponentPairCache::Awake()
{
    // Awake overwrites both parts, so a part set before it runs is lost; one set afterwards stays.
    m_FirstPart = first ? first->GetComponent<OrvanEngine::UI::Text>() : nullptr;
    m_SecondPart = second ? second->GetComponent<OrvanEngine::UI::Text>() : nullptr;
}

void LogHooks::LogA() { Log(std::string(kPrefixA) + get_gameObject()->get_name()->ToUTF8()); }
void LogHooks::LogB() { Log(std::string(kPrefixB) + get_gameObject()->get_name()->ToUTF8()); }

// Awake and the two log hooks are the methods registered by name here; the setters are not, so
// they are reached from C++.
void RegisterLabelCellClasses(OrvanEngine::ScriptImageBuilder& img)
{
    using OrvanEngine::MonoBehaviour;
    img.Class<LabelIconCell>("Game", "LabelIconCell").Base<MonoBehaviour>().Field("label", &LabelIconCell::label).Field("icon", &LabelIconCell::icon);
    img.Class<LabelPairView>("Game", "LabelPairView")
        .Base<MonoBehaviour>()
        .Field("marker", &LabelPairView::marker)
        .Field("firstLabel", &LabelPairView::firstLabel)
        .Field("secondLabel", &LabelPairView::secondLabel);
    img.Class<ComponentPairCache>("Game", "ComponentPairCache")
        .Base<MonoBehaviour>()
        .Field("first", &ComponentPairCache::first)
        .Field("second", &ComponentPairCache::second)
        .Method("Awake", &ComponentPairCache::Awake);
    img.Class<LogHooks>("Game", "LogHooks").Base<MonoBehaviour>().Method("LogA", &LogHooks::LogA).Method("LogB", &LogHooks::LogB);
}
} // namespace Game
