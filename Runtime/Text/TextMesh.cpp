/*
 * Turns a component's string into scene geometry and passes it to the renderer of the same game
 * object. Setters that see a changed value call ApplyToMesh, which converts the text to UTF-16,
 * asks the text mesh cache for a layout, works out the anchor offset and copies the scaled result
 * into a mesh this component owns. The cached record is borrowed and may serve other texts, so the
 * scaling touches the copy and not the record. Loading runs SetupMeshRenderer and then
 * ApplyToMesh, while a global refresh empties the cache before it regenerates.
 */
#include "Runtime/Text/TextMesh.h"

#include <algorithm>

#include "Runtime/Camera/MeshRenderer.h"
#include "Runtime/Core/Strings/Utf16String.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Text/FontFaces.h"
#include "Runtime/Text/TextMeshCache.h"

namespace TextRenderingPrivate
{
namespace
{
void OnDidAddComponent(Object* receiver, int, MessageData&) { static_cast<TextMesh*>(receiver)->SetupMeshRenderer(); }

std::vector<uint16_t> ToUtf16(const core::string& text)
{
    // UTF-8 text never needs more UTF-16 units than it has bytes (three bytes give one unit, four
    // give two), so this size suffices; the extra unit keeps the buffer non-empty for an empty
    // string.
    std::vector<uint16_t> units(text.size() + 1);
    int32_t count = ConvertUtf8ToUtf16(text.c_str(), text.size(), units.data(), units.size());
    units.resize(static_cast<size_t>(std::max(count, 0)));
    return units;
}

float Clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }
} // namespace

ColorRGBA32 ToColorRGBA32(float r, float g, float b, float a)
{
    // Clamping first keeps the cast within a byte's range, and the added half rounds: 0.5 gives
    // 127.5, then 128.
    auto byte = [](float v) { return static_cast<uint8_t>(Clamp01(v) * 255.0f + 0.5f); };
    return ColorRGBA32(byte(r), byte(g), byte(b), byte(a));
}

TextMesh::TextMesh(MemoryLabel label, ObjectCreationMode mode) : Orvan::Component(label, mode) {}

void TextMesh::InitializeClass() { RegisterMessageCallback(ClassID(TextMesh), kMessageOnDidAddComponent, &OnDidAddComponent, 0); }

void TextMesh::Reset()
{
    Super::Reset();
    m_OffsetZ = 0.0f;
    m_CharacterSize = 1.0f;
    m_LineSpacing = 1.0f;
    m_Anchor = 0;
    m_Alignment = 0;
    m_TabSize = 4.0f;
}

template <class TransferFunction>
void TextMesh::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    transfer.Transfer(m_Text, "m_Text");
    transfer.Transfer(m_OffsetZ, "m_OffsetZ");
    transfer.Transfer(m_CharacterSize, "m_CharacterSize");
    transfer.Transfer(m_LineSpacing, "m_LineSpacing");
    transfer.Transfer(m_Anchor, "m_Anchor");
    transfer.Transfer(m_Alignment, "m_Alignment");
    transfer.Transfer(m_TabSize, "m_TabSize");
    transfer.Transfer(m_FontSize, "m_FontSize");
    transfer.Transfer(m_FontStyle, "m_FontStyle");
    transfer.Transfer(m_RichText, "m_RichText");
    transfer.Align();
    transfer.Transfer(m_Font, "m_Font");
    transfer.Transfer(m_Color, "m_Color");
}

ORVAN_IMPLEMENT_SERIALIZE(TextMesh)

void TextMesh::AwakeAfterLoad(int awakeMode)
{
    Super::AwakeAfterLoad(awakeMode);
    if (GetGameObjectPtr() && IsActive())
    {
        SetupMeshRenderer();
        ApplyToMesh();
    }
}

void TextMesh::CleanupBeforeDestroy()
{
    // GetMesh created this mesh from code, so it goes with the component; the renderer was handed
    // just its instance ID.
    if (m_Mesh)
    {
        DestroyObject(m_Mesh);
        m_Mesh = nullptr;
    }
    Super::CleanupBeforeDestroy();
}

void TextMesh::SetText(const core::string& text)
{
    if (text == m_Text)
        return;
    m_Text = text;
    ApplyToMesh();
}

void TextMesh::SetFontSize(int size)
{
    if (size == m_FontSize)
        return;
    m_FontSize = size;
    ApplyToMesh();
}

void TextMesh::SetColor(ColorRGBA32 color)
{
    if (color == m_Color)
        return;
    m_Color = color;
    ApplyToMesh();
}

