/*
 * Keeps a font's character table and, for a dynamic font, the texture its glyphs are drawn into.
 * Lookups turn a character into a key of index, size, style and scale and search m_CharacterIndex,
 * a sorted copy of m_CharacterRects. CacheFontForText gathers the keys a text needs, has the
 * absent glyphs drawn, packed and recorded, and when room runs out clears the texture, enlarged if
 * need be, and starts again. After loading, AwakeAfterLoad must run before lookups, as it builds
 * the index. A rebuild moves glyphs, so rectangles read before it no longer hold.
 */
#include "Runtime/Text/Font.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <unordered_map>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Loading/Settings/TimeManager.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Text/FontFaces.h"
#include "Runtime/Text/TextFormatting.h"

namespace TextRendering
{
// The one order of the character index: index, size and scale ascending, style descending.
// Sorting, insertion and binary search must all use it, or lower_bound would miss records that are
// there.
bool CharacterInfoLess(const CharacterInfo& a, const CharacterInfo& b)
{
    if (a.index != b.index)
        return a.index < b.index;
    if (a.size != b.size)
        return a.size < b.size;
    if (a.style != b.style)
        return a.style > b.style;
    return a.scale < b.scale;
}

// Size, style, scale and the last used frame are not stored. RebuildCharacterIndex later gives a
// record whose size is 0 the font's own size.
template <class TransferFunction>
void CharacterInfo::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    transfer.Transfer(index, "index");
    transfer.Transfer(uv, "uv");
    transfer.Transfer(vert, "vert");
    transfer.Transfer(advance, "advance");
    transfer.Transfer(flipped, "flipped");
    transfer.Align();
    // Records of the first layout had no advance of their own.
    if constexpr (TransferFunction::kIsReadingByTypeTree)
        if (!transfer.StoredVersionIs(2))
            advance = vert.width;
}
// The template body is visible in this source file alone, so each transfer type used elsewhere
// needs its instantiation here; without it the program does not link.
template void CharacterInfo::Transfer<BinaryWriteTransfer>(BinaryWriteTransfer&);
template void CharacterInfo::Transfer<BinaryReadTransfer>(BinaryReadTransfer&);
template void CharacterInfo::Transfer<SwappedBinaryReadTransfer>(SwappedBinaryReadTransfer&);
template void CharacterInfo::Transfer<PPtrRemapTransfer>(PPtrRemapTransfer&);
template void CharacterInfo::Transfer<TypeTreeBuildTransfer>(TypeTreeBuildTransfer&);
template void CharacterInfo::Transfer<TypeTreeReadTransfer>(TypeTreeReadTransfer&);
} // namespace TextRendering

