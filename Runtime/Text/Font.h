#pragma once
// The font asset (class 128). A static font carries a finished character table;
// a dynamic one (m_ConvertCase -2) carries a font file whose glyphs are
// rasterised on demand into its Alpha8 texture, and the table then lists the
// glyphs that are in the texture now.
#include <cstdint>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Strings/String.h"
#include "Runtime/Objects/NamedObject.h"
#include "Runtime/Serialize/PPtr.h"
#include "Runtime/Serialize/SerializeTraits.h"

class Material;
class Texture;

namespace TextRendering
{
struct TextFormatChange;

// A rectangle as the font stores it (serialized as "Rectf", version 2).
struct TextRect
{
    float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;

    static const char* GetTypeString() { return "Rectf"; }
    static constexpr bool kMightContainPPtr = false;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(width, "width");
        transfer.Transfer(height, "height");
    }
};

// One glyph: where it is on the texture, its quad relative to the pen on the
// baseline (y upward), its advance and the key it was made for.
struct CharacterInfo
{
    uint32_t index = 0xFFFFFFFFu;
    TextRect uv;
    TextRect vert;
    float advance = 0.0f;
    int32_t size = 0;
    uint32_t style = 0;
    float scale = 1.0f;
    uint32_t lastUsedInFrame = 0;
    bool flipped = false;

    static const char* GetTypeString() { return "CharacterInfo"; }
    static constexpr bool kMightContainPPtr = false;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// Lookup order of the character index: index, size ascending, style descending, scale.
bool CharacterInfoLess(const CharacterInfo& a, const CharacterInfo& b);

// Style bits of a glyph request.
enum FontStyleBits : uint32_t
{
    kStyleBold = 1,
    kStyleItalic = 2,
};

// The largest size a request may ask for.
constexpr int kMaxFontSize = 500;
} // namespace TextRendering

template <>
struct SerializeTraits<TextRendering::CharacterInfo>
{
    static constexpr SerializeKind kKind = SerializeKind::Struct;
    static const char* GetTypeString() { return "CharacterInfo"; }
    static constexpr bool kMightContainPPtr = false;
    static constexpr size_t kMinBinarySize = 44;
};

namespace TextRenderingPrivate
{
struct FontFaceCache;

class Font : public NamedObject
{
    ORVAN_DECLARE_OBJECT(Font, NamedObject)
    ORVAN_DECLARE_SERIALIZE(Font)
public:
    using CharacterInfo = TextRendering::CharacterInfo;
    using TextRect = TextRendering::TextRect;
    using KerningValues = std::map<std::pair<uint16_t, uint16_t>, float>;

    void Reset() override;
    void AwakeAfterLoad(int awakeMode) override;

    // Character index of a code after case conversion and the ASCII offset.
    uint32_t GetCharacterIndex(uint32_t c) const;
    // Size 0 is the font's own size; above 500 is 500. A static font asked for
    // another size or a style warns and looks up size 0, style 0.
    bool GetCharacterInfo(uint32_t c, int size, uint32_t style, float scale, TextRect& quad, TextRect& uv, bool& flipped);
    float GetCharacterAdvance(uint32_t c, int size, uint32_t style, float scale);
    bool IsCharacterCached(uint32_t c, int size, uint32_t style, float scale);
    bool HasCharacter(uint32_t c);
    bool IsDynamic() const { return m_ConvertCase == kDynamicFont; }
    int GetFontSize() const { return m_FontSize; }
    PPtr<Material> GetMaterial() const { return m_DefaultMaterial; }
    // The texture to draw with: m_Texture, else the material's "_MainTex"; 0 without.
    InstanceID GetTexture() const;
    Texture* GetTexturePointer() const;

    // Makes sure every character of a text is in the dynamic texture (true for a static font).
    bool CacheFontForText(const uint16_t* chars, int count, int size, uint32_t style, const std::vector<TextRendering::TextFormatChange>* changes, float scale);
    bool ResetCachedTexture();
    bool AddCharacterToTexture(uint32_t c, int size, uint32_t style, float scale);
    void GrowTexture(int glyphSize);
    // Appends a record to the table and the index (size 0 becomes m_FontSize).
    void AddCharacterInfoEntry(uint32_t c, const TextRect& uv, const TextRect& vert, bool flipped, int size, uint32_t style, float advance, float scale);

