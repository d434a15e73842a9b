/*
 * Writes a tint onto particle systems and a sorting layer and order onto renderers, skipping null
 * references. The tint is written at Start or through the apply calls. The sorting pair is set at
 * Awake and compared again in each LateUpdate, where a difference on the component's own renderer
 * leads back to a full Apply.
 */
#include "Game/Presentation/Effects/RendererHelpers.h"

#include <string>

#include "Game/Base/Errors.h"
#include "ScriptApi/GameObject.h"

namespace Game
{
namespace
{
// The engine names the layer with no name "Default".
std::string LayerNameOf(const OrvanEngine::Ref<OrvanEngine::String>& name)
{
    std::string text = name == nullptr ? std::string() : name->ToUTF8();
    return text.empty() ? std::string("Default") : text;
}
} // namespace

OrvanEngine::Color ParticleColorTint::ReadColor()
{
    // A null first element leaves the stored colour as it was, even when later systems exist.
    if (systems != nullptr && systems->Length() > 0 && (*systems)[0] != nullptr)
        color = (*systems)[0]->get_startColor();
    return color;
}

void ParticleColorTint::ApplyColor() { SetAll(color); }

void ParticleColorTint::ApplyColorValue(const OrvanEngine::Ref<OrvanEngine::ScriptObject>& value)
{
    auto* boxed = dynamic_cast<OrvanEngine::BoxedValue*>(value.Get());
    // The class is checked as well as the size, so another boxed type with enough bytes still
    // throws.
    if (boxed == nullptr || boxed->GetScriptClass() != OrvanEngine::ScriptTypeOf<OrvanEngine::Color>()->GetClass() ||
        boxed->Size() < sizeof(OrvanEngine::Color))
        ThrowInvalidCast("Specified cast is not valid.");
    SetAll(*static_cast<const OrvanEngine::Color*>(boxed->Data()));
}

void ParticleColorTint::SetAll(const OrvanEngine::Color& c)
{
    if (systems == nullptr)
        return;
    for (const OrvanEngine::Ref<OrvanEngine::ParticleSystem>& system : *systems)
        if (system != nullptr)
            system->set_startColor(c);
}

void SortingOrderSetter::Init()
{
    m_Renderer = GetComponent<OrvanEngine::Renderer>();
    Apply();
}

void SortingOrderSetter::Apply()
{
    const OrvanEngine::Ref<OrvanEngine::Renderer> own = GetComponent<OrvanEngine::Renderer>();
    if (own == nullptr)
        return;
    const OrvanEngine::Ref<OrvanEngine::String> layer = OrvanEngine::String::New(LayerNameOf(layerName));
    own->set_sortingLayerName(layer);
    own->set_sortingOrder(order);
    if (!includeChildren)
        return;
    for (const OrvanEngine::Ref<OrvanEngine::Renderer>& r : GetComponentsInChildren<OrvanEngine::Renderer>(false))
        if (r != nullptr)
        {
            r->set_sortingLayerName(layer);
            r->set_sortingOrder(order);
        }
}

void SortingOrderSetter::Refresh()
{
    if (m_Renderer == nullptr)
        return;
    // Both names pass through LayerNameOf, so a null or empty layerName equals the engine's
    // "Default"; comparing raw strings would reapply every frame. Children are not compared.
    if (LayerNameOf(m_Renderer->get_sortingLayerName()) != LayerNameOf(layerName) || m_Renderer->get_sortingOrder() != order)
        Apply();
}
} // namespace Game