namespace TextRenderingPrivate
{
using TextRendering::CharacterInfo;
using TextRendering::TextRect;

namespace
{
FontHooks s_FontHooks;
// How many rebuild notices of CacheFontForText are running inside one another; just the outermost
// calls textureRebuilt.
int s_RebuildDepth = 0;
const char* const kOverrideWarning = "Font size and style overrides are only supported for dynamic fonts.";
// Grid fonts of old data: more cells than any 16-bit character set needs are damage.
constexpr int64_t kMaxGridCells = 65536;

// The hook comes first, then the time manager. With neither, the frame is 0 throughout, so all
// glyphs count as used in the current frame.
uint32_t CurrentFrame()
{
    if (s_FontHooks.currentFrame)
        return static_cast<uint32_t>(s_FontHooks.currentFrame());
    TimeManager* time = GetTimeManagerIfExists();
    return time ? static_cast<uint32_t>(time->GetFrameCount()) : 0u;
}

// The smallest power of two not below v: 0 gives 1, 100 gives 128. It stops at 0x80000000, since
// another shift would give 0 and the loop would not end.
uint32_t NextPowerOfTwo(uint32_t v)
{
    uint32_t p = 1;
    while (p < v && p < 0x80000000u)
        p <<= 1;
    return p;
}

// Must compare the same four fields as CharacterInfoLess: std::unique drops neighbours only, and
// records with equal keys are neighbours because of that order.
bool SameKey(const CharacterInfo& a, const CharacterInfo& b)
{
    return a.index == b.index && a.size == b.size && a.style == b.style && a.scale == b.scale;
}
} // namespace

FontHooks& GetFontHooks() { return s_FontHooks; }
uint32_t GetCurrentTextFrame() { return CurrentFrame(); }

void RefreshAll3DText()
{
    if (s_FontHooks.refresh3DText)
        s_FontHooks.refresh3DText();
}

Font::Font(MemoryLabel label, ObjectCreationMode mode) : NamedObject(label, mode), m_FontData(label)
{
    // An untouched tile has one place to try, its corner. ResetPacking returns to this same state.
    m_FreePositions.push_back(PackPosition{0, 0});
    m_CurrentPosition = 0;
}

Font::~Font() { DestroyFaceCache(*this); }

void Font::Reset()
{
    Super::Reset();
    m_Tracking = 1.0f;
    m_LineSpacing = 0.1f;
    m_AsciiStartOffset = 0;
    m_ConvertCase = 0;
}

// Turns the header of an old grid font into one record per cell. Measures are in cell units here,
// because the texture that gives the size in pixels is looked up later, in AwakeAfterLoad.
template <class TransferFunction>
void Font::TransferGridFont(TransferFunction& transfer)
{
    bool gridFont = false;
    transfer.Transfer(gridFont, "m_GridFont");
    if (!gridFont)
        return;
    int32_t countX = 0, countY = 0;
    transfer.Transfer(countX, "m_FontCountX");
    transfer.Transfer(countY, "m_FontCountY");
    std::vector<std::pair<int32_t, float>> perCharacterKerning;
    transfer.Transfer(perCharacterKerning, "m_PerCharacterKerning");
    // A negative scale marks the font as not yet converted and carries the column count to
    // AwakeAfterLoad.
    m_PixelScale = -static_cast<float>(countX);
    // The product is the record count: both factors must be positive and the
    // product bounded, else a damaged header would ask for billions of records.
    const int64_t cells = static_cast<int64_t>(countX) * static_cast<int64_t>(countY);
    if (countX <= 0 || countY <= 0 || cells > kMaxGridCells)
        return;
    // The last pair for an index wins; one map, not a scan per cell.
    std::unordered_map<int64_t, float> advances;
    // The pairs are keyed by character code and the cells by index, so the start offset comes off:
    // with offset 32, the pair for code 65 belongs to cell 33. The subtraction is done in 64 bits
    // so that it cannot overflow.
    for (const auto& pair : perCharacterKerning)
        advances[static_cast<int64_t>(pair.first) - m_AsciiStartOffset] = pair.second;
    const float w = 1.0f / static_cast<float>(countX);
    const float h = 1.0f / static_cast<float>(countY);
    m_CharacterRects.reserve(m_CharacterRects.size() + static_cast<size_t>(cells));
    for (int32_t i = 0; i < static_cast<int32_t>(cells); ++i)
    {
        CharacterInfo info;
        info.index = static_cast<uint32_t>(i);
        const int16_t col = static_cast<int16_t>(i % countX);
        const int16_t row = static_cast<int16_t>(i / countX);
        info.uv.x = static_cast<float>(col) * w;
        // Rows count from the top of the picture while v grows upwards. In a 16 by 16 grid, cell
        // 17 is column 1, row 1: x is 0.0625, top is 0.9375 and y is 0.875.
        const float top = 1.0f - static_cast<float>(row) * h;
        info.uv.y = top - h;
        // Width and height are differences of the rounded edges rather than w and h themselves, so
        // they carry the rounding of the edges.
        info.uv.width = (w + info.uv.x) - info.uv.x;
        info.uv.height = top - info.uv.y;
        // One cell wide and one high, with y running downwards as a negative height;
        // AwakeAfterLoad replaces it by the size in pixels.
        info.vert = TextRect{0.0f, 0.0f, 1.0f, -1.0f};
        auto found = advances.find(i);
        info.advance = found != advances.end() ? found->second : 1.0f;
        m_CharacterRects.push_back(info);
    }
}

template <class TransferFunction>
void Font::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(5);
    transfer.Transfer(m_AsciiStartOffset, "m_AsciiStartOffset");
    transfer.Transfer(m_Tracking, "m_Tracking");
    transfer.Transfer(m_LineSpacing, "m_LineSpacing");
    transfer.Transfer(m_CharacterSpacing, "m_CharacterSpacing");
    transfer.Transfer(m_CharacterPadding, "m_CharacterPadding");
    // Transferred before the character table, because its value decides whether that table is
    // kept.
    transfer.Transfer(m_ConvertCase, "m_ConvertCase");
    transfer.Transfer(m_DefaultMaterial, "m_DefaultMaterial");
    // A dynamic font's table only mirrors its texture: written empty, read and dropped.
    if (m_ConvertCase == kDynamicFont)
    {
        std::vector<CharacterInfo> discarded;
        transfer.Transfer(discarded, "m_CharacterRects");
    }
    else
        transfer.Transfer(m_CharacterRects, "m_CharacterRects");
    transfer.Transfer(m_Texture, "m_Texture", 1);
    transfer.Transfer(m_KerningValues, "m_KerningValues", 1);
    // Version 1 data holds a line spacing that is smaller by one: 0.1 there means 1.1 here.
    if constexpr (TransferFunction::kIsReadingByTypeTree)
        if (transfer.StoredVersionAtMost(1))
            m_LineSpacing += 1.0f;
    transfer.Transfer(m_PixelScale, "m_PixelScale", 1);
    transfer.Align();
    if constexpr (TransferFunction::kIsReadingByTypeTree)
        if (transfer.StoredVersionAtMost(3))
            TransferGridFont(transfer);
    transfer.Transfer(m_FontData, "m_FontData", 1);
    transfer.Align();
    // Held as an integer, stored as a float; a read truncates toward zero.
    float fontSize = static_cast<float>(m_FontSize);
    transfer.Transfer(fontSize, "m_FontSize", 1);
    if constexpr (TransferFunction::kIsReading)
    {
        // A type tree may lack the field. The local then still holds the old size converted to
        // float, and m_FontSize is left alone rather than sent through that rounding.
        bool read = true;
        if constexpr (TransferFunction::kIsReadingByTypeTree)
            read = transfer.DidReadLastField();
        // Converting a float outside the integer's range is undefined, so infinite, NaN and huge
        // values become 0; 16.7 becomes 16.
        if (read)
            m_FontSize = std::isfinite(fontSize) && std::fabs(fontSize) < 2.0e9f ? static_cast<int32_t>(fontSize) : 0;
    }
    transfer.Transfer(m_Ascent, "m_Ascent", 1);
    bool descentStored = true;
    if constexpr (TransferFunction::kIsReadingByTypeTree)
        descentStored = !transfer.StoredVersionAtMost(4);
    // Up to version 4 no descent was stored. It follows from the two values read above: ascent 15
    // and line spacing 18 give -3.
    if (descentStored)
        transfer.Transfer(m_Descent, "m_Descent", 1);
    else
        m_Descent = m_Ascent - m_LineSpacing;
    transfer.Transfer(m_DefaultStyle, "m_DefaultStyle", 1);
    transfer.Transfer(m_FontNames, "m_FontNames", 1);
    transfer.Transfer(m_FallbackFonts, "m_FallbackFonts", 1);
    transfer.Align();
    transfer.Transfer(m_FontRenderingMode, "m_FontRenderingMode");
    // A damaged stream leaves no half-read character table behind.
    if constexpr (TransferFunction::kIsReading)
        if (transfer.GetCachedReader().HasError())
            m_CharacterRects.clear();
}

ORVAN_IMPLEMENT_SERIALIZE(Font)

void Font::RebuildCharacterIndex()
{
    // Builds the sorted index from the table. Missing indices and sizes are filled in through a
    // reference, so the table's records change too, while the index holds copies; a later change
    // to one does not reach the other.
    m_CharacterIndex.clear();
    m_CharacterIndex.reserve(m_CharacterRects.size());
    for (size_t i = 0; i < m_CharacterRects.size(); ++i)
    {
        CharacterInfo& record = m_CharacterRects[i];
        // An index with all bits set means none was given; the record's position in the table
        // takes its place.
        if (record.index == 0xFFFFFFFFu)
            record.index = static_cast<uint32_t>(i);
        if (record.size == 0)
            record.size = m_FontSize;
        m_CharacterIndex.push_back(record);
    }
    // The sort must be stable: std::unique keeps the first of equal keys, which is the first of
    // the table only if the sort kept their order.
    std::stable_sort(m_CharacterIndex.begin(), m_CharacterIndex.end(), &TextRendering::CharacterInfoLess);
    // Equal keys: the first record of the table is the one found.
    m_CharacterIndex.erase(std::unique(m_CharacterIndex.begin(), m_CharacterIndex.end(), &SameKey), m_CharacterIndex.end());
}

