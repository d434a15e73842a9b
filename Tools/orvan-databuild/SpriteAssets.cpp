/*
 * Turns a JSON description into a Sprite that shows a rectangle of an existing texture. The
 * description is checked in full first, with defaults standing in for absent fields, and only then
 * is the object produced and filled. Pixel measures from the description become units through the
 * pixels per unit, which gives a quad around the pivot.
 */
#include "Tools/orvan-databuild/SpriteAssets.h"

#include <rapidjson/document.h>

#include "Runtime/Camera/Sprites/Sprite.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Serialize/SerializedFile/SerializedFileBuilder.h"

namespace
{
// An absent field is no error: `out` keeps the defaults the caller put there. The values are
// written only after the length and every element have passed, so a refused array leaves `out` as
// it was.
bool Numbers(const rapidjson::Value& doc, const char* key, size_t count, float* out, std::string& error)
{
    auto it = doc.FindMember(key);
    if (it == doc.MemberEnd())
        return true;
    const rapidjson::Value& v = it->value;
    bool ok = v.IsArray() && v.Size() == count;
    for (rapidjson::SizeType i = 0; ok && i < count; ++i)
        ok = v[i].IsNumber();
    if (!ok)
    {
        error = std::string("field ") + key + ": expected " + std::to_string(count) + " numbers";
        return false;
    }
    for (rapidjson::SizeType i = 0; i < count; ++i)
        out[i] = v[i].GetFloat();
    return true;
}
} // namespace

bool IsSpriteDescription(const std::string& relativePath)
{
    // The size must exceed the suffix's seven characters, so a path that is only ".sprite" is not
    // a description.
    return relativePath.size() > 7 && relativePath.compare(relativePath.size() - 7, 7, ".sprite") == 0;
}

Sprite* BuildSpriteFromDescription(SerializedFileBuilder& file, int64_t localIdentifier, const std::string& name, const std::string& json,
                                   const std::function<bool(const std::string& path, InstanceID& id)>& findTexture, std::string& error)
{
    rapidjson::Document doc;
    // The iterative parser keeps its state off the call stack, so deep nesting cannot exhaust it.
    doc.Parse<rapidjson::kParseIterativeFlag>(json.c_str(), json.size());
    if (doc.HasParseError() || !doc.IsObject())
    {
        error = "not a JSON object";
        return nullptr;
    }
    // A misspelled field is refused here. Otherwise its default would be used without a word.
    for (auto m = doc.MemberBegin(); m != doc.MemberEnd(); ++m)
    {
        const std::string key = m->name.GetString();
        if (key != "texture" && key != "rect" && key != "pivot" && key != "pixelsPerUnit" && key != "border")
        {
            error = "field " + key + ": no such field";
            return nullptr;
        }
    }
    auto tex = doc.FindMember("texture");
    InstanceID textureID = 0;
    if (tex == doc.MemberEnd() || !tex->value.IsString())
    {
        error = "field texture: a sprite names its texture";
        return nullptr;
    }
    // The lookup must succeed and the object must really be a Texture2D; either failure gives null
    // and the same message.
    Texture2D* texture = findTexture(tex->value.GetString(), textureID) ? dynamic_cast<Texture2D*>(FindObjectByInstanceID(textureID)) : nullptr;
    if (!texture)
    {
        error = std::string("field texture: names no texture: '") + tex->value.GetString() + "'";
        return nullptr;
    }
    const float W = float(texture->GetDataWidth()), H = float(texture->GetDataHeight());
    // Absent fields mean the whole texture, the pivot in the middle, no border and 100 pixels to a
    // unit.
    float rect[4] = {0, 0, W, H}, pivot[2] = {0.5f, 0.5f}, border[4] = {0, 0, 0, 0}, ppu = 100;
    if (!Numbers(doc, "rect", 4, rect, error) || !Numbers(doc, "pivot", 2, pivot, error) || !Numbers(doc, "border", 4, border, error))
        return nullptr;
    if (auto p = doc.FindMember("pixelsPerUnit"); p != doc.MemberEnd())
    {
        // Tested as a float, so a number too small for one, such as 1e-50, becomes 0 and is
        // refused before anything is divided by it.
        if (!p->value.IsNumber() || !(p->value.GetFloat() > 0))
        {
            error = "field pixelsPerUnit: expected a number above 0";
            return nullptr;
        }
        ppu = p->value.GetFloat();
    }
    // The rectangle lies within the texture, and has an area.
    if (!(rect[0] >= 0 && rect[1] >= 0 && rect[2] > 0 && rect[3] > 0 && rect[0] + rect[2] <= W && rect[1] + rect[3] <= H))
    {
        error = "field rect: not a rectangle within the " + std::to_string(int(W)) + " x " + std::to_string(int(H)) + " texture";
        return nullptr;
    }
    for (float b : border)
        if (!(b >= 0))
        {
            error = "field border: the borders are not negative";
            return nullptr;
        }
    // Opposite borders may meet but not cross: in a rectangle 10 wide, left 4 and right 6 pass,
    // left 4 and right 7 do not.
    if (!(border[0] + border[2] <= rect[2] && border[1] + border[3] <= rect[3]))
    {
        error = "field border: the borders overlap";
        return nullptr;
    }

    // Produced after the last check of the description, so a refused one adds no object to the
    // file.
    auto* sprite = static_cast<Sprite*>(file.Produce(Sprite::kClassID, localIdentifier));
    if (!sprite)
    {
        error = "the sprite cannot be made";
        return nullptr;
    }
    sprite->SetName(name.c_str());
    const SpriteRect r{rect[0], rect[1], rect[2], rect[3]};
    sprite->SetRect(r);
    sprite->SetPivot(Vector2f(pivot[0], pivot[1]));
    // The rectangle's centre seen from the pivot, in pixels.
    sprite->SetOffset(Vector2f((pivot[0] - 0.5f) * rect[2], (pivot[1] - 0.5f) * rect[3]));
    sprite->SetBorder(Vector4f(border[0], border[1], border[2], border[3]));
    sprite->SetPixelsToUnits(ppu);
    SpriteRenderData& rd = sprite->GetRenderData();
    rd.texture = PPtr<Texture2D>(texture);
    rd.textureRect = r;
    rd.textureRectOffset = Vector2f(0, 0);
    rd.settingsRaw = 0;
    // Texture pixels from a position in units: scaled by the pixels per unit, moved to the pivot.
    rd.uvTransform = Vector4f(ppu, rect[0] + pivot[0] * rect[2], ppu, rect[1] + pivot[1] * rect[3]);
    // The quad's edges in units, seen from the pivot. A 64 x 32 rectangle with a central pivot at
    // 100 pixels per unit spans -0.32 to 0.32 across and -0.16 to 0.16 up.
    const float x0 = -pivot[0] * rect[2] / ppu, x1 = (1 - pivot[0]) * rect[2] / ppu;
    const float y0 = -pivot[1] * rect[3] / ppu, y1 = (1 - pivot[1]) * rect[3] / ppu;
    // Corners run top left, top right, bottom left, bottom right. Both triangles turn clockwise
    // with x right and y up, and share the diagonal from top right to bottom left.
    sprite->SetMesh({Vector3f(x0, y1, 0), Vector3f(x1, y1, 0), Vector3f(x0, y0, 0), Vector3f(x1, y0, 0)}, {0, 1, 2, 2, 1, 3});
    sprite->GenerateUVs();
    return sprite;
}
