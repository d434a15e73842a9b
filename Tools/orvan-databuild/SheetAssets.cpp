/*
 * Turns a JSON sheet description into one texture with sprites cut from it, and a font description
 * into the bytes of an installed font file. Both kinds of JSON pass the same parse, and a field
 * the readers don't know is refused with a problem text that names it. A sheet's sprites are read
 * and validated first, then packed into a square, painted with their padding, and each one is
 * handed as a small JSON text to the ordinary sprite builder. The texture must exist before the
 * sprites, since they refer to its instance ID, and the caller's identifier counter moves on by
 * one for each object made.
 */
#include "Tools/orvan-databuild/SheetAssets.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#define STBRP_STATIC
#define STB_RECT_PACK_IMPLEMENTATION
#include <stb/stb_rect_pack.h>

#include "Platform/SystemFonts/SystemFonts.h"
#include "Runtime/Camera/Sprites/Sprite.h"
#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Graphics/Texture/TextureSettings.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Serialize/SerializedFile/SerializedFileBuilder.h"
#include "Tools/orvan-databuild/JsonFields.h"
#include "Tools/orvan-databuild/SpriteAssets.h"

const char* const kSheetFolder = "Sheets/";
const char* const kSheetSuffix = ".sheet.json";

namespace
{
namespace sheetdraw
{
// Pixels around each packed sprite, filled with its edge so that filtering at an edge never
// reaches a neighbour or the empty sheet. Four, not two: a multisampled pixel that a sprite drawn
// smaller than its size covers only in part takes its colour at the pixel's centre, up to half a
// pixel, several texels, past the sprite's edge (a slider's back of ten pixels, sliced 8 + 8).
constexpr int kPadding = 4;
constexpr int kMaxSide = 2048;
// With the padding a sprite of 1024 takes 1032 pixels, so one of 1024 x 1024 already needs the
// 2048 sheet, and two of them (2064 side by side) fit in none.
constexpr int kMaxSpriteSide = 1024;

// One sprite as parsed, before it is packed. The defaults stand for fields the JSON leaves out,
// and a width of 0 means that no size was read, because a given size is at least 1. The border
// runs left, bottom, right, top.
struct SpriteDescription
{
    std::string name;
    int width = 0, height = 0;
    float colour[4] = {1, 1, 1, 1};
    float mark[4] = {1, 1, 1, 1};
    float border[4] = {0, 0, 0, 0};
    bool cross = false;
};

// The string must be longer than the suffix, so a path that is nothing but the suffix does not
// match.
bool EndsWith(const std::string& s, const char* suffix)
{
    const size_t n = std::strlen(suffix);
    return s.size() > n && s.compare(s.size() - n, n, suffix) == 0;
}

bool ParseObject(const std::string& json, rapidjson::Document& doc, std::string& problem)
{
    // The depth is measured on the raw text before the parser sees it, and the iterative parse
    // flag below keeps the parser itself from recursing once per nested level.
    if (!JsonNestingWithin(json))
    {
        problem = "nested deeper than " + std::to_string(kMaxJsonNesting) + " arrays and objects";
        return false;
    }
    doc.Parse<rapidjson::kParseIterativeFlag>(json.c_str(), json.size());
    if (doc.HasParseError())
    {
        problem = "not valid JSON at offset " + std::to_string(doc.GetErrorOffset()) + ": " + rapidjson::GetParseError_En(doc.GetParseError());
        return false;
    }
    if (!doc.IsObject())
    {
        problem = "expected a JSON object";
        return false;
    }
    return true;
}

// Reads exactly `count` numbers, each within low and high inclusive. A failure part way leaves the
// earlier elements of `out` written, so callers must drop the result when this returns false.
bool Numbers(const rapidjson::Value& v, size_t count, float* out, float low, float high)
{
    if (!v.IsArray() || v.Size() != count)
        return false;
    for (rapidjson::SizeType i = 0; i < count; ++i)
    {
        if (!v[i].IsNumber())
            return false;
        const double d = v[i].GetDouble();
        // Written as a negated "within" test so that a NaN would fail too, and done on the double
        // before it is narrowed to float.
        if (!(d >= low && d <= high))
            return false;
        out[i] = float(d);
    }
    return true;
}

// Appends the validated sprites in the order of the JSON. It stops at the first problem and may
// then leave earlier sprites in the vector, so both callers pass an empty one and use it only on
// success.
bool ReadSpriteDescriptions(const std::string& json, std::vector<SpriteDescription>& sprites, float& pixelsPerUnit, std::string& problem)
{
    rapidjson::Document doc;
    if (!ParseObject(json, doc, problem))
        return false;
    // A misspelt field is an error here instead of a value silently left at its default.
    for (auto m = doc.MemberBegin(); m != doc.MemberEnd(); ++m)
        if (std::strcmp(m->name.GetString(), "sprites") != 0 && std::strcmp(m->name.GetString(), "pixelsPerUnit") != 0)
        {
            problem = std::string("field ") + m->name.GetString() + ": no such field";
            return false;
        }
    pixelsPerUnit = 100;
    if (auto p = doc.FindMember("pixelsPerUnit"); p != doc.MemberEnd())
    {
        // Both ends are exclusive, so 0 and 1e6 are refused; a sheet without the field keeps the
        // 100 set above.
        if (!p->value.IsNumber() || !(p->value.GetDouble() > 0 && p->value.GetDouble() < 1e6))
        {
            problem = "field pixelsPerUnit: expected a number above 0";
            return false;
        }
        pixelsPerUnit = p->value.GetFloat();
    }
    auto list = doc.FindMember("sprites");
    if (list == doc.MemberEnd() || !list->value.IsArray() || list->value.Empty())
    {
        problem = "field sprites: a sheet lists at least one sprite";
        return false;
    }
    std::set<std::string> seen;
    for (rapidjson::SizeType i = 0; i < list->value.Size(); ++i)
    {
        const rapidjson::Value& s = list->value[i];
        const std::string at = "field sprites[" + std::to_string(i) + "]";
        if (!s.IsObject())
        {
            problem = at + ": expected an object";
            return false;
        }
        SpriteDescription sprite;
        for (auto m = s.MemberBegin(); m != s.MemberEnd(); ++m)
        {
            const std::string key = m->name.GetString();
            const rapidjson::Value& v = m->value;
            float size[2] = {0, 0};
            bool ok = true;
            // The name is assigned inside the condition. A slash is refused because prefabs write
            // "sprite:<Name>/<sprite>", where it separates the sheet from the sprite.
            if (key == "name")
                ok = v.IsString() && v.GetStringLength() > 0 && (sprite.name = v.GetString()).find('/') == std::string::npos;
            else if (key == "size")
            {
                // Whole numbers up to 1024 are exact in a float, so comparing with floor finds
                // fractions: 32.5 differs from 32 and is refused. The casts below also run after a
                // failure, but `size` then holds just zeros or numbers that passed the range test.
                ok = Numbers(v, 2, size, 1, kMaxSpriteSide) && size[0] == std::floor(size[0]) && size[1] == std::floor(size[1]);
                sprite.width = int(size[0]);
                sprite.height = int(size[1]);
            }
            else if (key == "colour")
                ok = Numbers(v, 4, sprite.colour, 0, 1);
            else if (key == "mark")
                ok = Numbers(v, 4, sprite.mark, 0, 1);
            else if (key == "border")
                ok = Numbers(v, 4, sprite.border, 0, kMaxSpriteSide);
            else if (key == "shape")
            {
                ok = v.IsString() && (std::strcmp(v.GetString(), "fill") == 0 || std::strcmp(v.GetString(), "cross") == 0);
                sprite.cross = ok && std::strcmp(v.GetString(), "cross") == 0;
            }
            else
            {
                problem = at + "." + key + ": no such field";
                return false;
            }
            if (!ok)
            {
                const char* expected = key == "name"    ? "a name without a slash"
                                       : key == "size"  ? "two whole numbers from 1 to 1024"
                                       : key == "shape" ? "\"fill\" or \"cross\""
                                       : key == "border" ? "four numbers of pixels"
                                                         : "four numbers from 0 to 1";
                problem = at + "." + key + ": expected " + expected;
                return false;
            }
        }
        // Checks that involve several fields wait until the whole object is read, since JSON may
        // give the fields in any order, for example the border before the size.
        if (sprite.name.empty() || sprite.width == 0)
        {
            problem = at + ": a sprite has a name and a size";
            return false;
        }
        // Names must be unique within a sheet: prefabs look sprites up by name, and the final
        // reordering in BuildSheetFromDescription matches by name as well.
        if (!seen.insert(sprite.name).second)
        {
            problem = at + ".name: another sprite of the sheet is named '" + sprite.name + "'";
            return false;
        }
        // Borders may meet but not cross: with a width of 16, left 8 and right 8 pass and leave no
        // middle column, while 8 and 9 are refused.
        if (sprite.border[0] + sprite.border[2] > float(sprite.width) || sprite.border[1] + sprite.border[3] > float(sprite.height))
        {
            problem = at + ".border: the borders overlap";
            return false;
        }
        sprites.push_back(sprite);
    }
    return true;
}

uint8_t Byte(float v) { return uint8_t(std::lround(v * 255.0f)); }

// The sprite's colour at (x, y) of its own rectangle; outside it, its nearest edge.
void Shade(const SpriteDescription& s, int x, int y, uint8_t* out)
{
    // The clamping is what fills the padding: for a width of 32, x = -4 reads column 0 and x = 35
    // reads column 31.
    x = x < 0 ? 0 : x >= s.width ? s.width - 1 : x;
    y = y < 0 ? 0 : y >= s.height ? s.height - 1 : y;
    const float* c = s.colour;
    if (s.cross)
    {
        // Two strokes an eighth of the side wide, inside a margin of a quarter.
        const float u = (x + 0.5f) / float(s.width), v = (y + 0.5f) / float(s.height);
        // Coordinates are taken at pixel centres. On a 32 x 32 sprite, columns and rows 8 to 23
        // are inside (8.5 / 32 = 0.266, 23.5 / 32 = 0.734), and the strokes cover pixels with |x -
        // y| below 2 or |x + y - 31| below 2. As u and v are scaled separately, the strokes follow
        // the diagonals of a sprite that isn't square.
        const bool inside = u > 0.25f && u < 0.75f && v > 0.25f && v < 0.75f;
        if (inside && (std::fabs(u - v) < 0.0625f || std::fabs(u + v - 1) < 0.0625f))
            c = s.mark;
    }
    for (int k = 0; k < 4; ++k)
        out[k] = Byte(c[k]);
}
} // namespace sheetdraw
} // namespace