void Font::AwakeAfterLoad(int awakeMode)
{
    Super::AwakeAfterLoad(awakeMode);
    // Finishes a grid font. With 16 columns on a texture 256 wide, m_PixelScale goes from -16 to
    // 0.0625, quads become 16 by 16 pixels and an advance of 1 becomes 16. The scale is positive
    // afterwards, so a second awake does not scale again. Without a usable texture the scale is 1.
    if (m_PixelScale < 0.0f)
    {
        Texture* texture = GetTexturePointer();
        m_PixelScale = texture && texture->GetDataWidth() > 0 ? -m_PixelScale / static_cast<float>(texture->GetDataWidth()) : 1.0f;
        const float s = m_PixelScale;
        for (CharacterInfo& record : m_CharacterRects)
        {
            record.vert = TextRect{0.0f, 0.0f, 1.0f / s, -1.0f / s};
            record.advance /= s;
        }
        m_LineSpacing /= s;
    }
    // Must follow the scaling above, since the index copies the records.
    RebuildCharacterIndex();
    if (IsDynamic())
    {
        if (m_FontNames.empty())
        {
            ErrorStringObject("Font does not contain font names!", GetInstanceID());
            m_FontNames.push_back(core::string("Arial"));
        }
        LoadFontData(*this);
        // Empties the table and the index again: a dynamic font starts with no glyphs and draws
        // them on request.
        ResetCachedTexture();
        if (awakeMode == 0 || (awakeMode & 1))
            if (s_FontHooks.textureRebuilt)
                s_FontHooks.textureRebuilt(*this);
    }
    if (!(awakeMode & 1))
        RefreshAll3DText();
}

// Gives the index under which a character is stored: mode 2 folds A to Z to lower case, mode 1
// folds a to z to upper case, then the start offset comes off. With offset 32, 'A' gives 33
// without folding and 65 in mode 2.
uint32_t Font::GetCharacterIndex(uint32_t c) const
{
    int32_t value = static_cast<int32_t>(c);
    if (m_ConvertCase == 2 || m_ConvertCase == 1)
    {
        // The folding modes keep the low byte alone and read it as signed, so code 0xE9 becomes
        // -23 before the offset is taken off.
        value = static_cast<int8_t>(static_cast<uint8_t>(c & 0xFF));
        if (m_ConvertCase == 2 && value >= 'A' && value <= 'Z')
            value += 'a' - 'A';
        else if (m_ConvertCase == 1 && value >= 'a' && value <= 'z')
            value -= 'a' - 'A';
    }
    return static_cast<uint32_t>(value - m_AsciiStartOffset);
}

// Changes its arguments in place to the form the index uses. The default size is filled in before
// the override test, so asking a font with a fixed table for size 0 gives no warning.
void Font::NormaliseKey(int& size, uint32_t& style)
{
    if (size == 0)
        size = m_FontSize;
    if (size > TextRendering::kMaxFontSize)
        size = TextRendering::kMaxFontSize;
    if (!IsDynamic() && (style != 0 || size != m_FontSize))
    {
        WarningStringObject(kOverrideWarning, GetInstanceID());
        size = 0;
        style = 0;
    }
}

// The key must have been through NormaliseKey, or have its size filled in by the caller. Returns
// null when there is no exact match. The pointer goes into m_CharacterIndex and holds until the
// next insertion, rebuild or clear.
const CharacterInfo* Font::FindCharacter(uint32_t index, int size, uint32_t style, float scale) const
{
    CharacterInfo key;
    key.index = index;
    key.size = size;
    key.style = style;
    key.scale = scale;
    auto it = std::lower_bound(m_CharacterIndex.begin(), m_CharacterIndex.end(), key, &TextRendering::CharacterInfoLess);
    // lower_bound gives the first record not below the key; it is a match only if the key is not
    // below that record either.
    if (it == m_CharacterIndex.end() || TextRendering::CharacterInfoLess(key, *it))
        return nullptr;
    return &*it;
}

bool Font::GetCharacterInfo(uint32_t c, int size, uint32_t style, float scale, TextRect& quad, TextRect& uv, bool& flipped)
{
    NormaliseKey(size, style);
    const CharacterInfo* info = FindCharacter(GetCharacterIndex(c), size, style, scale);
    if (!info)
    {
        // The outputs are written on failure too, so a caller that ignores the result gets an
        // empty quad, not old values.
        quad = TextRect();
        uv = TextRect();
        flipped = false;
        return false;
    }
    quad = info->vert;
    uv = info->uv;
    flipped = info->flipped;
    return true;
}

float Font::GetCharacterAdvance(uint32_t c, int size, uint32_t style, float scale)
{
    NormaliseKey(size, style);
    const CharacterInfo* info = FindCharacter(GetCharacterIndex(c), size, style, scale);
    return info ? info->advance * m_Tracking : 0.0f;
}

// More than a query: a hit is stamped with the current frame, and CacheFontForText keeps the
// glyphs stamped this frame when it has to rebuild. The stamp goes on the index's record, not on
// its twin in m_CharacterRects.
bool Font::IsCharacterCached(uint32_t c, int size, uint32_t style, float scale)
{
    NormaliseKey(size, style);
    const CharacterInfo* info = FindCharacter(GetCharacterIndex(c), size, style, scale);
    if (!info)
        return false;
    const_cast<CharacterInfo*>(info)->lastUsedInFrame = CurrentFrame();
    return true;
}

// A dynamic font says yes to any code above the control characters without asking a font face, so
// a yes does not prove that a glyph can be drawn. Other fonts look in their table, with default
// size and style.
bool Font::HasCharacter(uint32_t c)
{
    if (IsDynamic())
        return c > 31;
    return IsCharacterCached(c, 0, 0, 1.0f);
}

