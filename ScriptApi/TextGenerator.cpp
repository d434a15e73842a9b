/*
 * Turns text and settings into laid-out vertices, characters and lines by calling the engine's
 * native text generator. Populate is the centre: it remembers the last text and settings and calls
 * the native side again only when the comparison finds a difference. The counts, extents and lists
 * describe the latest generation, so one has to run before they are read. The preferred-size
 * methods go through Populate too and therefore replace that generation. Each list is fetched on
 * first request and kept until the next generation.
 */
#include "ScriptApi/TextGenerator.h"

#include <algorithm>

#include "Platform/ScriptRuntime/InternalCall.h"
#include "ScriptApi/Debug.h"
#include "ScriptApi/EngineString.h"
#include "ScriptApi/Mathf.h"

namespace OrvanEngine
{
namespace
{
#define TEXT_GENERATOR_CALL(name) "OrvanEngine.TextGenerator::" name

// A reference can be non-null while the native font behind it is gone, so both are tested before
// the font is used.
bool IsLive(const Ref<Font>& font) { return !font.IsNullReference() && font->IsNativeAlive(); }

// Approximate comparison lets rounding noise in a setting pass as unchanged, so it does not cause
// a new generation.
bool SameFloat(float a, float b) { return Mathf::Approximately(a, b); }

// The font is the context, its name the one argument.
void WarnNotDynamic(const Ref<Font>& font, std::string_view format)
{
    // A null name becomes an empty string, so the format's {0} still has an argument.
    const std::string name = font->get_name().IsNullReference() ? std::string() : font->get_name()->ToUTF8();
    const FormatArg args[] = {FormatArg(name)};
    Debug::LogWarningFormat(font, format, LogFormatArgs(args, 1));
}
} // namespace

bool TextGenerationSettings::Equals(const TextGenerationSettings& o) const
{
    if (!SameFloat(color.r, o.color.r) || !SameFloat(color.g, o.color.g) || !SameFloat(color.b, o.color.b) || !SameFloat(color.a, o.color.a))
        return false;
    if (fontSize != o.fontSize || !SameFloat(scaleFactor, o.scaleFactor))
        return false;
    if (resizeTextMinSize != o.resizeTextMinSize || resizeTextMaxSize != o.resizeTextMaxSize || !SameFloat(lineSpacing, o.lineSpacing))
        return false;
    if (fontStyle != o.fontStyle || richText != o.richText || textAnchor != o.textAnchor)
        return false;
    if (alignByGeometry != o.alignByGeometry || resizeTextForBestFit != o.resizeTextForBestFit)
        return false;
    if (updateBounds != o.updateBounds || horizontalOverflow != o.horizontalOverflow || verticalOverflow != o.verticalOverflow)
        return false;
    if (!SameFloat(generationExtents.x, o.generationExtents.x) || !SameFloat(generationExtents.y, o.generationExtents.y) ||
        !SameFloat(pivot.x, o.pivot.x) || !SameFloat(pivot.y, o.pivot.y))
        return false;
    // Fonts are compared as engine objects through CompareObjects, not by a plain pointer test.
    return Object::CompareObjects(font.Get(), o.font.Get());
}

TextGenerator::TextGenerator(int32_t initialCapacity)
{
    (void)initialCapacity;   // the lists grow to the first generation's counts
    // The three lists are created once and belong to this generator; later generations fill these
    // same lists again.
    m_Verts = New<List<UIVertex>>();
    m_Characters = New<List<UICharInfo>>();
    m_Lines = New<List<UILineInfo>>();
    static InternalCall<void(TextGenerator*)> ic{TEXT_GENERATOR_CALL("Init()")};
    ic(this);
}

TextGenerator::~TextGenerator()
{
    // An exception leaving a destructor would end the program, so whatever the native call raises
    // stops here.
    try
    {
        Dispose();
    }
    catch (...)
    {
        // A finaliser never raises.
    }
}

void TextGenerator::Dispose()
{
    static InternalCall<void(TextGenerator*)> ic{TEXT_GENERATOR_CALL("Dispose_cpp()")};
    ic(this);
}

// Works on a copy, so the caller's settings keep their values. A font that is missing, dead or not
// dynamic loses its size, style and best-fit overrides; the warning needs a live font to name, so
// the other cases are dropped silently. Size 20 on a live non-dynamic font logs a warning and goes
// on as 0.
TextGenerationSettings TextGenerator::ValidatedSettings(const TextGenerationSettings& settings) const
{
    if (IsLive(settings.font) && settings.font->get_dynamic())
        return settings;
    TextGenerationSettings s = settings;
    if (s.fontSize != 0 || s.fontStyle != 0)
    {
        if (IsLive(s.font))
            WarnNotDynamic(s.font, "Font size and style overrides are only supported for dynamic fonts. Font '{0}' is not dynamic.");
        s.fontSize = 0;
        s.fontStyle = 0;
    }
    if (s.resizeTextForBestFit)
    {
        if (IsLive(s.font))
            WarnNotDynamic(s.font, "BestFit is only supported for dynamic fonts. Font '{0}' is not dynamic.");
        s.resizeTextForBestFit = false;
    }
    return s;
}

bool TextGenerator::Populate(const Ref<String>& text, const TextGenerationSettings& settings)
{
    // Text is compared by content, so a new string object with the same characters reuses the
    // result. Null matches null but not an empty string.
    const bool sameText = (m_LastString.IsNullReference() && text.IsNullReference()) ||
                          (!m_LastString.IsNullReference() && !text.IsNullReference() && m_LastString->Units() == text->Units());
    // The remembered result may be false: a failed generation is not tried again until the text or
    // settings change.
    if (m_HasGenerated && sameText && settings.Equals(m_LastSettings))
        return m_LastValid;
    m_LastString = text;
    m_HasGenerated = true;
    // Marks the lists as outdated without touching them; each is filled again when next asked for.
    m_CachedVerts = m_CachedCharacters = m_CachedLines = false;
    // The settings are stored as the caller gave them, before validation. If the corrected copy
    // were stored, size 20 on a non-dynamic font would be compared with 0 on each call, generating
    // and warning every time.
    m_LastSettings = settings;
    const TextGenerationSettings s = ValidatedSettings(settings);
    static InternalCall<bool(TextGenerator*, const String*, const Font*, const Color*, int32_t, float, float, int32_t, bool, bool, int32_t, int32_t,
                             int32_t, int32_t, bool, int32_t, float, float, float, float, bool, bool)>
        ic{TEXT_GENERATOR_CALL("INTERNAL_CALL_Populate_Internal_cpp(OrvanEngine.TextGenerator,System.String,OrvanEngine.Font,OrvanEngine.Color&,"
                               "System.Int32,System.Single,System.Single,OrvanEngine.FontStyle,System.Boolean,System.Boolean,System.Int32,"
                               "System.Int32,System.Int32,System.Int32,System.Boolean,OrvanEngine.TextAnchor,System.Single,System.Single,"
                               "System.Single,System.Single,System.Boolean,System.Boolean)")};
    // The argument order must follow the signature text above. The vertical overflow goes before
    // the horizontal one, and as both are 32-bit integers, swapping them would still compile.
    m_LastValid = ic(this, text.Get(), s.font.Get(), &s.color, s.fontSize, s.scaleFactor, s.lineSpacing, s.fontStyle, s.richText,
                     s.resizeTextForBestFit, s.resizeTextMinSize, s.resizeTextMaxSize, s.verticalOverflow, s.horizontalOverflow, s.updateBounds,
                     s.textAnchor, s.generationExtents.x, s.generationExtents.y, s.pivot.x, s.pivot.y, s.generateOutOfBounds, s.alignByGeometry);
    return m_LastValid;
}

// Measures with its own copy of the settings, overriding both overflow modes and turning on
// updateBounds before the extents are read. The measuring run becomes the current generation, so
// vertices read afterwards belong to it until Populate is called with the real settings.
float TextGenerator::GetPreferredWidth(const Ref<String>& text, const TextGenerationSettings& settings)
{
    TextGenerationSettings s = settings;
    s.horizontalOverflow = 1;
    s.verticalOverflow = 1;
    s.updateBounds = true;
    Populate(text, s);
    return get_rectExtents().width;
}

// Keeps the caller's horizontal overflow, unlike the width. Asking for width and then height with
// the same settings therefore generates twice, unless that mode was already 1.
float TextGenerator::GetPreferredHeight(const Ref<String>& text, const TextGenerationSettings& settings)
{
    TextGenerationSettings s = settings;
    s.verticalOverflow = 1;
    s.updateBounds = true;
    Populate(text, s);
    return get_rectExtents().height;
}

Rect TextGenerator::get_rectExtents()
{
    static InternalCall<void(TextGenerator*, Rect*)> ic{TEXT_GENERATOR_CALL("INTERNAL_get_rectExtents(OrvanEngine.Rect&)")};
    // The native call writes through the pointer, so the rectangle is zeroed first.
    Rect r{};
    ic(this, &r);
    return r;
}

int32_t TextGenerator::get_vertexCount()
{
    static InternalCall<int32_t(TextGenerator*)> ic{TEXT_GENERATOR_CALL("get_vertexCount()")};
    return ic(this);
}

int32_t TextGenerator::get_characterCount()
{
    static InternalCall<int32_t(TextGenerator*)> ic{TEXT_GENERATOR_CALL("get_characterCount()")};
    return ic(this);
}

int32_t TextGenerator::get_lineCount()
{
    static InternalCall<int32_t(TextGenerator*)> ic{TEXT_GENERATOR_CALL("get_lineCount()")};
    return ic(this);
}

int32_t TextGenerator::get_characterCountVisible()
{
    if (m_LastString.IsNullReference() || m_LastString->Length() == 0)
        return 0;
    // Counts four vertices per character and leaves out one final group of four. 44 vertices give
    // 10, cut to 8 for a text of length 8; no vertices give -1, raised to 0.
    return std::min(m_LastString->Length(), std::max(0, (get_vertexCount() - 4) / 4));
}

// Fills the caller's own list straight from the native side and neither reads nor sets the cached
// flags.
void TextGenerator::GetVertices(const Ref<List<UIVertex>>& vertices)
{
    static InternalCall<void(TextGenerator*, ScriptObject*)> ic{TEXT_GENERATOR_CALL("GetVerticesInternal(System.Object)")};
    ic(this, vertices.Get());
}

void TextGenerator::GetCharacters(const Ref<List<UICharInfo>>& characters)
{
    static InternalCall<void(TextGenerator*, ScriptObject*)> ic{TEXT_GENERATOR_CALL("GetCharactersInternal(System.Object)")};
    ic(this, characters.Get());
}

void TextGenerator::GetLines(const Ref<List<UILineInfo>>& lines)
{
    static InternalCall<void(TextGenerator*, ScriptObject*)> ic{TEXT_GENERATOR_CALL("GetLinesInternal(System.Object)")};
    ic(this, lines.Get());
}

// Returns the generator's own list, not a copy: changes made to it are seen by later callers, and
// the next generation's data goes into the same object. The flag is set after the fetch, so a
// fetch that raises is repeated next time.
Ref<List<UIVertex>> TextGenerator::get_verts()
{
    if (!m_CachedVerts)
    {
        GetVertices(m_Verts);
        m_CachedVerts = true;
    }
    return m_Verts;
}

Ref<List<UICharInfo>> TextGenerator::get_characters()
{
    // Each list has its own flag, so reading the characters does not fetch vertices or lines.
    if (!m_CachedCharacters)
    {
        GetCharacters(m_Characters);
        m_CachedCharacters = true;
    }
    return m_Characters;
}

Ref<List<UILineInfo>> TextGenerator::get_lines()
{
    if (!m_CachedLines)
    {
        GetLines(m_Lines);
        m_CachedLines = true;
    }
    return m_Lines;
}

void RegisterTextGeneratorClasses(ScriptImageBuilder& img) { img.Class<TextGenerator>("OrvanEngine", "TextGenerator"); }
} // namespace OrvanEngine