// The folder is matched at the start of the path only, so deeper folders under it count too.
bool IsSheetDescription(const std::string& relativePath)
{
    return relativePath.compare(0, std::strlen(kSheetFolder), kSheetFolder) == 0 && sheetdraw::EndsWith(relativePath, kSheetSuffix);
}

bool IsSystemFontDescription(const std::string& relativePath) { return sheetdraw::EndsWith(relativePath, ".systemfont.json"); }

// Applies the full validation of a build but no packing, so a sheet too large for a texture still
// lists its names. `names` is untouched on failure.
bool ReadSheetSpriteNames(const std::string& json, std::vector<std::string>& names, std::string& problem)
{
    std::vector<sheetdraw::SpriteDescription> sprites;
    float ppu = 0;
    if (!sheetdraw::ReadSpriteDescriptions(json, sprites, ppu, problem))
        return false;
    for (const sheetdraw::SpriteDescription& s : sprites)
        names.push_back(s.name);
    return true;
}

// On success `local` has moved by one for the texture plus one per sprite. On failure it may have
// moved already and `out` may be partly filled, so the caller must not use `out` then.
bool BuildSheetFromDescription(SerializedFileBuilder& file, int64_t& local, const std::string& name, const std::string& json, DrawnSheet& out,
                               std::string& problem)
{
    std::vector<sheetdraw::SpriteDescription> sprites;
    float ppu = 100;
    if (!sheetdraw::ReadSpriteDescriptions(json, sprites, ppu, problem))
        return false;
    // The smallest square of a power of two the padded rectangles fit in.
    std::vector<stbrp_rect> rects(sprites.size());
    int side = 32;
    // Tries 32, 64 and so on up to 2048. A single 32 x 32 sprite is 40 x 40 with its padding, so
    // it misses the first size and gets a sheet of 64.
    for (;; side *= 2)
    {
        if (side > sheetdraw::kMaxSide)
        {
            problem = "field sprites: they do not fit in a " + std::to_string(sheetdraw::kMaxSide) + " x " + std::to_string(sheetdraw::kMaxSide) + " texture";
            return false;
        }
        // The rectangles are set up afresh for each size because the packer writes its results
        // into them.
        for (size_t i = 0; i < sprites.size(); ++i)
        {
            rects[i] = stbrp_rect{};
            rects[i].id = int(i);
            rects[i].w = sprites[i].width + 2 * sheetdraw::kPadding;
            rects[i].h = sprites[i].height + 2 * sheetdraw::kPadding;
        }
        // One node per pixel of width lets the packer place rectangles at exact widths; with fewer
        // it may round them up. The context points into this vector, so both live for the same
        // pass.
        std::vector<stbrp_node> nodes(static_cast<size_t>(side));
        stbrp_context context;
        stbrp_init_target(&context, side, side, nodes.data(), int(nodes.size()));
        // The packer returns 1 only when all rectangles were placed.
        if (stbrp_pack_rects(&context, rects.data(), int(rects.size())) == 1)
            break;
    }
    auto* texture = static_cast<Texture2D*>(file.Produce(Texture2D::kClassID, local++));
    ImageView level;
    if (!texture || !texture->InitTexture(side, side, kTexFormatRGBA32, Texture2D::kNoFillFlag, 1, -1) || !texture->GetImageReference(&level, 0, 0))
    {
        problem = "the sheet's texture cannot be made";
        return false;
    }
    texture->SetName(name.c_str());
    GLTextureSettings sampling;
    sampling.m_FilterMode = kTexFilterBilinear;
    sampling.m_WrapMode = kTexWrapClamp;
    texture->GetSettings() = sampling;
    uint8_t* pixels = static_cast<uint8_t*>(level.GetPixels());
    // Rows are addressed by the image's own stride, which need not be side * 4.
    const size_t rowBytes = size_t(level.GetRowBytes());
    // Areas no rectangle covers stay transparent black.
    std::memset(pixels, 0, rowBytes * size_t(side));
    out.texture = texture;
    const InstanceID textureID = texture->GetInstanceID();
    // The sprite builder asks for its texture by name. There is just one candidate here, so the
    // name is ignored and the "sheet" written below is only a filler.
    const auto findTexture = [textureID](const std::string&, InstanceID& id) {
        id = textureID;
        return true;
    };
    for (const stbrp_rect& r : rects)
    {
        // The id ties a rectangle to its description, whatever order the packer leaves the array
        // in.
        const sheetdraw::SpriteDescription& s = sprites[size_t(r.id)];
        // Rows bottom-up, as the texture keeps them.
        for (int y = 0; y < r.h; ++y)
            for (int x = 0; x < r.w; ++x)
                sheetdraw::Shade(s, x - sheetdraw::kPadding, y - sheetdraw::kPadding, pixels + size_t(r.y + y) * rowBytes + size_t(r.x + x) * 4);
        // The sprite's rectangle leaves out the padding: a 32 x 32 sprite packed at (0, 0) becomes
        // [4, 4, 32, 32], while its painted area is 40 x 40.
        std::ostringstream sprite;
        sprite << "{\"texture\": \"sheet\", \"pixelsPerUnit\": " << ppu << ", \"rect\": [" << r.x + sheetdraw::kPadding << ", "
               << r.y + sheetdraw::kPadding << ", " << s.width << ", " << s.height << "], \"border\": [" << s.border[0] << ", " << s.border[1]
               << ", " << s.border[2] << ", " << s.border[3] << "]}";
        Sprite* made = BuildSpriteFromDescription(file, local++, s.name, sprite.str(), findTexture, problem);
        if (!made)
        {
            // The sprite builder's problem speaks of its own small JSON, so the index in the sheet
            // is put in front.
            problem = "field sprites[" + std::to_string(r.id) + "]: " + problem;
            return false;
        }
        out.sprites.push_back({s.name, made->GetInstanceID()});
    }
    // The sheet lists its sprites in the description's order.
    std::vector<std::pair<std::string, InstanceID>> ordered;
    // Names are unique, so each description picks up exactly one made sprite.
    for (const sheetdraw::SpriteDescription& s : sprites)
        for (const auto& made : out.sprites)
            if (made.first == s.name)
                ordered.push_back(made);
    out.sprites.swap(ordered);
    return true;
}