// The font's own texture wins; without one, the main texture of the default material serves. Null
// when neither exists.
Texture* Font::GetTexturePointer() const
{
    if (Texture* texture = m_Texture)
        return texture;
    if (Material* material = m_DefaultMaterial)
        return material->GetTexture(FastPropertyName::GetOrCreate("_MainTex"));
    return nullptr;
}

InstanceID Font::GetTexture() const
{
    Texture* texture = GetTexturePointer();
    return texture ? texture->GetInstanceID() : 0;
}

// Records a glyph in both containers. The index stays sorted through insertion at the lower bound,
// so no new sort is needed; for a key already present the index keeps its old record, while the
// table still gets the new one.
void Font::AddCharacterInfoEntry(uint32_t c, const TextRect& uv, const TextRect& vert, bool flipped, int size, uint32_t style, float advance, float scale)
{
    CharacterInfo info;
    info.index = c - static_cast<uint32_t>(m_AsciiStartOffset);
    info.uv = uv;
    info.vert = vert;
    info.flipped = flipped;
    info.size = size == 0 ? m_FontSize : size;
    info.style = style;
    info.advance = advance;
    info.scale = scale;
    info.lastUsedInFrame = CurrentFrame();
    m_CharacterRects.push_back(info);
    auto it = std::lower_bound(m_CharacterIndex.begin(), m_CharacterIndex.end(), info, &TextRendering::CharacterInfoLess);
    if (it == m_CharacterIndex.end() || TextRendering::CharacterInfoLess(info, *it))
        m_CharacterIndex.insert(it, info);
}

// ---- The dynamic texture ----

void Font::ResetPacking()
{
    m_FreePositions.clear();
    m_FreePositions.push_back(PackPosition{0, 0});
    m_CurrentPosition = 0;
    m_PlacedRects.clear();
    // The squares are emptied but not freed, so the grid keeps its size and matches m_PackGridTile
    // still.
    for (std::vector<int32_t>& square : m_PackGrid)
        square.clear();
}

namespace
{
constexpr int kPackSquare = 32;
}

// Lists a placed rectangle in each 32 pixel square it touches, so that an overlap test need look
// only at squares nearby. With x 30 and width 40 the last pixel is 69, so it goes into columns 0,
// 1 and 2.
void Font::AddToPackGrid(int32_t rectIndex)
{
    const PackRect& r = m_PlacedRects[static_cast<size_t>(rectIndex)];
    const int n = (m_PackGridTile + kPackSquare - 1) / kPackSquare;
    // An empty rectangle still sits at its corner: the tests below can meet it there.
    const int x0 = std::max(r.x / kPackSquare, 0), x1 = std::min((r.x + std::max(r.width, 1) - 1) / kPackSquare, n - 1);
    const int y0 = std::max(r.y / kPackSquare, 0), y1 = std::min((r.y + std::max(r.height, 1) - 1) / kPackSquare, n - 1);
    for (int by = y0; by <= y1; ++by)
        for (int bx = x0; bx <= x1; ++bx)
            m_PackGrid[static_cast<size_t>(by) * static_cast<size_t>(n) + static_cast<size_t>(bx)].push_back(rectIndex);
}

// The grid is laid out for one tile size. When m_TileSize has changed it is made anew and the
// placed rectangles are entered again, so PackRectangle calls this before it searches.
void Font::EnsurePackGrid()
{
    if (m_PackGridTile == m_TileSize)
        return;
    m_PackGridTile = std::max(m_TileSize, 1);
    const size_t n = static_cast<size_t>((m_PackGridTile + kPackSquare - 1) / kPackSquare);
    m_PackGrid.assign(n * n, std::vector<int32_t>());
    for (size_t i = 0; i < m_PlacedRects.size(); ++i)
        AddToPackGrid(static_cast<int32_t>(i));
}

namespace
{
// The device's limit, but at most 4096. A missing hook or a limit that is not positive counts as
// 4096.
uint32_t LargestFontTexture()
{
    const int deviceMax = s_FontHooks.maxTextureSize ? s_FontHooks.maxTextureSize() : 4096;
    return static_cast<uint32_t>(std::min(deviceMax > 0 ? deviceMax : 4096, 4096));
}
}

// Makes the texture anew at the recorded size, blank, and forgets all glyphs. False means there is
// no usable empty texture: when the recorded size is too large the old texture and tables stay as
// they were, but a failure further down comes after the tables were cleared. Fonts that are not
// dynamic have nothing to do and return true.
bool Font::ResetCachedTexture()
{
    if (!IsDynamic())
        return true;
    const uint32_t maxSize = LargestFontTexture();
    if (m_TexWidth > maxSize || m_TexHeight > maxSize)
    {
        char message[512];
        std::snprintf(message, sizeof(message),
                      "Failed to update dynamic font (%s) texture; all the needed characters do not fit onto a single texture (max size %i). Try using less text or a smaller font size.",
                      GetName(), static_cast<int>(maxSize));
        ErrorStringObject(message, GetInstanceID());
        // The texture is left as it is: the recorded size stays its own, so the glyphs
        // placed in it (and those placed later) are addressed where they are.
        Texture* texture = m_Texture;
        if (texture && texture->GetDataWidth() > 0 && texture->GetDataHeight() > 0)
        {
            m_TexWidth = static_cast<uint32_t>(texture->GetDataWidth());
            m_TexHeight = static_cast<uint32_t>(texture->GetDataHeight());
        }
        else
            m_TexWidth = m_TexHeight = maxSize;
        return false;
    }
    // The rectangles point into the picture about to be erased, so both containers must go with
    // it.
    m_CharacterRects.clear();
    m_CharacterIndex.clear();
    Texture* texture = m_Texture;
    if (!texture || texture->GetClassID() != ClassID(Texture2D))
        return false;
    Texture2D* texture2D = static_cast<Texture2D*>(texture);
    // The glyphs go into the texture's own image, which is uploaded after each request.
    texture2D->SetIsReadable(true);
    if (!texture2D->InitTexture(static_cast<int>(m_TexWidth), static_cast<int>(m_TexHeight), kTexFormatAlpha8, 0, 1, 1))
        return false;
    ImageView image;
    if (!texture2D->GetImageReference(&image, 0, 0))
        return false;
    // The format has one byte per pixel, so a row is as many bytes as the image is wide.
    for (int y = 0; y < image.GetHeight(); ++y)
        std::memset(image.GetRow(y), 0, static_cast<size_t>(image.GetWidth()));
    texture2D->UpdateImageData();
    ResetPacking();
    // Set here and not in ResetPacking, which PackRectangle also calls when it moves on to the
    // next tile.
    m_TileIndex = 0;
    // A tile is about eight font sizes wide, rounded up to a power of two, and does not get
    // smaller unless the texture is narrower. Font size 16 asks for 128; size 40 asks for 512 but
    // gets 256 in a texture 256 wide.
    const uint32_t wanted = NextPowerOfTwo(static_cast<uint32_t>(std::max(8 * m_FontSize, 0)));
    m_TileSize = static_cast<int32_t>(std::min<uint32_t>(m_TexWidth, std::max<uint32_t>(static_cast<uint32_t>(m_TileSize), wanted)));
    return true;
}

