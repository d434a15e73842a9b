/*
 * Exposes the blits to scripts: each entry turns script wrappers into native objects, checks the
 * arguments that must be present, and forwards to the Graphics functions. RegisterBlitBindings
 * ties the entries to their script-side names.
 */
#include "Runtime/Camera/BlitBindings.h"

#include <vector>

#include "Platform/ScriptRuntime/InternalCall.h"
#include "Platform/ScriptRuntime/ScriptArray.h"
#include "Runtime/Camera/Blit.h"
#include "Runtime/Graphics/Texture/RenderTexture.h"
#include "Runtime/Graphics/Texture/Texture.h"
#include "Runtime/Scripting/Bindings/BindingSupport.h"
#include "Runtime/Shaders/Material.h"
#include "ScriptApi/Vector2.h"

namespace
{
using OrvanEngine::ArrayBase;
using OrvanEngine::ScriptObject;

// A null reference and a wrapper whose object is gone both mean no object here:
// no source grabs the screen, no destination draws to the screen.
template <class T>
T* ObjectOrNull(const ScriptObject* wrapper)
{
    // The check comes first so that NativeOf is used only on a wrapper that still has its object.
    return binding::NativeOrNull(wrapper) ? &binding::NativeOf<T>(wrapper) : nullptr;
}

Material& MaterialOrRaise(const ScriptObject* material)
{
    // Unlike the textures, a material is required. The line after relies on the raise not
    // returning.
    if (!binding::NativeOrNull(material))
        OrvanEngine::RaiseArgumentException("material is null");
    return binding::NativeOf<Material>(material);
}

void Graphics_Blit(const ScriptObject* source, const ScriptObject* destination)
{
    Graphics::Blit(ObjectOrNull<Texture>(source), ObjectOrNull<RenderTexture>(destination));
}

void Graphics_BlitMaterial(const ScriptObject* source, const ScriptObject* destination, const ScriptObject* material, int32_t pass, bool setTarget)
{
    Material& m = MaterialOrRaise(material);
    // Face, scale and offset are not passed, so the defaults -1, (1, 1) and (0, 0) apply.
    Graphics::BlitMaterial(ObjectOrNull<Texture>(source), ObjectOrNull<RenderTexture>(destination), m, pass, setTarget);
}

void Graphics_BlitMultiTap(const ScriptObject* source, const ScriptObject* destination, const ScriptObject* material, const ArrayBase* offsets)
{
    // Resolved before the array is looked at, so with both missing the script is told about the
    // material.
    Material& m = MaterialOrRaise(material);
    if (!offsets)
        OrvanEngine::RaiseArgumentException("offsets is null");
    // The elements are read as pairs of floats; any other array would be read past its end.
    if (offsets->HasReferenceElements() || offsets->ElementSize() != sizeof(OrvanEngine::Vector2))
        OrvanEngine::RaiseInvalidCastException("The object is not a %s.", "Vector2[]");
    const auto* items = static_cast<const OrvanEngine::Vector2*>(offsets->Data());
    std::vector<Vector2f> taps;
    taps.reserve(static_cast<size_t>(offsets->Length()));
    // Copies each script vector into the engine's own type, keeping the order, because element i
    // becomes texture coordinate set i. An empty array gives an empty list.
    for (int32_t i = 0; i < offsets->Length(); ++i)
        taps.emplace_back(items[i].x, items[i].y);
    Graphics::BlitMultiTap(ObjectOrNull<Texture>(source), ObjectOrNull<RenderTexture>(destination), m, taps);
}
} // namespace

void RegisterBlitBindings()
{
    // The strings must match the script-side method names exactly, and the parameters of each
    // function must match those of its method.
    OrvanEngine::RegisterInternalCall("OrvanEngine.Graphics::Blit", &Graphics_Blit);
    OrvanEngine::RegisterInternalCall("OrvanEngine.Graphics::Internal_BlitMaterial", &Graphics_BlitMaterial);
    OrvanEngine::RegisterInternalCall("OrvanEngine.Graphics::Internal_BlitMultiTap", &Graphics_BlitMultiTap);
}
