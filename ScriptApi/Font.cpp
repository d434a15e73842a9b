#include "ScriptApi/Font.h"

namespace OrvanEngine
{
namespace
{
Font::TextureRebuilt& TextureRebuiltChain()
{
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
    const FontTextureRebuildCallback own = font->m_FontTextureRebuildCallback;
    if (own)
        own.Invoke();
}

void RegisterFontClasses(ScriptImageBuilder& img)
{
    img.Class<Font>("OrvanEngine", "Font").Base<Object>().StaticMethod("InvokeTextureRebuilt_Internal", &Font::InvokeTextureRebuilt_Internal);
}
} // namespace OrvanEngine