// Doubles the smaller side, or the height when both are equal: 256 by 256, then 256 by 512, then
// 512 by 512. Only the recorded size changes here, so ResetCachedTexture must follow before
// anything is drawn.
void Font::GrowTexture(int glyphSize)
{
    if (m_TexWidth < m_TexHeight)
        m_TexWidth *= 2;
    else
        m_TexHeight *= 2;
    const uint32_t wanted = NextPowerOfTwo(static_cast<uint32_t>(std::max(4 * glyphSize, 0)));
    m_TileSize = static_cast<int32_t>(std::min<uint32_t>(m_TexWidth, std::max<uint32_t>(static_cast<uint32_t>(m_TileSize), wanted)));
}

// Tells whether a cell lies inside the tile and overlaps no placed rectangle. The right and lower
// edges are exclusive, so cells may touch.
bool Font::FitsAt(int x, int y, int cw, int ch) const
{
    if (x < 0 || y < 0 || x + cw > m_TileSize || y + ch > m_TileSize)
        return false;
    // The grid answers only for the tile size it was built for.
    if (m_PackGridTile != m_TileSize || cw <= 0 || ch <= 0)
    {
        // (An empty candidate can still lie inside a rectangle: the plain walk.)
        for (const PackRect& r : m_PlacedRects)
            if (x < r.x + r.width && r.x < x + cw && y < r.y + r.height && r.y < y + ch)
                return false;
        return true;
    }
    // Only the rectangles that touch the squares under this one can overlap it.
    const int n = (m_PackGridTile + kPackSquare - 1) / kPackSquare;
    const int x1 = std::min((x + cw - 1) / kPackSquare, n - 1), y1 = std::min((y + ch - 1) / kPackSquare, n - 1);
    for (int by = y / kPackSquare; by <= y1; ++by)
        for (int bx = x / kPackSquare; bx <= x1; ++bx)
            for (int32_t i : m_PackGrid[static_cast<size_t>(by) * static_cast<size_t>(n) + static_cast<size_t>(bx)])
            {
                const PackRect& r = m_PlacedRects[static_cast<size_t>(i)];
                if (x < r.x + r.width && r.x < x + cw && y < r.y + r.height && r.y < y + ch)
                    return false;
            }
    return true;
}

// As an ordered set inserts: nothing when present; the search's start keeps
// pointing at the same corner.
void Font::InsertFreePosition(const PackPosition& p)
{
    auto it = std::lower_bound(m_FreePositions.begin(), m_FreePositions.end(), p);
    if (it != m_FreePositions.end() && !(p < *it))
        return;
    const size_t at = static_cast<size_t>(it - m_FreePositions.begin());
    m_FreePositions.insert(it, p);
    // An insertion at or before the search's start moves that corner up by one place.
    if (at <= m_CurrentPosition)
        ++m_CurrentPosition;
}

// Finds a place for a cell, trying the free corners from the last success onwards, then from the
// beginning, then in the next tile. Returns false when the last tile is reached without success;
// the caller must then rebuild the texture. Tiles left behind are not searched again.
bool Font::PackRectangle(int cw, int ch, int& outX, int& outY)
{
    EnsurePackGrid();
    size_t start = std::min(m_CurrentPosition, m_FreePositions.size());
    for (;;)
    {
        size_t it = start;
        for (; it < m_FreePositions.size(); ++it)
        {
            PackPosition& p = m_FreePositions[it];
            // Rectangles are only added until the packing is reset, so a corner that refused one
            // size refuses anything at least as wide and as high. This skips the overlap test.
            if (cw >= p.failedWidth && ch >= p.failedHeight)
                continue;
            if (FitsAt(p.x, p.y, cw, ch))
                break;
            p.failedWidth = cw;
            p.failedHeight = ch;
        }
        if (it < m_FreePositions.size())
        {
            // Slide left, then up, as far as it still fits: to the nearest edge of a
            // rectangle beside it (the same place as stepping one pixel at a time).
            int x = m_FreePositions[it].x, y = m_FreePositions[it].y;
            // The rectangles to look at: all of them, or those of the squares of the
            // band beside (left of, then above) this one.
            const bool gridded = m_PackGridTile == m_TileSize && cw > 0 && ch > 0;
            const int n = (m_PackGridTile + kPackSquare - 1) / kPackSquare;
            auto forBand = [&](int bx0, int bx1, int by0, int by1, auto&& visit) {
                if (!gridded)
                {
                    for (const PackRect& r : m_PlacedRects)
                        visit(r);
                    return;
                }
                bx1 = std::min(bx1, n - 1), by1 = std::min(by1, n - 1);
                for (int by = std::max(by0, 0); by <= by1; ++by)
                    for (int bx = std::max(bx0, 0); bx <= bx1; ++bx)
                        for (int32_t i : m_PackGrid[static_cast<size_t>(by) * static_cast<size_t>(n) + static_cast<size_t>(bx)])
                            visit(m_PlacedRects[static_cast<size_t>(i)]);
            };
            // The nearest right edge, among rectangles sharing rows with the cell, that is not
            // beyond x. With x 40 and edges at 12 and 30 the cell moves to 30; with none it moves
            // to 0.
            int stopX = 0;
            forBand(0, x / kPackSquare, y / kPackSquare, (y + ch - 1) / kPackSquare, [&](const PackRect& r) {
                if (r.y < y + ch && y < r.y + r.height && r.x + r.width <= x)
                    stopX = std::max(stopX, r.x + r.width);
            });
            x = stopX;
            // Done after the slide to the left, because which rectangles lie above depends on the
            // new x.
            int stopY = 0;
            forBand(x / kPackSquare, (x + cw - 1) / kPackSquare, 0, y / kPackSquare, [&](const PackRect& r) {
                if (r.x < x + cw && x < r.x + r.width && r.y + r.height <= y)
                    stopY = std::max(stopY, r.y + r.height);
            });
            y = stopY;
            m_PlacedRects.push_back(PackRect{x, y, cw, ch});
            AddToPackGrid(static_cast<int32_t>(m_PlacedRects.size() - 1));
            // The used corner goes and the search position is set to the one after it before the
            // new corners go in, since InsertFreePosition adjusts that position.
            m_FreePositions.erase(m_FreePositions.begin() + static_cast<std::ptrdiff_t>(it));
            m_CurrentPosition = it;
            // The cell opens two new corners, to its right and below it. A corner on the tile's
            // edge has no room and is left out.
            if (x + cw < m_TileSize)
                InsertFreePosition(PackPosition{x + cw, y});
            if (y + ch < m_TileSize)
                InsertFreePosition(PackPosition{x, y + ch});
            outX = x;
            outY = y;
            return true;
        }
        if (start != 0)
        {
            start = 0;
            continue;
        }
        // A texture 512 wide and 1024 high with tiles of 256 has 4 times 2, so 8 tiles, numbered 0
        // to 7.
        const int tiles = static_cast<int>((m_TexHeight / static_cast<uint32_t>(m_TileSize)) * (m_TexWidth / static_cast<uint32_t>(m_TileSize)));
        if (m_TileIndex + 1 >= tiles)
            return false;
        ++m_TileIndex;
        ResetPacking();
        start = 0;
    }
}

