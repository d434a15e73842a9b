// The engine side of the text classes. Font and TextMesh wrap engine objects (a
// dead one raises the null-reference error with an empty message); the text
// generator owns a native record through its handle ("GetRef" without one).
#include "Runtime/Text/TextBindings.h"

#include <cstring>
#include <utility>

#include "Platform/ScriptRuntime/InternalCall.h"
#include "Runtime/Scripting/Bindings/BindingSupport.h"
#include "Runtime/Scripting/Bindings/ScriptingWrappers.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/TextMesh.h"
#include "Runtime/Text/UITextGenerator.h"
#include "ScriptApi/TextGenerator.h"

namespace
{
using OrvanEngine::Ref;
using OrvanEngine::ScriptObject;
using TextRenderingPrivate::Font;
using TextRenderingPrivate::TextMesh;
using TextRendering::UITextGeneratorData;

// CopyToList moves whole arrays of these records with memcpy. Size is all that is compared here,
// so a change to a field's order or type has to be made on both sides together.
static_assert(sizeof(TextRendering::UIVertex) == sizeof(OrvanEngine::UIVertex), "the records cross as bytes");
static_assert(sizeof(TextRendering::UICharInfo) == sizeof(OrvanEngine::UICharInfo), "the records cross as bytes");
static_assert(sizeof(TextRendering::UILineInfo) == sizeof(OrvanEngine::UILineInfo), "the records cross as bytes");

// A font without a default material gives an empty reference, which script code sees as null.
Ref<ScriptObject> Font_get_material(const ScriptObject* self)
{
    Material* material = binding::NativeOf<Font>(self).m_DefaultMaterial;
    return material ? GetScriptingObjectFor(material) : Ref<ScriptObject>();
}
bool Font_HasCharacter(const ScriptObject* self, char16_t c) { return binding::NativeOf<Font>(self).HasCharacter(c); }
bool Font_get_dynamic(const ScriptObject* self) { return binding::NativeOf<Font>(self).IsDynamic(); }
int32_t Font_get_fontSize(const ScriptObject* self) { return binding::NativeOf<Font>(self).GetFontSize(); }

void TextMesh_set_text(const ScriptObject* self, const OrvanEngine::String* text)
{
    binding::NativeOf<TextMesh>(self).SetText(core::string(binding::UTF8(text).c_str()));
}
void TextMesh_set_fontSize(const ScriptObject* self, int32_t size) { binding::NativeOf<TextMesh>(self).SetFontSize(size); }
void TextMesh_INTERNAL_get_color(const ScriptObject* self, OrvanEngine::Color* out)
{
    // The colour is kept as bytes, so the floats handed out are multiples of 1/255: a component
    // set to 0.5 is stored as 128 and returns as about 0.502.
    const ColorRGBA32 c = binding::NativeOf<TextMesh>(self).GetColor();
    *out = OrvanEngine::Color(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f);
}
void TextMesh_INTERNAL_set_color(const ScriptObject* self, const OrvanEngine::Color* color)
{
    binding::NativeOf<TextMesh>(self).SetColor(TextRenderingPrivate::ToColorRGBA32(color->r, color->g, color->b, color->a));
}

// The way from a script generator to its native record for the getters, the list copies and
// Populate. The handle is 0 after Dispose_cpp, so using a disposed generator ends in the script
// error and not in a read through a stale pointer.
UITextGeneratorData& Record(const OrvanEngine::TextGenerator* self)
{
    if (!self || !self->m_Ptr)
        OrvanEngine::RaiseNullException("GetRef");
    return *reinterpret_cast<UITextGeneratorData*>(self->m_Ptr);
}

// The script object owns the new record through m_Ptr, and Dispose_cpp is what frees it.
void TextGenerator_Init(OrvanEngine::TextGenerator* self)
{
    if (self)
        self->m_Ptr = reinterpret_cast<intptr_t>(new UITextGeneratorData());
}

void TextGenerator_Dispose_cpp(OrvanEngine::TextGenerator* self)
{
    if (!self || !self->m_Ptr)
        return;
    delete reinterpret_cast<UITextGeneratorData*>(self->m_Ptr);
    // Clearing the handle makes a second dispose do nothing and makes later calls raise in Record.
    self->m_Ptr = 0;
}

// Gathers the script arguments into one settings struct, lays the text out into a local record and
// moves that into the generator at the end. Arguments arrive flattened, so their order has to
// match the script declaration exactly.
bool TextGenerator_Populate(OrvanEngine::TextGenerator* self, const OrvanEngine::String* text, const OrvanEngine::Font* font, const OrvanEngine::Color* color,
                            int32_t fontSize, float scaleFactor, float lineSpacing, int32_t fontStyle, bool richText, bool bestFit, int32_t minSize,
                            int32_t maxSize, int32_t verticalOverflow, int32_t horizontalOverflow, bool updateBounds, int32_t anchor, float extentsX,
                            float extentsY, float pivotX, float pivotY, bool generateOutOfBounds, bool alignByGeometry)
{
    // Script code may run during the glyph requests (a font's texture-rebuilt callbacks) and
    // dispose this generator: the layout is made in a record of its own and handed over after.
    UITextGeneratorData work;
    // Record raises here for a generator without a handle, before any other work. The swap leaves
    // a default record in the generator, and that is what a callback sees if it reads the
    // generator during the layout.
    std::swap(work, Record(self));
    TextRendering::UITextGenerationSettings s;
    s.color = TextRenderingPrivate::ToColorRGBA32(color->r, color->g, color->b, color->a);
    s.fontSize = fontSize;
    s.scaleFactor = scaleFactor;
    s.lineSpacing = lineSpacing;
    s.style = static_cast<uint32_t>(fontStyle);
    s.richText = richText;
    s.bestFit = bestFit;
    s.minSize = minSize;
    s.maxSize = maxSize;
    s.verticalOverflow = verticalOverflow;
    s.horizontalOverflow = horizontalOverflow;
    s.updateBounds = updateBounds;
    s.anchor = anchor;
    s.extentsX = extentsX;
    s.extentsY = extentsY;
    s.pivotX = pivotX;
    s.pivotY = pivotY;
    s.generateOutOfBounds = generateOutOfBounds;
    s.alignByGeometry = alignByGeometry;
    ::Object* native = binding::NativeOrNull(font);
    // No native object, or one that is not a Font, becomes a null font. PopulateUITextGenerator
    // then returns false and leaves the record marked as not populated.
    Font* engineFont = native && native->IsDerivedFrom(ClassID(Font)) ? static_cast<Font*>(native) : nullptr;
    // A named string, because the layout call gets a pointer into it.
    const std::string utf8 = binding::UTF8(text);
    TextRendering::PopulateUITextGenerator(work, utf8.data(), utf8.size(), engineFont, s);
    // The record is looked up afresh, not kept from the swap above: if a callback disposed the
    // generator, the handle is 0 by now and this raises the script error instead of writing into
    // freed memory.
    UITextGeneratorData& data = Record(self);
    data = std::move(work);
    return data.populated;
}

// The origin is fixed at zero and just the size comes from the record. Unlike the counts below,
// the extents are returned without a look at the populated flag.
void TextGenerator_INTERNAL_get_rectExtents(OrvanEngine::TextGenerator* self, OrvanEngine::Rect* out)
{
    const UITextGeneratorData& data = Record(self);
    *out = OrvanEngine::Rect(0.0f, 0.0f, data.extentsWidth, data.extentsHeight);
}
// A record that is not populated counts as empty, whatever its arrays still hold. This goes for
// the character and line counts too.
int32_t TextGenerator_get_vertexCount(OrvanEngine::TextGenerator* self)
{
    const UITextGeneratorData& data = Record(self);
    return data.populated ? data.vertexCount : 0;
}
// Includes the end position: "ab" gives 3.
int32_t TextGenerator_get_characterCount(OrvanEngine::TextGenerator* self)
{
    const UITextGeneratorData& data = Record(self);
    return data.populated ? static_cast<int32_t>(data.characters.size()) : 0;
}
int32_t TextGenerator_get_lineCount(OrvanEngine::TextGenerator* self)
{
    const UITextGeneratorData& data = Record(self);
    return data.populated ? static_cast<int32_t>(data.lines.size()) : 0;
}

// Replaces the list's content with the records; its storage grows to the count.
template <class ScriptRecord, class EngineRecord>
void CopyToList(OrvanEngine::TextGenerator* self, ScriptObject* target, const std::vector<EngineRecord> UITextGeneratorData::*member)
{
    // The cast gives null both for a missing list and for a list of another element type, so both
    // raise the same argument error. This check comes before the generator's own handle is looked
    // at.
    auto* list = dynamic_cast<OrvanEngine::List<ScriptRecord>*>(target);
    if (!list)
        OrvanEngine::RaiseArgumentException("The results list cannot be null");
    const std::vector<EngineRecord>& records = Record(self).*member;
    const int32_t count = static_cast<int32_t>(records.size());
    // A larger list keeps its array. A smaller one gets a new array of exactly count elements, and
    // the old content need not be carried over because all of it is replaced.
    if (list->Capacity() < count)
        list->_items = OrvanEngine::New<OrvanEngine::Array<ScriptRecord>>(count);
    // An empty vector may have a null data pointer, so nothing is copied for a count of 0.
    if (count > 0)
        std::memcpy(list->_items->Data(), records.data(), records.size() * sizeof(EngineRecord));
    // The fields are written directly, past the list's own methods, so the version has to be
    // raised by hand for a running enumeration to notice the change.
    list->_size = count;
    ++list->_version;
}

// The script type is named here, while the engine type is deduced from the member pointer. The
// pair has to be one of those whose sizes are asserted at the top.
void TextGenerator_GetVerticesInternal(OrvanEngine::TextGenerator* self, ScriptObject* list)
{
    CopyToList<OrvanEngine::UIVertex>(self, list, &UITextGeneratorData::vertices);
}
void TextGenerator_GetCharactersInternal(OrvanEngine::TextGenerator* self, ScriptObject* list)
{
    CopyToList<OrvanEngine::UICharInfo>(self, list, &UITextGeneratorData::characters);
}
void TextGenerator_GetLinesInternal(OrvanEngine::TextGenerator* self, ScriptObject* list)
{
    CopyToList<OrvanEngine::UILineInfo>(self, list, &UITextGeneratorData::lines);
}
} // namespace