// Finds the font among those installed on the machine that runs the build, so the same description
// can give other bytes elsewhere. `bytes` is overwritten before the last check and has no meaning
// on failure.
bool ReadSystemFontDescription(const std::string& json, std::string& bytes, std::string& problem)
{
    rapidjson::Document doc;
    if (!sheetdraw::ParseObject(json, doc, problem))
        return false;
    std::string family;
    bool bold = false, italic = false;
    for (auto m = doc.MemberBegin(); m != doc.MemberEnd(); ++m)
    {
        const std::string key = m->name.GetString();
        if (key == "family" && m->value.IsString() && m->value.GetStringLength() > 0)
            family = m->value.GetString();
        else if ((key == "bold" || key == "italic") && m->value.IsBool())
            (key == "bold" ? bold : italic) = m->value.GetBool();
        else
        {
            problem = "field " + key + (key == "family" ? ": expected a family name" : key == "bold" || key == "italic" ? ": expected true or false" : ": no such field");
            return false;
        }
    }
    // An empty family string was refused in the loop, so an empty one here means the field is
    // absent; bold and italic may be left out and are then false.
    if (family.empty())
    {
        problem = "field family: a system font names its family";
        return false;
    }
    const SystemFontMatch match = LookupSystemFont(family.c_str(), bold, italic);
    if (match.path.empty())
    {
        problem = "field family: no installed font of the family '" + family + "' (fontconfig)";
        return false;
    }
    std::ifstream in(match.path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    bytes = text.str();
    // A file that could not be opened shows in the stream's state, and one that opened but gave
    // nothing shows as empty bytes.
    if (!in || bytes.empty())
    {
        problem = "field family: the font file " + match.path + " cannot be read";
        return false;
    }
    return true;
}
