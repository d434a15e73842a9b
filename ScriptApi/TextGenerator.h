/*
 * Pairs a plain settings value with a script object that takes a string and those settings and
 * hands back measurements, counts and lists. The last request, its result flags and the lists sit
 * together in the generator's fields, next to the engine handle. TextGenerationSettings::Equals
 * compares two requests, and Invalidate drops the has-generated mark.
 */
#pragma once
// OrvanEngine.TextGenerator: lays a string out with a font and settings into
// vertex, character and line records, and remembers the last string and settings
// so that asking again for the same text costs nothing. It owns its engine state
// through a handle; Dispose releases it.
#include <cstdint>

#include "Platform/ScriptRuntime/ScriptArray.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptString.h"
#include "ScriptApi/Color.h"
#include "ScriptApi/Font.h"
#include "ScriptApi/Rect.h"
#include "ScriptApi/UIVertex.h"
#include "ScriptApi/Vector2.h"

namespace OrvanEngine
{
struct TextGenerationSettings
{
    Ref<Font> font;
    Color color{1.0f, 1.0f, 1.0f, 1.0f};
    int32_t fontSize = 0;
    float lineSpacing = 1.0f;
    bool richText = false;
    float scaleFactor = 1.0f;
    int32_t fontStyle = 0;
    int32_t textAnchor = 0;
    bool alignByGeometry = false;
    bool resizeTextForBestFit = false;
    int32_t resizeTextMinSize = 0;
    int32_t resizeTextMaxSize = 0;
    bool updateBounds = false;
    int32_t verticalOverflow = 0;
    int32_t horizontalOverflow = 0;
    Vector2 generationExtents{0.0f, 0.0f};
    Vector2 pivot{0.0f, 0.0f};
    // Since Equals skips this field, two settings that differ here alone compare equal, and a
    // comparison does not reveal the change.
    bool generateOutOfBounds = false;

    // Every field but generateOutOfBounds; floats approximately.
    bool Equals(const TextGenerationSettings& other) const;
};

class TextGenerator : public ScriptObject
{
public:
    TextGenerator() : TextGenerator(50) {}
    explicit TextGenerator(int32_t initialCapacity);
    ~TextGenerator() override;
    // A copy would carry the same m_Ptr, leaving two objects to release one handle, so copying is
    // ruled out.
    TextGenerator(const TextGenerator&) = delete;
    TextGenerator& operator=(const TextGenerator&) = delete;

    void Dispose();
    bool Populate(const Ref<String>& text, const TextGenerationSettings& settings);
    // Clears the flag alone: the last string, the settings, the three lists and the engine handle
    // stay as they are.
    void Invalidate() { m_HasGenerated = false; }
    float GetPreferredWidth(const Ref<String>& text, const TextGenerationSettings& settings);
    float GetPreferredHeight(const Ref<String>& text, const TextGenerationSettings& settings);

    Rect get_rectExtents();
    int32_t get_vertexCount();
    int32_t get_characterCount();
    int32_t get_lineCount();
    int32_t get_characterCountVisible();
    Ref<List<UIVertex>> get_verts();
    Ref<List<UICharInfo>> get_characters();
    Ref<List<UILineInfo>> get_lines();
    void GetVertices(const Ref<List<UIVertex>>& vertices);
    void GetCharacters(const Ref<List<UICharInfo>>& characters);
    void GetLines(const Ref<List<UILineInfo>>& lines);

    intptr_t m_Ptr = 0;
    Ref<String> m_LastString;
    TextGenerationSettings m_LastSettings;
    bool m_HasGenerated = false;
    bool m_LastValid = false;
    Ref<List<UIVertex>> m_Verts;
    Ref<List<UICharInfo>> m_Characters;
    Ref<List<UILineInfo>> m_Lines;
    bool m_CachedVerts = false;
    bool m_CachedCharacters = false;
    bool m_CachedLines = false;

private:
    // The caller's settings arrive const and the result comes back by value, so the caller's own
    // record is left unchanged.
    TextGenerationSettings ValidatedSettings(const TextGenerationSettings& settings) const;
};

void RegisterTextGeneratorClasses(ScriptImageBuilder& img);
} // namespace OrvanEngine
