/*
 * Finds a FreeType face that has a given character and renders that glyph to 8-bit coverage.
 * RenderGlyph walks a font's names, then the default names, then the built-in font. For a name,
 * the face comes from the font's own cache, from a fallback font's open faces, or from the system
 * font table, which keeps the platform's answers, misses included. InitializeFreeType must run
 * before a face can be opened, and font caches must be destroyed before CleanupFreeType, because
 * closing the library also closes the faces they point to. The library, scratch bitmap and
 * last-sized face are shared by the whole process without a lock.
 */
#include "Runtime/Text/FontFaces.h"

#include <cmath>
#include <cstring>
#include <map>
#include <set>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BITMAP_H
#include FT_MODULE_H

#include "Platform/SystemFonts/SystemFonts.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/Memory.h"
#include "Runtime/Loading/Resources/BuiltinResourceManager.h"

namespace TextRenderingPrivate
{
namespace
{
// Identifies a face by family name and style bits. Names compare byte by byte, so case matters,
// and the style decides only between equal names.
struct FontFaceKey
{
    core::string name;
    uint32_t style = 0;
    bool operator<(const FontFaceKey& o) const
    {
        const int c = std::strcmp(name.c_str(), o.name.c_str());
        return c != 0 ? c < 0 : style < o.style;
    }
};

// Where a key's face can be opened. A miss is stored as an entry too, so that the platform is not
// asked for the same key again.
struct SystemFontEntry
{
    std::string path;   // empty: no such font
    // Position within a collection file that holds several faces; 0 for the first or only one.
    int faceIndex = 0;
};

FT_Library s_Library = nullptr;
// The record s_Library allocates through. FreeType keeps the pointer, not a copy, so it is freed
// only after the library.
FT_Memory s_LibraryMemory = nullptr;
// Set even when creating the library failed; test s_Library to learn whether there is one.
bool s_LibraryInitialized = false;
// Target for converting bitmaps that are not 8-bit gray. It is reused, so a converted glyph lasts
// only until the next conversion.
FT_Bitmap s_Scratch;
bool s_ScratchCreated = false;
std::map<FontFaceKey, SystemFontEntry>* s_SystemFonts = nullptr;
std::set<std::string>* s_ScannedFiles = nullptr;
std::vector<core::string>* s_DefaultFallbacks = nullptr;
SystemFontLookupFunction s_Lookup = &LookupSystemFont;
Font* (*s_BuiltinGetter)() = nullptr;
// The face and character size the last glyph was rendered at: setting the size
// again costs more than a small glyph, so a run of one size sets it once.
// Forgotten whenever a face is closed or sized elsewhere, so a face made at a
// freed one's address is never taken for it.
FT_Face s_SizedFace = nullptr;
FT_F26Dot6 s_SizedCharSize = 0;

// FreeType's heap goes through these three callbacks. They must agree on the label and the
// alignment of 16, since a block from one is resized or freed by another.
void* FontAlloc(FT_Memory, long size) { return ORVAN_MALLOC_ALIGNED(kMemFont, static_cast<size_t>(size), 16); }
void FontFree(FT_Memory, void* block) { ORVAN_FREE(kMemFont, block); }
void* FontRealloc(FT_Memory, long, long newSize, void* block)
{
    return ::ReallocateMemory(block, static_cast<size_t>(newSize), 16, kMemFont, 0, "", __LINE__);
}

// Creates a library on a copy of the memory record, kept for the library's life.
FT_Error InitFreeTypeOnRecord(FT_Library* library, const FT_MemoryRec_& record)
{
    FT_Memory copy = static_cast<FT_Memory>(ORVAN_MALLOC_ALIGNED(kMemFont, sizeof(FT_MemoryRec_), 16));
    if (!copy)
    {
        ErrorString("FT_Init_FreeType: cannot allocate memory manager");
        return FT_Err_Unimplemented_Feature;
    }
    *copy = record;
    // On failure the copy is freed here and s_LibraryMemory stays unset, so clean-up has nothing
    // left to release.
    const FT_Error error = FT_New_Library(copy, library);
    if (error)
    {
        ORVAN_FREE(kMemFont, copy);
        return error;
    }
    // FT_New_Library registers no modules; without the default font drivers and rasterisers no
    // face could be opened or rendered.
    FT_Add_Default_Modules(*library);
    s_LibraryMemory = copy;
    return 0;
}

// Accepts null, which is what s_Library holds after a failed start.
void ReleaseFreeType(FT_Library library)
{
    if (!library)
        return;
    s_SizedFace = nullptr;
    FT_Done_Library(library);
    // The record goes last, because FT_Done_Library still frees its own blocks through it.
    ORVAN_FREE(kMemFont, s_LibraryMemory);
    s_LibraryMemory = nullptr;
}

// Creates the scanned-file set together with the table, so code that has called this may use
// s_ScannedFiles without a null check.
std::map<FontFaceKey, SystemFontEntry>& SystemFonts()
{
    if (!s_SystemFonts)
        s_SystemFonts = new std::map<FontFaceKey, SystemFontEntry>();
    if (!s_ScannedFiles)
        s_ScannedFiles = new std::set<std::string>();
    return *s_SystemFonts;
}

uint32_t StyleBitsOf(FT_Face face)
{
    uint32_t bits = 0;
    if (face->style_flags & FT_STYLE_FLAG_ITALIC)
        bits |= TextRendering::kStyleItalic;
    if (face->style_flags & FT_STYLE_FLAG_BOLD)
        bits |= TextRendering::kStyleBold;
    return bits;
}
} // namespace

// Owned by one Font through m_FaceCache: CacheOf creates it on first use and DestroyFaceCache
// closes its faces. A null face records a file that could not be opened, and stops another
// attempt.
struct FontFaceCache
{
    std::map<FontFaceKey, FT_Face> faces;   // an entry may hold no face
};

namespace
{
FontFaceCache& CacheOf(Font& font)
{
    if (!font.m_FaceCache)
        font.m_FaceCache = new FontFaceCache();
    return *font.m_FaceCache;
}

// Enters every scalable, named face of a file that the table lacks (the first file keeps a key).
void ScanFontFile(const std::string& path)
{
    std::map<FontFaceKey, SystemFontEntry>& table = SystemFonts();
    // The real count is known only once a face is open. A collection of three starts with count 1,
    // learns 3 from index 0 and goes on to 1 and 2; if index 0 fails, the loop ends there.
    long count = 1;
    for (long i = 0; i < count; ++i)
    {
        FT_Face face = nullptr;
        if (FT_New_Face(s_Library, path.c_str(), i, &face) != 0)
            continue;
        count = face->num_faces;
        if (face->family_name && FT_IS_SCALABLE(face))
        {
            FontFaceKey key{core::string(face->family_name), StyleBitsOf(face)};
            if (!table.count(key))
                table[key] = SystemFontEntry{path, static_cast<int>(i)};
        }
        s_SizedFace = nullptr;
        FT_Done_Face(face);
    }
}

// Resolves a key through the system table and opens its face into this font's cache. A table miss
// returns null without a cache entry; the table itself answers the next request.
FT_Face SystemFontFace(Font& font, const FontFaceKey& key)
{
    std::map<FontFaceKey, SystemFontEntry>& table = SystemFonts();
    auto it = table.find(key);
    if (it == table.end())
    {
        const SystemFontMatch match = s_Lookup(key.name.c_str(), (key.style & TextRendering::kStyleBold) != 0, (key.style & TextRendering::kStyleItalic) != 0);
        if (match.path.empty())
            table[key] = SystemFontEntry{};
        else
        {
            // A scan enters all usable faces of a file at once, so another key that leads to the
            // same file needs no second scan.
            if (!s_ScannedFiles->count(match.path))
            {
                ScanFontFile(match.path);
                s_ScannedFiles->insert(match.path);
            }
            if (match.familyName == key.name.c_str())
            {
                // The platform named this family, but the scan found no face with this exact name
                // and style, so the key becomes a miss.
                if (!table.count(key))
                    table[key] = SystemFontEntry{};
            }
            else
            {
                // The platform answered under another family name. The key becomes an alias of the
                // entry the scan made for that name; italic counts 2 and bold 1, so a bold italic
                // match is looked up with style 3.
                const FontFaceKey reported{core::string(match.familyName.c_str()), (match.italic ? 2u : 0u) + (match.bold ? 1u : 0u)};
                auto found = table.find(reported);
                if (found != table.end())
                    table[key] = found->second;
                else
                {
                    // The file holds no face under the reported key either, so both keys are
                    // remembered as misses.
                    table[key] = SystemFontEntry{};
                    table[reported] = SystemFontEntry{};
                }
            }
        }
        it = table.find(key);
    }
    if (it->second.path.empty() || !s_Library)
        return nullptr;
    FT_Face face = nullptr;
    if (FT_New_Face(s_Library, it->second.path.c_str(), it->second.faceIndex, &face) != 0)
        face = nullptr;
    // A failed open is stored as null, which makes FaceForKey return null at once next time.
    CacheOf(font).faces[key] = face;
    return face;
}

// A cached null ends the search as well. A face found in a fallback font stays owned by that font
// and is not entered in this cache, so it is never closed twice.
FT_Face FaceForKey(Font& font, const FontFaceKey& key)
{
    FontFaceCache& cache = CacheOf(font);
    auto it = cache.faces.find(key);
    if (it != cache.faces.end())
        return it->second;
    for (const PPtr<Font>& fallbackRef : font.m_FallbackFonts)
    {
        Font* fallback = fallbackRef;
        // Only faces a fallback has already opened are considered; nothing is opened on its
        // behalf.
        if (!fallback || !fallback->m_FaceCache)
            continue;
        auto found = fallback->m_FaceCache->faces.find(key);
        if (found != fallback->m_FaceCache->faces.end())
            return found->second;
    }
    return SystemFontFace(font, key);
}

// Tries the exact style first, then the plain face of the same name, whose missing bold or italic
// RenderGlyph imitates. The recursion passes style 0, so it goes one level deep at most.
FT_Face FaceWithCharacter(Font& font, const FontFaceKey& key, uint32_t c)
{
    FT_Face face = FaceForKey(font, key);
    if (face)
    {
        const FT_UInt glyph = FT_Get_Char_Index(face, c);
        // Index 0 is FreeType's answer for a character the face lacks.
        if (glyph != 0 && static_cast<FT_Long>(glyph) < face->num_glyphs)
            return face;
    }
    if (key.style != 0)
        return FaceWithCharacter(font, FontFaceKey{key.name, 0}, c);
    return nullptr;
}

// Cuts the first occurrence of part out of the name and adds its style bit; without an occurrence
// both stay as they are.
void RemoveFirst(core::string& name, const char* part, uint32_t bit, uint32_t& style)
{
    const char* at = std::strstr(name.c_str(), part);
    if (!at)
        return;
    const size_t offset = static_cast<size_t>(at - name.c_str());
    core::string stripped(name.c_str(), offset);
    stripped += core::string(at + std::strlen(part));
    name = stripped;
    style |= bit;
}

FT_Face FindFaceForCharacter(Font& font, uint32_t style, uint32_t c)
{
    if (!s_Library)
        return nullptr;
    for (const core::string& name : font.m_FontNames)
    {
        if (FT_Face face = FaceWithCharacter(font, FontFaceKey{name, style}, c))
            return face;
        // Names may carry their style. "Fam Bold Italic" becomes "Fam Italic", then "Fam", with
        // both bits set. A name without these words yields the same key again, which the cache or
        // table answers without a new lookup.
        core::string bare = name;
        uint32_t bareStyle = style;
        RemoveFirst(bare, " Bold", TextRendering::kStyleBold, bareStyle);
        RemoveFirst(bare, " Italic", TextRendering::kStyleItalic, bareStyle);
        if (FT_Face face = FaceWithCharacter(font, FontFaceKey{bare, bareStyle}, c))
            return face;
    }
    for (const core::string& name : GetDefaultFallbackNames())
        if (FT_Face face = FaceWithCharacter(font, FontFaceKey{name, style}, c))
            return face;
    return nullptr;
}

// Null until the built-in resources are ready; RenderGlyph then simply has no last resort.
Font* DefaultBuiltinFont()
{
    BuiltinResourceManager& resources = GetBuiltinResourceManager();
    if (!resources.IsReady())
        return nullptr;
    return resources.GetResource<Font>("Arial.ttf");
}
} // namespace

void InitializeFreeType()
{
    if (!s_DefaultFallbacks)
        s_DefaultFallbacks = new std::vector<core::string>();
    FT_MemoryRec_ record;
    record.user = nullptr;
    record.alloc = &FontAlloc;
    record.free = &FontFree;
    record.realloc = &FontRealloc;
    if (InitFreeTypeOnRecord(&s_Library, record) != 0)
    {
        s_Library = nullptr;
        ErrorString("Could not initialize FreeType");
    }
    s_LibraryInitialized = true;
}

void CleanupFreeType()
{
    // The scratch buffer was allocated through the library, so it must go while the library still
    // exists.
    if (s_ScratchCreated)
    {
        FT_Bitmap_Done(s_Library, &s_Scratch);
        s_ScratchCreated = false;
    }
    if (s_LibraryInitialized)
    {
        ReleaseFreeType(s_Library);
        s_Library = nullptr;
        s_LibraryInitialized = false;
    }
    delete s_SystemFonts;
    s_SystemFonts = nullptr;
    delete s_ScannedFiles;
    s_ScannedFiles = nullptr;
    delete s_DefaultFallbacks;
    s_DefaultFallbacks = nullptr;
}

bool IsFreeTypeAvailable() { return s_Library != nullptr; }

// Fills the list on first use, since InitializeFreeType creates it empty. The reference is valid
// until CleanupFreeType deletes the list.
const std::vector<core::string>& GetDefaultFallbackNames()
{
    if (!s_DefaultFallbacks)
        s_DefaultFallbacks = new std::vector<core::string>();
    if (s_DefaultFallbacks->empty())
    {
        static const char* const kNames[] = {
            "Arial", "Arial Unicode MS", "Helvetica Neue", "Microsoft Sans Serif", "Microsoft YaHei", "Gulim", "Malgun Gothic", "MS Gothic",
            "Nirmala UI",
            // The platform's own list.
            "Hiragino Kaku Gothic ProN", "Heiti TC", "Heiti SC", "Apple SD Gothic Neo", ".Sukhumvit Set UI", "AppleGothic", "Noto Sans Yi",
            "Helvetica", "Helvetica Neue", "Arial Hebrew", "Kohinoor Devanagari", "Kohinoor Bangla", "Kohinoor Telugu", "Lao Sangam MN",
            ".LastResort",
            "LastResort"};
        for (const char* name : kNames)
            s_DefaultFallbacks->push_back(core::string(name));
    }
    return *s_DefaultFallbacks;
}

// Embedded data is opened only while the cache is empty, so a repeated call does not open it
// twice. FreeType reads from m_FontData without copying it, so the data must stay unchanged until
// DestroyFaceCache has run.
void LoadFontData(Font& font)
{
    FontFaceCache& cache = CacheOf(font);
    if (!font.m_FontData.empty() && cache.faces.empty() && s_Library)
    {
        FT_Face face = nullptr;
        if (FT_New_Memory_Face(s_Library, reinterpret_cast<const FT_Byte*>(font.m_FontData.data()), static_cast<FT_Long>(font.m_FontData.size()), 0, &face) != 0)
            ErrorString("Failed to load font from memory");
        else
        {
            const core::string family(face->family_name ? face->family_name : "Unreadeable font name.");
            // The embedded family goes first in the names, so the search reaches the embedded face
            // before any system font.
            if (font.m_FontNames.empty() || font.m_FontNames[0] != family)
                font.m_FontNames.insert(font.m_FontNames.begin(), family);
            const uint32_t bits = StyleBitsOf(face);
            cache.faces[FontFaceKey{family, bits}] = face;
            if (bits != 0)
            {
                // A bold or italic file also has to answer for style 0, which both the metrics
                // below and the plain retry ask for. It is opened a second time because sharing
                // one face between two entries would close it twice.
                FT_Face plain = nullptr;
                if (FT_New_Memory_Face(s_Library, reinterpret_cast<const FT_Byte*>(font.m_FontData.data()), static_cast<FT_Long>(font.m_FontData.size()), 0, &plain) == 0)
                    cache.faces[FontFaceKey{family, 0}] = plain;
            }
        }
    }
    // A nonzero ascent means the metrics are already there and must not be overwritten.
    if (font.m_Ascent != 0.0f || !s_Library)
        return;
    auto takeMetrics = [&font](const std::vector<core::string>& names) {
        for (const core::string& name : names)
        {
            FT_Face face = FaceForKey(font, FontFaceKey{name, 0});
            if (!face)
                continue;
            s_SizedFace = nullptr;
            FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(font.m_FontSize > 0 ? font.m_FontSize : 0));
            const float ppem = static_cast<float>(face->size->metrics.y_ppem);
            const float upem = static_cast<float>(face->units_per_EM ? face->units_per_EM : 1);
            // Converts font units to pixels: an ascender of 1536 with 2048 units per em at 16
            // pixels gives 1536 * 16 / 2048 = 12.
            font.m_Ascent = static_cast<float>(face->ascender) * ppem / upem;
            font.m_LineSpacing = static_cast<float>(face->height) * ppem / upem;
            return true;
        }
        return false;
    };
    if (!takeMetrics(font.m_FontNames))
        takeMetrics(GetDefaultFallbackNames());
}