Font* TextMesh::GetFont()
{
    if (Font* font = m_Font)
        return font;
    // One static reference serves the texts without a font of their own; while it resolves to
    // nothing, the built-in font is fetched again. The result can still be null, which ApplyToMesh
    // checks.
    static PPtr<Font> s_Builtin;
    if (Font* builtin = s_Builtin)
        return builtin;
    Font* builtin = GetBuiltinFont();
    s_Builtin = builtin;
    return builtin;
}

Mesh* TextMesh::GetMesh()
{
    if (!m_Mesh)
    {
        m_Mesh = static_cast<Mesh*>(CreateObjectFromCode(ClassID(Mesh)));
        m_Mesh->SetHideFlags(61);
    }
    return m_Mesh;
}

void TextMesh::ApplyToMesh()
{
    Mesh* mesh = GetMesh();
    Font* font = GetFont();
    ++m_Regenerations;
    if (!font)
        return;
    const std::vector<uint16_t> text = ToUtf16(m_Text);
    // A wrap width of 0 turns wrapping off, and without pixel correction the positions stay
    // unrounded, since they are scaled into world units below.
    CachedTextMesh* record = GetTextMeshGenerator(text.data(), static_cast<int>(text.size()), font, m_Anchor, m_Alignment, m_RichText, false,
                                                  m_Color, m_FontSize, 0.0f, m_TabSize, m_LineSpacing, 1.0f, static_cast<uint32_t>(m_FontStyle));
    // Script code may have run in the request (a texture rebuild): the mesh is looked up again.
    mesh = GetMesh();
    if (!record)
        return;
    const float w = record->bounds.width, h = record->bounds.height;
    // This box makes the anchor code return 0, -w/2 or -w across and 0, h/2 or h down. With w = 10
    // and h = 4, anchor 4 gives (-5, 2), so left-aligned text spans -5..5 and, after the y flip,
    // 2..-2.
    TextRectangle box{0.0f, 0.0f, -w, 2.0f * h};
    Vector2f o = GetTextAnchorOffset(*record, box);
    // Centred lines are laid out around x = 0 and right-aligned ones end there, so the block's
    // left edge is first brought back to 0, where the anchor offset expects it.
    if (m_Alignment == 1)
        o.x += w / 2.0f;
    else if (m_Alignment == 2)
        o.x += w;
    const float s = font->m_PixelScale * m_CharacterSize;
    Matrix4x4f matrix;
    matrix.SetTranslate(Vector3f(o.x * s, o.y * s, m_OffsetZ));
    Matrix4x4f scale;
    // Layout y grows downwards and scene y upwards, hence the negative factor. The scale acts
    // before the translation, which is why the offset above is multiplied by s itself.
    scale.SetScale(Vector3f(s, -s, s));
    matrix = matrix * scale;
    FillTextMesh(*mesh, *record, &matrix);
    if (MeshRenderer* renderer = QueryComponent<MeshRenderer>())
        renderer->SetMeshID(mesh->GetInstanceID());
}

void TextMesh::SetupMeshRenderer()
{
    if (!IsActive())
        return;
    MeshRenderer* renderer = QueryComponent<MeshRenderer>();
    if (!renderer)
        return;
    renderer->SetMeshID(GetMesh()->GetInstanceID());
    // A material that resolves is left alone; the font's material goes in when slot 0 exists but
    // is empty.
    if (renderer->GetMaterialCount() > 0 && !PPtr<Material>::FromInstanceID(renderer->GetMaterialID(0)).operator Material*())
        if (Font* font = GetFont())
            renderer->SetMaterial(0, font->m_DefaultMaterial.GetInstanceID());
}

void RefreshAllTextMeshes()
{
    // The cache has to go first, or ApplyToMesh would find the old records under unchanged keys
    // and copy the outdated geometry again.
    ClearTextMeshCache();
    dynamic_array<Object*> meshes(kMemTempAlloc);
    FindLoadedObjectsOfClass(ClassID(TextMesh), meshes);
    // Each regeneration may destroy objects: re-resolve every one by instance ID.
    std::vector<InstanceID> ids;
    for (Object* o : meshes)
        ids.push_back(o->GetInstanceID());
    for (InstanceID id : ids)
        if (TextMesh* text = static_cast<TextMesh*>(PPtrToObject(id, ClassID(TextMesh))))
            text->ApplyToMesh();
}
} // namespace TextRenderingPrivate