    // Fields, public for the builders, the layout and the tests.
    static constexpr int32_t kDynamicFont = -2;
    int32_t m_AsciiStartOffset = 0;
    float m_Tracking = 1.0f;
    float m_LineSpacing = 0.0f;
    int32_t m_CharacterSpacing = 0;
    int32_t m_CharacterPadding = 1;
    int32_t m_ConvertCase = 0;
    PPtr<Material> m_DefaultMaterial;
    std::vector<CharacterInfo> m_CharacterRects;
    PPtr<Texture> m_Texture;
    KerningValues m_KerningValues;
    float m_PixelScale = 0.1f;
    dynamic_array<char> m_FontData;   // serialized as a vector of "char"
    int32_t m_FontSize = 0;
    float m_Ascent = 0.0f;
    float m_Descent = 0.0f;
    uint32_t m_DefaultStyle = 0;
    std::vector<core::string> m_FontNames;
    std::vector<PPtr<Font>> m_FallbackFonts;
    int32_t m_FontRenderingMode = 0;

    // Not serialized.
    std::vector<CharacterInfo> m_CharacterIndex;   // sorted by CharacterInfoLess
    FontFaceCache* m_FaceCache = nullptr;
    // Packing state of the dynamic texture.
    struct PackPosition
    {
        int x, y;
        // The last size that did not fit here: rectangles are only ever added within
        // a tile, so one at least as wide and as tall cannot fit either.
        int failedWidth = INT32_MAX, failedHeight = INT32_MAX;
        bool operator<(const PackPosition& o) const { return x + y != o.x + o.y ? x + y < o.x + o.y : x < o.x; }
    };
    struct PackRect
    {
        int x, y, width, height;
    };
    uint32_t m_TexWidth = 256, m_TexHeight = 256;
    int32_t m_TileSize = 1;
    int32_t m_TileIndex = 0;
    std::vector<PackRect> m_PlacedRects;
    // The placed rectangles by the 32-pixel squares of the tile they touch, so that a
    // fit test looks at its neighbours only (rebuilt when the tile size changes).
    std::vector<std::vector<int32_t>> m_PackGrid;
    int32_t m_PackGridTile = 0;
    void AddToPackGrid(int32_t rectIndex);
    void EnsurePackGrid();
    // The free corners in ascending order without repeats (an ordered set kept in
    // one array), and the place the next search starts from.
    std::vector<PackPosition> m_FreePositions;
    size_t m_CurrentPosition = 0;
    void InsertFreePosition(const PackPosition& p);
    // While a request rebuilds the texture: the glyphs of the texture before it,
    // copied back from there instead of rasterised again.
    struct GlyphReuse
    {
        std::vector<uint8_t> pixels;
        int width = 0;
        int height = 0;
        std::vector<CharacterInfo> index;
    };
    GlyphReuse* m_GlyphReuse = nullptr;
    // The reused glyph's cell (pixels without padding, as stored) and metrics; false when it was not in the old texture.
    bool FindReusableGlyph(uint32_t c, int size, uint32_t style, float scale, const uint8_t*& pixels, int& width, int& rows, int& pitch, TextRect& quad,
                           float& advance, bool& flipped) const;

    void RebuildCharacterIndex();
    // A character record of the index, or null.
    const CharacterInfo* FindCharacter(uint32_t index, int size, uint32_t style, float scale) const;

    // Public: the object factory's friend declaration names a global template, not one of this namespace.
    Font(MemoryLabel label, ObjectCreationMode mode);

protected:
    ~Font() override;

private:
    template <class TransferFunction>
    void TransferGridFont(TransferFunction& transfer);
    // Normalises the key of a lookup (size 0 → m_FontSize, > 500 → 500; static fonts 0, 0).
    void NormaliseKey(int& size, uint32_t& style);
    void ResetPacking();
    bool PackRectangle(int cw, int ch, int& outX, int& outY);
    bool FitsAt(int x, int y, int cw, int ch) const;
};

// Every loaded 3D text regenerates after the cached generations are dropped.
void RefreshAll3DText();
// Hooks the module fills: the texture-rebuilt notification and the 3D text refresh.
struct FontHooks
{
    void (*textureRebuilt)(Font& font) = nullptr;
    void (*refresh3DText)() = nullptr;
    int (*maxTextureSize)() = nullptr;   // the device's; 4096 when unset
    int (*currentFrame)() = nullptr;     // the time manager's frame count when unset
};
FontHooks& GetFontHooks();
// The frame number glyph records and cached text meshes are stamped with.
uint32_t GetCurrentTextFrame();
} // namespace TextRenderingPrivate