// During a rebuild, finds a glyph in the copy of the old texture and gives back what rendering it
// would have given, without padding. False sends the caller to RenderGlyph. The pixels belong to
// the copy, whose rows are pitch bytes apart.
bool Font::FindReusableGlyph(uint32_t c, int size, uint32_t style, float scale, const uint8_t*& pixels, int& width, int& rows, int& pitch, TextRect& quad,
                             float& advance, bool& flipped) const
{
    if (!m_GlyphReuse)
        return false;
    // The same default and cap as in the stored keys; otherwise the search would miss.
    if (size == 0)
        size = m_FontSize;
    size = std::min(size, static_cast<int>(TextRendering::kMaxFontSize));
    CharacterInfo key;
    key.index = GetCharacterIndex(c);
    key.size = size;
    key.style = style;
    key.scale = scale;
    const std::vector<CharacterInfo>& index = m_GlyphReuse->index;
    auto it = std::lower_bound(index.begin(), index.end(), key, &TextRendering::CharacterInfoLess);
    if (it == index.end() || TextRendering::CharacterInfoLess(key, *it))
        return false;
    // The cell back from its texture rectangle (powers of two: exact), then the padding off.
    const int P = m_CharacterPadding, W = m_GlyphReuse->width, H = m_GlyphReuse->height;
    // With a copy 256 wide, a stored width of 0.0625 gives a cell of 16, and padding 1 leaves a
    // glyph 14 wide.
    const int cellW = static_cast<int>(std::lround(it->uv.width * static_cast<float>(W)));
    const int cellH = static_cast<int>(std::lround(-it->uv.height * static_cast<float>(H)));
    const int tx = static_cast<int>(std::lround(it->uv.x * static_cast<float>(W)));
    // The stored y is the row just past the cell and the height is negative, so the first row is
    // found by taking the cell's height off.
    const int ty = static_cast<int>(std::lround(it->uv.y * static_cast<float>(H))) - cellH;
    width = cellW - 2 * P;
    rows = cellH - 2 * P;
    // A cell that does not lie wholly inside the copy is refused, so the pointer below stays
    // within the pixels.
    if (width < 0 || rows < 0 || tx < 0 || ty < 0 || tx + cellW > W || ty + cellH > H)
        return false;
    pixels = width * rows != 0 ? &m_GlyphReuse->pixels[static_cast<size_t>(ty + P) * static_cast<size_t>(W) + static_cast<size_t>(tx + P)] : nullptr;
    pitch = W;
    // Takes off the padding that AddCharacterToTexture put on, because that method adds it again.
    quad = TextRect{it->vert.x + static_cast<float>(P), it->vert.y - static_cast<float>(P), it->vert.width - static_cast<float>(2 * P),
                    it->vert.height + static_cast<float>(2 * P)};
    advance = it->advance;
    flipped = it->flipped;
    return true;
}

