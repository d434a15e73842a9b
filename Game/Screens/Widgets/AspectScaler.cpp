/*
 * Scaling starts from the aspect that MenuAspect reads, which AspectBlend turns into a weight from
 * 0 to 1. GetScale mixes two scales by that weight, taken from the object's own fields or from the
 * shared constants, and Apply writes the result to the transform. The position shift takes its
 * weight from the shared aspects in either case. Apply builds on the scale and position already
 * there, so a second call on the same object would compound both.
 */
#include "Game/Screens/Widgets/AspectScaler.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Menus/MenuManager.h"
#include "ScriptApi/Camera.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/RectTransform.h"

namespace Game
{
float AspectScaler::MenuAspect()
{
    const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager();
    const OrvanEngine::Ref<OrvanEngine::Camera> camera = manager ? manager->get_UiCamera() : nullptr;
    return camera ? camera->get_aspect() : std::numeric_limits<float>::quiet_NaN();
}

float AspectScaler::AspectBlend(float aspect, float wide, float tall)
{
    // Without a proper range there is no usable divisor for the last line, so the blend becomes a
    // plain step at the wide value.
    if (!(wide > tall) || !std::isfinite(wide) || !std::isfinite(tall))
        return std::isfinite(aspect) && aspect >= wide ? 1.0f : 0.0f;
    // Written as a negation so that an aspect that is not a number also ends here with 0, which
    // means the tall scale and the full shift.
    if (!(aspect > tall))
        return 0.0f;
    if (aspect >= wide)
        return 1.0f;
    // An aspect of about 0.5245, halfway between 0.4865 and 0.5625, gives 0.5, and the shared
    // scales 1 and 0.85 then mix to 0.925.
    return 1.0f - (wide - aspect) / (wide - tall);
}

float AspectScaler::AspectBlend(float wide, float tall) { return AspectBlend(MenuAspect(), wide, tall); }

float AspectScaler::GetScale() const { return useOwnValues ? Lerp(wideAspect, wideScale, tallAspect, tallScale) : DefaultScale(); }

void AspectScaler::Apply()
{
    const float scale = GetScale();
    const OrvanEngine::Ref<OrvanEngine::Transform> t = get_transform();
    t->set_localScale(t->get_localScale() * scale);
    const OrvanEngine::Ref<OrvanEngine::RectTransform> rect = get_gameObject()->GetComponent<OrvanEngine::RectTransform>();
    const float shift = 1.0f - GlobalBlend();
    if (rect)
        rect->set_anchoredPosition(rect->get_anchoredPosition() + offset * shift);
    char line[160];
    std::snprintf(line, sizeof line, "Aspect scaler: %s scaled by %.3f, shifted by %.3f of its offset, at aspect %.4f", get_gameObject()->get_name()->ToUTF8().c_str(),
                  static_cast<double>(scale), static_cast<double>(rect ? shift : 0.0f), static_cast<double>(MenuAspect()));
    Log(line);
}

void RegisterAspectScalerClass(OrvanEngine::ScriptImageBuilder& img)
{
    img.Class<AspectScaler>("Game", "AspectScaler")
        .Base<OrvanEngine::MonoBehaviour>()
        .Field("useOwnValues", &AspectScaler::useOwnValues)
        .Field("wideAspect", &AspectScaler::wideAspect)
        .Field("wideScale", &AspectScaler::wideScale)
        .Field("tallAspect", &AspectScaler::tallAspect)
        .Field("tallScale", &AspectScaler::tallScale)
        .Field("offset", &AspectScaler::offset)
        .Method("Start", &AspectScaler::Start);
}
} // namespace Game