// Leaves the font without a cache, so that LoadFontData can open the embedded data afresh.
void DestroyFaceCache(Font& font)
{
    if (!font.m_FaceCache)
        return;
    s_SizedFace = nullptr;
    for (auto& entry : font.m_FaceCache->faces)
        if (entry.second)
            FT_Done_Face(entry.second);
    delete font.m_FaceCache;
    font.m_FaceCache = nullptr;
}

// On success out.buffer points into the glyph slot or the scratch bitmap, so the caller must copy
// the coverage before rendering again. On false, out holds its defaults.
bool RenderGlyph(Font& font, uint32_t c, int size, float scale, uint32_t style, RenderedGlyph& out)
{
    out = RenderedGlyph();
    if (size == 0)
        size = font.m_FontSize;
    FT_Face face = FindFaceForCharacter(font, style, c);
    if (!face)
    {
        Font* builtin = GetBuiltinFont();
        if (builtin && builtin != &font)
            face = FindFaceForCharacter(*builtin, style, c);
    }
    if (!face)
        return false;

    FT_Matrix transform;
    // Imitates a style the face lacks, in 16.16 fixed point: 0x14000 widens by 1.25 and 0x4000
    // slants by 0.25. The transform stays on the face, so it is set for each glyph, even when it
    // is the identity.
    transform.xx = (style & TextRendering::kStyleBold) && !(face->style_flags & FT_STYLE_FLAG_BOLD) ? 0x14000 : 0x10000;
    transform.xy = (style & TextRendering::kStyleItalic) && !(face->style_flags & FT_STYLE_FLAG_ITALIC) ? 0x4000 : 0;
    transform.yx = 0;
    transform.yy = 0x10000;
    FT_Set_Transform(face, &transform, nullptr);
    // FreeType sizes are in 1/64 point, and at 72 dpi a point is a pixel: size 16 at scale 2 gives
    // 2048, or 32 pixels.
    const FT_F26Dot6 charSize = static_cast<FT_F26Dot6>(static_cast<float>(size) * scale * 64.0f);
    if (face != s_SizedFace || charSize != s_SizedCharSize)
    {
        FT_Set_Char_Size(face, 0, charSize, 72, 72);
        s_SizedFace = face;
        s_SizedCharSize = charSize;
    }

    int32_t loadFlags = FT_LOAD_NO_HINTING;
    switch (font.m_FontRenderingMode)
    {
        case 0:
        case 3: loadFlags = FT_LOAD_NO_HINTING; break;
        case 1: loadFlags = FT_LOAD_DEFAULT; break;
        case 2: loadFlags = FT_LOAD_TARGET_MONO; break;
        default: ErrorString("Unknown font rendering mode."); break;
    }
    const FT_UInt glyph = FT_Get_Char_Index(face, c);
    if (glyph == 0 || FT_Load_Glyph(face, glyph, loadFlags) != 0)
        return false;
    FT_GlyphSlot slot = face->glyph;
    // A glyph stored as a bitmap in the font arrives already rendered; outlines are rendered in
    // the mode the load flags carry.
    if (slot->format != FT_GLYPH_FORMAT_BITMAP &&
        FT_Render_Glyph(slot, static_cast<FT_Render_Mode>(FT_LOAD_TARGET_MODE(loadFlags))) != 0)
        return false;

    const FT_Bitmap* bitmap = &slot->bitmap;
    if (bitmap->pixel_mode != FT_PIXEL_MODE_GRAY)
    {
        if (!s_ScratchCreated)
        {
            FT_Bitmap_Init(&s_Scratch);
            s_ScratchCreated = true;
        }
        if (FT_Bitmap_Convert(s_Library, bitmap, &s_Scratch, 4) != 0)
            return false;
        // The conversion writes one byte per pixel but keeps the source's levels. Mono has 2, so 1
        // becomes 1 * 255 / 1 = 255; with 4 levels, 2 becomes 2 * 255 / 3 = 170.
        if (s_Scratch.num_grays != 256 && s_Scratch.num_grays > 1)
        {
            const unsigned levels = static_cast<unsigned>(s_Scratch.num_grays) - 1;
            const size_t bytes = static_cast<size_t>(s_Scratch.rows) * static_cast<size_t>(std::abs(s_Scratch.pitch));
            for (size_t i = 0; i < bytes; ++i)
                s_Scratch.buffer[i] = static_cast<uint8_t>(static_cast<unsigned>(s_Scratch.buffer[i]) * 255u / levels);
        }
        bitmap = &s_Scratch;
    }
    out.width = static_cast<int>(bitmap->width);
    out.rows = static_cast<int>(bitmap->rows);
    out.pitch = bitmap->pitch;
    // Dividing by scale returns to unscaled units: 20 pixels rendered at scale 2 make a width of
    // 10. The height is negative because y points up and the quad starts at its top edge.
    out.quad = TextRendering::TextRect{static_cast<float>(slot->bitmap_left) / scale, static_cast<float>(slot->bitmap_top) / scale,
                                       static_cast<float>(out.width) / scale, -static_cast<float>(out.rows) / scale};
    // Advances are in 1/64 pixel and rounded to whole units: 1184 at scale 2 is 18.5 / 2 = 9.25,
    // which gives 9.
    out.advance = std::floor(static_cast<float>(slot->advance.x) / 64.0f / scale + 0.5f);
    if (out.width * out.rows != 0)
        out.buffer = bitmap->buffer;
    return true;
}

// Null restores the platform lookup. Answers already in the table stay, so a test that switches
// lookups clears the table too.
void SetSystemFontLookupForTesting(SystemFontLookupFunction lookup) { s_Lookup = lookup ? lookup : &LookupSystemFont; }

// Both must be cleared together: a file still marked as scanned would not be read again, and its
// faces would turn into misses.
void ClearSystemFontTableForTesting()
{
    if (s_SystemFonts)
        s_SystemFonts->clear();
    if (s_ScannedFiles)
        s_ScannedFiles->clear();
}

// Only reads the table and asks no lookup; isMiss is left untouched when there is no entry.
bool GetSystemFontEntryForTesting(const char* name, uint32_t style, bool& isMiss)
{
    auto& table = SystemFonts();
    auto it = table.find(FontFaceKey{core::string(name), style});
    if (it == table.end())
        return false;
    isMiss = it->second.path.empty();
    return true;
}

void SetBuiltinFontForTesting(Font* (*getter)()) { s_BuiltinGetter = getter; }

Font* GetBuiltinFont() { return s_BuiltinGetter ? s_BuiltinGetter() : DefaultBuiltinFont(); }
} // namespace TextRenderingPrivate
