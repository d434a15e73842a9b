#pragma once
// A font asset. Text code learns that a font's glyph texture was rebuilt (its
// cached glyph positions are stale) through the class-wide textureRebuilt
// callable, and through the font's own rebuild callback.
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/Events/ScriptAction.h"
#include "ScriptApi/Object.h"

namespace OrvanEngine
{
class Font : public Object
{
public:
    using TextureRebuilt = ScriptAction<Ref<Font>>;
    using FontTextureRebuildCallback = ScriptAction<>;

    static void add_textureRebuilt(const TextureRebuilt& callback);
    static void remove_textureRebuilt(const TextureRebuilt& callback);
    FontTextureRebuildCallback get_textureRebuildCallback() const { return m_FontTextureRebuildCallback; }
    void set_textureRebuildCallback(const FontTextureRebuildCallback& callback) { m_FontTextureRebuildCallback = callback; }

    // Called by the engine by name once it rebuilt the font's texture: the class-wide
    // chain first, then the font's own callback (a null font raises after the chain).
    static void InvokeTextureRebuilt_Internal(Ref<Font> font);

    Ref<Object> get_material() const;
    bool HasCharacter(char16_t c) const;
    bool get_dynamic() const;
    int32_t get_fontSize() const;

    FontTextureRebuildCallback m_FontTextureRebuildCallback;
};

void RegisterFontClasses(ScriptImageBuilder& img);
} // namespace OrvanEngine