// Draws one glyph, or copies it from the old texture, packs it and records it. Returns false only
// when there is no room. A glyph without pixels is packed and recorded as well, so it is not asked
// for again. The image changes in memory alone; CacheFontForText uploads it once per request.
bool Font::AddCharacterToTexture(uint32_t c, int size, uint32_t style, float scale)
{
    int width = 0, rows = 0, pitch = 0;
    TextRect q;
    float advance = 0.0f;
    bool flipped = false;
    const uint8_t* pixels = nullptr;
    std::vector<uint8_t> scratch;
    const bool reused = FindReusableGlyph(c, size, style, scale, pixels, width, rows, pitch, q, advance, flipped);
    if (!reused)
    {
        RenderedGlyph glyph;
        // The default style affects the drawing only. The record keeps the style that was asked
        // for, so later lookups with it succeed.
        RenderGlyph(*this, c, size, scale, style | m_DefaultStyle, glyph);
        width = glyph.width, rows = glyph.rows, pitch = glyph.pitch;
        q = glyph.quad;
        advance = glyph.advance;
        // A size without pixels counts as a failed drawing: the glyph becomes empty and takes no
        // advance.
        if (!glyph.buffer && width * rows != 0)
        {
            width = rows = 0;
            advance = 0.0f;
        }
        if (pitch < 0)
            pitch = -pitch;
        pixels = glyph.buffer;
    }
    if (reused)
    {
        // Stored as it was: transposed already when it is flipped.
    }
    else if (pixels && width > rows)
    {
        // Wide glyphs are stored transposed: tall cells pack better into square tiles.
        scratch.resize(static_cast<size_t>(width) * static_cast<size_t>(rows));
        // Pixel (i, j) goes to row width - 1 - i, column rows - 1 - j. In a glyph 3 wide and 2
        // high, the first pixel lands in row 2, column 1. The quad keeps its shape; flipped tells
        // the user of the record that the picture is turned.
        for (int j = 0; j < rows; ++j)
            for (int i = 0; i < width; ++i)
                scratch[static_cast<size_t>(width - 1 - i) * static_cast<size_t>(rows) + static_cast<size_t>(rows - 1 - j)] =
                    pixels[static_cast<size_t>(j) * static_cast<size_t>(pitch) + static_cast<size_t>(i)];
        std::swap(width, rows);
        pitch = width;
        flipped = true;
        pixels = scratch.data();
    }
    else if (pixels && pitch > width)
    {
        scratch.resize(static_cast<size_t>(width) * static_cast<size_t>(rows));
        for (int j = 0; j < rows; ++j)
            std::memcpy(&scratch[static_cast<size_t>(j) * static_cast<size_t>(width)], pixels + static_cast<size_t>(j) * static_cast<size_t>(pitch),
                        static_cast<size_t>(width));
        pitch = width;
        pixels = scratch.data();
    }
    const int P = m_CharacterPadding, G = m_CharacterSpacing;
    // Grows the quad by the padding on all four sides; the height is negative, so it grows by
    // subtraction.
    q.x -= static_cast<float>(P);
    q.y += static_cast<float>(P);
    q.width += static_cast<float>(2 * P);
    q.height -= static_cast<float>(2 * P);
    // The spacing belongs to the packed cell but not to the recorded rectangle. A glyph 10 by 14
    // with padding 1 and spacing 1 takes 13 by 17 pixels and is recorded as 12 by 16.
    const int cw = width + G + 2 * P, ch = rows + G + 2 * P;
    int x = 0, y = 0;
    if (!PackRectangle(cw, ch, x, y))
        return false;
    // Tiles are numbered along a row, then down. In a texture 512 wide with tiles of 256, tile 3
    // gives F 768: column offset 256 and row 1, so y starts at 256.
    const uint32_t F = static_cast<uint32_t>(m_TileSize) * static_cast<uint32_t>(m_TileIndex);
    const int tx = x + static_cast<int>(F % m_TexWidth);
    const int ty = y + m_TileSize * static_cast<int>(F / m_TexWidth);
    if (pixels)
    {
        Texture* texture = m_Texture;
        ImageView image;
        if (texture && texture->GetClassID() == ClassID(Texture2D) && static_cast<Texture2D*>(texture)->GetImageReference(&image, 0, 0) &&
            tx + P + width <= image.GetWidth() && ty + P + rows <= image.GetHeight())
            for (int j = 0; j < rows; ++j)
                std::memcpy(image.GetRow(ty + P + j) + tx + P, pixels + static_cast<size_t>(j) * static_cast<size_t>(pitch), static_cast<size_t>(width));
    }
    const float W = static_cast<float>(m_TexWidth), H = static_cast<float>(m_TexHeight);
    // Starts at the lower edge with a negative height; FindReusableGlyph relies on this form to
    // get the cell back.
    const TextRect uv{static_cast<float>(tx) / W, static_cast<float>(ty + rows + 2 * P) / H, static_cast<float>(width + 2 * P) / W,
                      -static_cast<float>(rows + 2 * P) / H};
    AddCharacterInfoEntry(c, uv, q, flipped, size, style, advance, scale);
    return true;
}

