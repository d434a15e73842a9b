/*
 * Keeps the class-wide chain of texture-rebuilt handlers, raises it when the engine reports a
 * rebuild, and forwards the font queries to the engine through internal calls bound by signature
 * string.
 */
#include "ScriptApi/Font.h"

#include "Platform/ScriptRuntime/InternalCall.h"

namespace OrvanEngine
{
namespace
{
Font::TextureRebuilt& TextureRebuiltChain()
{
    // Built on first use, so a handler added during another file's static initialization still
    // finds a constructed chain.
    static Font::TextureRebuilt chain;
    return chain;
}
} // namespace

void Font::add_textureRebuilt(const TextureRebuilt& callback) { TextureRebuiltChain() += callback; }
void Font::remove_textureRebuilt(const TextureRebuilt& callback) { TextureRebuiltChain() -= callback; }

void Font::InvokeTextureRebuilt_Internal(Ref<Font> font)
{
    // A copy: a handler may add or remove handlers while the chain runs.
    const TextureRebuilt chain = TextureRebuiltChain();
    if (chain)
        chain.Invoke(font);
    // Read only after the chain has run, so a callback that a chain handler just set is the one
    // called. The local copy keeps it alive if it replaces itself on the font.
    const FontTextureRebuildCallback own = font->m_FontTextureRebuildCallback;
    if (own)
        own.Invoke();
}

Ref<Object> Font::get_material() const
{
    static InternalCall<Ref<ScriptObject>(const ScriptObject*)> ic{"OrvanEngine.Font::get_material()"};
    return detail::WrapperAs<Object>(ic(this));
}

bool Font::HasCharacter(char16_t c) const
{
    static InternalCall<bool(const ScriptObject*, char16_t)> ic{"OrvanEngine.Font::HasCharacter(System.Char)"};
    return ic(this, c);
}

bool Font::get_dynamic() const
{
    static InternalCall<bool(const ScriptObject*)> ic{"OrvanEngine.Font::get_dynamic()"};
    return ic(this);
}

int32_t Font::get_fontSize() const
{
    static InternalCall<int32_t(const ScriptObject*)> ic{"OrvanEngine.Font::get_fontSize()"};
    return ic(this);
}

void RegisterFontClasses(ScriptImageBuilder& img)
{
    img.Class<Font>("OrvanEngine", "Font").Base<Object>().StaticMethod("InvokeTextureRebuilt_Internal", &Font::InvokeTextureRebuilt_Internal);
}
} // namespace OrvanEngine