// Binds each function to the name script code calls it by. The string is what counts, not the C++
// name.
void RegisterTextBindings()
{
    using OrvanEngine::RegisterInternalCall;
    RegisterInternalCall("OrvanEngine.Font::get_material", &Font_get_material);
    RegisterInternalCall("OrvanEngine.Font::HasCharacter", &Font_HasCharacter);
    RegisterInternalCall("OrvanEngine.Font::get_dynamic", &Font_get_dynamic);
    RegisterInternalCall("OrvanEngine.Font::get_fontSize", &Font_get_fontSize);
    RegisterInternalCall("OrvanEngine.TextMesh::set_text", &TextMesh_set_text);
    RegisterInternalCall("OrvanEngine.TextMesh::set_fontSize", &TextMesh_set_fontSize);
    RegisterInternalCall("OrvanEngine.TextMesh::INTERNAL_get_color", &TextMesh_INTERNAL_get_color);
    RegisterInternalCall("OrvanEngine.TextMesh::INTERNAL_set_color", &TextMesh_INTERNAL_set_color);
    RegisterInternalCall("OrvanEngine.TextGenerator::Init", &TextGenerator_Init);
    RegisterInternalCall("OrvanEngine.TextGenerator::Dispose_cpp", &TextGenerator_Dispose_cpp);
    // Bound under the name of the script side's internal call, which differs from the public
    // Populate method's name.
    RegisterInternalCall("OrvanEngine.TextGenerator::INTERNAL_CALL_Populate_Internal_cpp", &TextGenerator_Populate);
    RegisterInternalCall("OrvanEngine.TextGenerator::INTERNAL_get_rectExtents", &TextGenerator_INTERNAL_get_rectExtents);
    RegisterInternalCall("OrvanEngine.TextGenerator::get_vertexCount", &TextGenerator_get_vertexCount);
    RegisterInternalCall("OrvanEngine.TextGenerator::get_characterCount", &TextGenerator_get_characterCount);
    RegisterInternalCall("OrvanEngine.TextGenerator::get_lineCount", &TextGenerator_get_lineCount);
    RegisterInternalCall("OrvanEngine.TextGenerator::GetVerticesInternal", &TextGenerator_GetVerticesInternal);
    RegisterInternalCall("OrvanEngine.TextGenerator::GetCharactersInternal", &TextGenerator_GetCharactersInternal);
    RegisterInternalCall("OrvanEngine.TextGenerator::GetLinesInternal", &TextGenerator_GetLinesInternal);
}