// Makes sure the glyphs of a text are in the texture, changes being its format tags in order of
// position. False means that they do not all fit or that the texture could not be made. After a
// rebuild the rectangles of earlier texts are out of date, so the refresh callbacks run before
// this returns.
bool Font::CacheFontForText(const uint16_t* chars, int count, int size, uint32_t style, const std::vector<TextRendering::TextFormatChange>* changes, float scale)
{
    if (!IsDynamic())
        return true;
    if (!static_cast<Texture*>(m_Texture) && !ResetCachedTexture())
        return false;

    std::vector<CharacterInfo> needed;   // sorted like the character index, unique keys
    int largest = 0;
    double sumSquares = 0.0;
    auto addKey = [&](const CharacterInfo& key) {
        auto it = std::lower_bound(needed.begin(), needed.end(), key, &TextRendering::CharacterInfoLess);
        if (it != needed.end() && !TextRendering::CharacterInfoLess(key, *it))
            return;
        // The sum of squared sizes stands for the area needed, so each key must count once.
        needed.insert(it, key);
        largest = std::max(largest, key.size);
        sumSquares += static_cast<double>(key.size) * static_cast<double>(key.size);
    };
    {
        struct Format
        {
            int size;
            uint32_t style;
        };
        std::vector<Format> stack{Format{size, style}};
        size_t next = 0;
        for (int k = 0; k < count;)
        {
            // Applies the tags that start at or before k and steps over their characters. For
            // "<b>x</b>", k goes from 0 to 3, x is taken as bold, and the closing tag at 4 takes k
            // to 8, the end.
            while (changes && next < changes->size() && (*changes)[next].position <= k)
            {
                const TextRendering::TextFormatChange& change = (*changes)[next++];
                if (change.flags & TextRendering::kFormatClosing)
                {
                    // The text's own format at the bottom stays, so a surplus closing tag does no
                    // harm and back() is always valid.
                    if (stack.size() > 1)
                        stack.pop_back();
                }
                else
                {
                    Format f = stack.back();
                    if (change.flags & TextRendering::kFormatBold)
                        f.style |= TextRendering::kStyleBold;
                    if (change.flags & TextRendering::kFormatItalic)
                        f.style |= TextRendering::kStyleItalic;
                    if (change.flags & TextRendering::kFormatSize)
                        f.size = change.size;
                    stack.push_back(f);
                }
                k += change.length;
            }
            if (k >= count)
                break;
            CharacterInfo key;
            key.index = GetCharacterIndex(chars[k]);
            key.size = std::min(stack.back().size == 0 ? m_FontSize : stack.back().size, TextRendering::kMaxFontSize);
            key.style = stack.back().style;
            key.scale = scale;
            addKey(key);
            ++k;
        }
    }

    bool rebuilt = false;
    GlyphReuse reuse;
    struct ReuseEnd
    {
        // m_GlyphReuse points at a local variable, so it is cleared on every way out. Declared
        // after reuse, this object is destroyed before it.
        GlyphReuse*& slot;
        ~ReuseEnd() { slot = nullptr; }
    } reuseEnd{m_GlyphReuse};
    for (;;)
    {
        bool modified = false, complete = true;
        for (const CharacterInfo& key : needed)
        {
            // Adds the start offset back to get the character code. Control characters get no
            // glyph. The cache test also stamps the glyphs found, which keeps them through a
            // rebuild.
            const uint32_t code = (key.index + static_cast<uint32_t>(m_AsciiStartOffset)) % 65536u;
            if (code < 32 || IsCharacterCached(code, key.size, key.style, key.scale))
                continue;
            if (!AddCharacterToTexture(code, key.size, key.style, key.scale))
            {
                complete = false;
                break;
            }
            modified = true;
        }
        if (complete)
        {
            // One upload serves all glyphs added in this pass.
            if (modified)
                if (Texture* texture = m_Texture; texture && texture->GetClassID() == ClassID(Texture2D))
                    static_cast<Texture2D*>(texture)->UpdateImageData();
            if (rebuilt)
            {
                // Refreshing the texts may lead to a further rebuild, whose notice then runs at
                // depth 2 and stays quiet; the outermost one, at depth 1, tells the listeners
                // once.
                ++s_RebuildDepth;
                RefreshAll3DText();
                const int depth = s_RebuildDepth--;
                if (depth == 1 && s_FontHooks.textureRebuilt)
                    s_FontHooks.textureRebuilt(*this);
            }
            return true;
        }
        // The largest size as drawn, rounded: size 20 at scale 1.5 gives 30.
        const int growSize = static_cast<int>(std::floor(static_cast<float>(largest) * scale + 0.5f));
        const int32_t tileBefore = m_TileSize;
        if (rebuilt)
            GrowTexture(growSize);
        else
        {
            // First failure: keep what this frame uses, size the texture once for all of it.
            const uint32_t frame = CurrentFrame();
            const std::vector<CharacterInfo> current = m_CharacterIndex;
            for (const CharacterInfo& record : current)
                if (record.lastUsedInFrame == frame)
                {
                    // The key is built afresh from four fields, leaving the old rectangles behind.
                    CharacterInfo key;
                    key.index = record.index;
                    key.size = record.size;
                    key.style = record.style;
                    key.scale = record.scale;
                    addKey(key);
                }
            double total = 0.0;
            for (const CharacterInfo& record : m_CharacterRects)
                total += static_cast<double>(record.size) * static_cast<double>(record.size);
            const double area = static_cast<double>(m_TexWidth) * static_cast<double>(m_TexHeight);
            // Measures how well the present glyphs fill the texture. With 40000 in squared sizes
            // on 256 by 256 the density is about 0.61; 60000 needed then asks for some 108134
            // pixels with the tenth added, so the texture grows once, to 256 by 512. With no
            // glyphs to measure, 2 is assumed.
            const double density = total >= 1.0 ? total / area : 2.0;
            const double neededArea = std::floor(sumSquares / density * 1.1 + 0.5);
            // The estimate is rough: it grows the texture up to the largest size at most, and
            // packing there decides; only a failure at the largest size is reported.
            const uint32_t limit = LargestFontTexture();
            // The second condition looks at the side that GrowTexture would double. If no growth
            // is needed, the rebuild at the same size still makes room by dropping glyphs not used
            // this frame.
            while (neededArea > static_cast<double>(m_TexWidth) * static_cast<double>(m_TexHeight) &&
                   (m_TexWidth < m_TexHeight ? m_TexWidth : m_TexHeight) * 2 <= limit)
                GrowTexture(growSize);
        }
        // The glyphs drawn so far stay readable in a copy of the old texture: a
        // glyph kept is copied back from there, not rasterised again.
        if (!m_GlyphReuse)
            if (Texture* texture = m_Texture; texture && texture->GetClassID() == ClassID(Texture2D))
            {
                ImageView image;
                if (static_cast<Texture2D*>(texture)->GetImageReference(&image, 0, 0) && image.GetWidth() > 0 && image.GetHeight() > 0)
                {
                    reuse.width = image.GetWidth();
                    reuse.height = image.GetHeight();
                    reuse.pixels.resize(static_cast<size_t>(reuse.width) * static_cast<size_t>(reuse.height));
                    for (int y = 0; y < reuse.height; ++y)
                        std::memcpy(&reuse.pixels[static_cast<size_t>(y) * static_cast<size_t>(reuse.width)], image.GetRow(y), static_cast<size_t>(reuse.width));
                    // Taken along with the pixels before ResetCachedTexture clears both. A later
                    // pass keeps this first copy, because the texture then holds only part of the
                    // glyphs.
                    reuse.index = m_CharacterIndex;
                    m_GlyphReuse = &reuse;
                }
            }
        if (!ResetCachedTexture())
        {
            // When the size is refused, ResetCachedTexture restores the recorded texture size but
            // not the tile size, and the glyphs already placed are addressed by the old one.
            m_TileSize = tileBefore;
            // A rebuild of this request already emptied the texture: the texts that drew
            // from it are told to ask for their glyphs again.
            if (rebuilt)
            {
                if (Texture* texture = m_Texture; texture && texture->GetClassID() == ClassID(Texture2D))
                    static_cast<Texture2D*>(texture)->UpdateImageData();
                ++s_RebuildDepth;
                RefreshAll3DText();
                const int depth = s_RebuildDepth--;
                if (depth == 1 && s_FontHooks.textureRebuilt)
                    s_FontHooks.textureRebuilt(*this);
            }
            return false;
        }
        // From here on a failure grows the texture by one step, so the loop ends at the latest
        // when the largest size is passed and the reset fails.
        rebuilt = true;
    }
}
} // namespace TextRenderingPrivate
