#pragma once
// The 3D text component (class 102): a string shown as geometry in the scene.
// It builds its mesh from a cached generation, scales it into world units and
// hands it to the MeshRenderer of its game object.
#include <cstdint>

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Strings/String.h"
#include "Runtime/Objects/GameObject/GameObject.h"
#include "Runtime/Serialize/PPtr.h"
#include "Runtime/Text/Font.h"

class Mesh;

namespace TextRenderingPrivate
{
class TextMesh : public Orvan::Component
{
    ORVAN_DECLARE_OBJECT(TextMesh, Orvan::Component)
    ORVAN_DECLARE_SERIALIZE(TextMesh)
public:
    // Public: the object factory's friend declaration names a global template.
    TextMesh(MemoryLabel label, ObjectCreationMode mode);
    static void InitializeClass();

    void Reset() override;
    void AwakeAfterLoad(int awakeMode) override;
    void CleanupBeforeDestroy() override;
    void Deactivate(int) override {}

    void SetText(const core::string& text);
    const core::string& GetText() const { return m_Text; }
    void SetFontSize(int size);
    void SetColor(ColorRGBA32 color);
    ColorRGBA32 GetColor() const { return m_Color; }
    void SetFont(Font* font) { m_Font = font; }
    // m_Font, else the built-in "Arial.ttf".
    Font* GetFont();
    Mesh* GetMesh();
    void ApplyToMesh();
    // Hands the mesh to the renderer and gives a renderer without material the font's.
    void SetupMeshRenderer();
    int GetRegenerationCount() const { return m_Regenerations; }

    core::string m_Text;
    float m_OffsetZ = 0.0f;
    float m_CharacterSize = 1.0f;
    float m_LineSpacing = 1.0f;
    int16_t m_Anchor = 0;
    int16_t m_Alignment = 0;
    float m_TabSize = 4.0f;
    int32_t m_FontSize = 0;
    int32_t m_FontStyle = 0;
    bool m_RichText = true;
    PPtr<Font> m_Font;
    ColorRGBA32 m_Color{255, 255, 255, 255};

protected:
    ~TextMesh() override {}

private:
    Mesh* m_Mesh = nullptr;
    int m_Regenerations = 0;
};

// Clears the cached generations and regenerates every loaded 3D text.
void RefreshAllTextMeshes();
// Each channel clamped to 0..1, times 255, plus 0.5, truncated.
ColorRGBA32 ToColorRGBA32(float r, float g, float b, float a);
} // namespace TextRenderingPrivate
