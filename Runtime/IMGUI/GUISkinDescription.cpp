/*
 * Turns the text of a skin description into a GUISkinDescription and paints the small square image
 * of a face. ParseGUISkinDescription walks the JSON and reads the faces before the styles, because
 * a style's states are resolved to indexes into the faces already gathered. The readers in the
 * unnamed namespace check one kind of value each; a bad value puts the field's path and the reason
 * into the shared error string and returns false, and the first failure ends the parse. The result
 * grows in a local and reaches the caller only on success.
 */
#include "Runtime/IMGUI/GUISkinDescription.h"

#include <cmath>
#include <cstring>

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include "ScriptApi/GUIStyle.h"

const char* const kGUISkinResourceName = "GameSkin/GameSkin.guiskin";

std::string GUISkinImageResourceName(const GUISkinFaceDescription& face) { return "GameSkin/" + face.image; }

// The caller owns the buffer and gives the distance between its rows. Each of the 8 rows gets 32
// bytes, so rowBytes must be at least 32, and padding beyond that is left as it was. With rowBytes
// 32, pixel x 3, y 2 lands at byte 2 * 32 + 3 * 4 = 76.
void FillGUISkinImage(const GUISkinFaceDescription& face, uint8_t* rgba, size_t rowBytes)
{
    const int n = kGUISkinImageSize;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
        {
            // The outermost ring takes the border colour: 28 of the 64 pixels, leaving 6 by 6 in
            // the face colour.
            const bool edge = x == 0 || y == 0 || x == n - 1 || y == n - 1;
            std::memcpy(rgba + static_cast<size_t>(y) * rowBytes + static_cast<size_t>(x) * 4, edge ? face.border : face.face, 4);
        }
}

namespace
{
// Returns false so that a reader can report and leave in one statement. Field
// "styles.button.fontSize" reads as "field styles.button.fontSize: expected a whole number 0 to
// 500".
bool GUISkinFail(std::string& error, const std::string& field, const std::string& why)
{
    error = "field " + field + ": " + why;
    return false;
}

// [r, g, b] or [r, g, b, a], each a whole number 0 to 255.
bool GUISkinColour(const rapidjson::Value& v, uint8_t out[4], const std::string& field, std::string& error)
{
    if (!v.IsArray() || (v.Size() != 3 && v.Size() != 4))
        return GUISkinFail(error, field, "expected [r, g, b] or [r, g, b, a]");
    // Set before the loop, so a fourth number overwrites it: [10, 20, 30] gives 10, 20, 30, 255.
    out[3] = 255;
    for (rapidjson::SizeType i = 0; i < v.Size(); ++i)
    {
        // IsInt goes first because GetInt may only be called on an integer; it also refuses 12.0,
        // which rapidjson holds as a double. The index is added to the path, so a bad green ends
        // in ".1".
        if (!v[i].IsInt() || v[i].GetInt() < 0 || v[i].GetInt() > 255)
            return GUISkinFail(error, field + "." + std::to_string(i), "expected a whole number 0 to 255");
        out[i] = static_cast<uint8_t>(v[i].GetInt());
    }
    return true;
}

bool GUISkinOffset(const rapidjson::Value& v, NativeRectOffset& out, const std::string& field, std::string& error)
{
    if (!v.IsArray() || v.Size() != 4)
        return GUISkinFail(error, field, "expected [left, right, top, bottom]");
    // Gathered locally, so out keeps its old values unless all four numbers pass.
    int32_t n[4];
    for (rapidjson::SizeType i = 0; i < 4; ++i)
    {
        if (!v[i].IsInt() || v[i].GetInt() < -10000 || v[i].GetInt() > 10000)
            return GUISkinFail(error, field + "." + std::to_string(i), "expected a whole number -10000 to 10000");
        n[i] = v[i].GetInt();
    }
    // The order is left, right, top, bottom: [1, 2, 3, 4] puts 3 at the top.
    out.left = n[0];
    out.right = n[1];
    out.top = n[2];
    out.bottom = n[3];
    return true;
}

// Takes whole and fractional numbers, both bounds included. The message prints the bounds cut to
// integers, so pass whole ones to keep it exact.
bool GUISkinNumber(const rapidjson::Value& v, float low, float high, float& out, const std::string& field, std::string& error)
{
    if (!v.IsNumber() || !std::isfinite(v.GetDouble()) || v.GetDouble() < low || v.GetDouble() > high)
        return GUISkinFail(error, field, "expected a number " + std::to_string(int(low)) + " to " + std::to_string(int(high)));
    out = static_cast<float>(v.GetDouble());
    return true;
}

// Like GUISkinNumber but for integers only: 3.0 is refused even where 3 is in range.
bool GUISkinWhole(const rapidjson::Value& v, int low, int high, int32_t& out, const std::string& field, std::string& error)
{
    if (!v.IsInt() || v.GetInt() < low || v.GetInt() > high)
        return GUISkinFail(error, field, "expected a whole number " + std::to_string(low) + " to " + std::to_string(high));
    out = v.GetInt();
    return true;
}

// A resource name below "GameSkin/": no separators, so it names nothing else.
bool GUISkinImageName(const std::string& name)
{
    const std::string png = ".png";
    // The length test comes first, which keeps the subtraction from wrapping on a short name. A
    // bare ".png" is refused, the comparison is case-sensitive, and the limit of 64 includes the
    // extension, leaving 60 characters for the stem.
    if (name.size() <= png.size() || name.size() > 64 || name.compare(name.size() - png.size(), png.size(), png) != 0)
        return false;
    // Checks the stem only. A dot is not among the allowed characters, so "a.b.png" is refused.
    for (size_t i = 0; i + png.size() < name.size(); ++i)
    {
        const char c = name[i];
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' '))
            return false;
    }
    return true;
}

bool GUISkinBool(const rapidjson::Value& v, bool& out, const std::string& field, std::string& error)
{
    if (!v.IsBool())
        return GUISkinFail(error, field, "expected true or false");
    out = v.GetBool();
    return true;
}

// Reads one style's fields into e, whose slot and name the caller has set. Fields the text leaves
// out keep the record's defaults, and d must already hold the faces that the states name.
bool GUISkinStyle(const rapidjson::Value& v, const GUISkinDescription& d, GUISkinStyleEntry& e, const std::string& at, std::string& error)
{
    if (!v.IsObject())
        return GUISkinFail(error, at, "expected an object");
    GUIStyleRecord& r = e.record;
    for (const auto& m : v.GetObject())
    {
        const std::string key = m.name.GetString(), field = at + "." + key;
        const rapidjson::Value& x = m.value;
        bool ok = true;
        if (key == "states")
        {
            if (!x.IsObject())
                return GUISkinFail(error, field, "expected an object of states 0 to 7");
            for (const auto& s : x.GetObject())
            {
                const std::string n = s.name.GetString(), sf = field + "." + n;
                // One digit exactly: "08" and "10" fail here, so the subtraction below stays
                // within the eight entries of e.faces.
                if (n.size() != 1 || n[0] < '0' || n[0] > '7')
                    return GUISkinFail(error, sf, "a state is 0 to 7");
                if (!s.value.IsString())
                    return GUISkinFail(error, sf, "expected the name of a face");
                // Face names are unique by now, so at most one index matches; -1 means none does,
                // as with a description that has no textures.
                int found = -1;
                for (size_t i = 0; i < d.faces.size(); ++i)
                    if (d.faces[i].name == s.value.GetString())
                        found = static_cast<int>(i);
                if (found < 0)
                    return GUISkinFail(error, sf, std::string("no face '") + s.value.GetString() + "' in textures");
                // State "3" naming the second face stores 1 in e.faces[3]. States not listed stay
                // -1.
                e.faces[n[0] - '0'] = found;
            }
        }
        else if (key == "textColor")
        {
            // The description has one text colour per style, which goes to all the states; a byte
            // of 51 becomes 0.2.
            uint8_t c[4];
            ok = GUISkinColour(x, c, field, error);
            for (GUIStyleStateRecord& s : r.states)
                s.textColor = GUIColor{c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f, c[3] / 255.0f};
        }
        else if (key == "padding")
            ok = GUISkinOffset(x, r.offsets[kStylePadding], field, error);
        else if (key == "margin")
            ok = GUISkinOffset(x, r.offsets[kStyleMargin], field, error);
        else if (key == "border")
            ok = GUISkinOffset(x, r.offsets[kStyleBorder], field, error);
        else if (key == "overflow")
            ok = GUISkinOffset(x, r.offsets[kStyleOverflow], field, error);
        else if (key == "fixedWidth")
            ok = GUISkinNumber(x, 0, 10000, r.fixedWidth, field, error);
        else if (key == "fixedHeight")
            ok = GUISkinNumber(x, 0, 10000, r.fixedHeight, field, error);
        else if (key == "alignment")
            ok = GUISkinWhole(x, 0, 8, r.alignment, field, error);
        else if (key == "clipping")
            ok = GUISkinWhole(x, 0, 1, r.clipping, field, error);
        else if (key == "imagePosition")
            ok = GUISkinWhole(x, 0, 3, r.imagePosition, field, error);
        else if (key == "fontSize")
            ok = GUISkinWhole(x, 0, 500, r.fontSize, field, error);
        else if (key == "fontStyle")
            ok = GUISkinWhole(x, 0, 3, r.fontStyle, field, error);
        else if (key == "wordWrap")
            ok = GUISkinBool(x, r.wordWrap, field, error);
        else if (key == "richText")
            ok = GUISkinBool(x, r.richText, field, error);
        else if (key == "stretchWidth")
            ok = GUISkinBool(x, r.stretchWidth, field, error);
        else if (key == "stretchHeight")
            ok = GUISkinBool(x, r.stretchHeight, field, error);
        else if (key == "contentOffset")
        {
            // The size is checked before x[0] and x[1] are touched, as rapidjson requires the
            // index to be in range.
            if (!x.IsArray() || x.Size() != 2)
                return GUISkinFail(error, field, "expected [x, y]");
            // The && stops at the first bad number, so the error names ".0" when both are bad.
            ok = GUISkinNumber(x[0], -10000, 10000, r.contentOffset.x, field + ".0", error) &&
                 GUISkinNumber(x[1], -10000, 10000, r.contentOffset.y, field + ".1", error);
        }
        else
            return GUISkinFail(error, field, "no such field");
        // The reader that failed has already filled error.
        if (!ok)
            return false;
    }
    return true;
}
} // namespace

// On false, out is untouched and error says why. Both sections are optional: "{}" parses to a
// description with no faces and no styles.
bool ParseGUISkinDescription(const std::string& text, GUISkinDescription& out, std::string& error)
{
    rapidjson::Document doc;
    // The iterative parser keeps its nesting on a heap stack, so deeply nested text does not use
    // up the call stack.
    doc.Parse<rapidjson::kParseIterativeFlag>(text.c_str(), text.size());
    if (doc.HasParseError())
    {
        error = "not valid JSON at offset " + std::to_string(doc.GetErrorOffset()) + ": " + rapidjson::GetParseError_En(doc.GetParseError());
        return false;
    }
    if (!doc.IsObject())
        return GUISkinFail(error, "(top)", "expected an object with textures and styles");
    GUISkinDescription d;
    // Through a const view: the document's own member iterators compare ambiguously in C++20.
    const rapidjson::Value& root = doc;
    // Names are checked before any content, so an unknown top-level field is reported ahead of
    // errors inside the sections. A "comment" is accepted and not read.
    for (const auto& m : root.GetObject())
    {
        const std::string key = m.name.GetString();
        if (key != "comment" && key != "textures" && key != "styles")
            return GUISkinFail(error, key, "no such field");
    }
    // Handled before the styles whatever their order in the text, since GUISkinStyle looks its
    // faces up in d.faces.
    if (doc.HasMember("textures"))
    {
        const rapidjson::Value& t = doc["textures"];
        if (!t.IsObject())
            return GUISkinFail(error, "textures", "expected an object of faces");
        for (const auto& f : t.GetObject())
        {
            GUISkinFaceDescription face;
            face.name = f.name.GetString();
            const std::string at = "textures." + face.name;
            // rapidjson keeps repeated members of an object, so a second face of the same name has
            // to be caught here.
            for (const GUISkinFaceDescription& earlier : d.faces)
                if (earlier.name == face.name)
                    return GUISkinFail(error, at, "described twice");
            if (!f.value.IsObject())
                return GUISkinFail(error, at, "expected {\"image\": \"name.png\", \"face\": [r, g, b], \"border\": [r, g, b]}");
            for (const auto& p : f.value.GetObject())
                if (std::strcmp(p.name.GetString(), "face") != 0 && std::strcmp(p.name.GetString(), "border") != 0 &&
                    std::strcmp(p.name.GetString(), "image") != 0)
                    return GUISkinFail(error, at + "." + p.name.GetString(), "no such field");
            // Tested before the lookups below, because operator[] requires the member to exist.
            if (!f.value.HasMember("face") || !f.value.HasMember("border"))
                return GUISkinFail(error, at, "a face has a face and a border colour");
            if (!GUISkinColour(f.value["face"], face.face, at + ".face", error) || !GUISkinColour(f.value["border"], face.border, at + ".border", error))
                return false;
            if (!f.value.HasMember("image") || !f.value["image"].IsString() || !GUISkinImageName(f.value["image"].GetString()))
                return GUISkinFail(error, at + ".image", "expected an image name such as \"button.png\" (letters, digits, spaces)");
            face.image = f.value["image"].GetString();
            // Two faces on one image would leave one of them drawn in the other's colours.
            for (const GUISkinFaceDescription& earlier : d.faces)
                if (earlier.image == face.image)
                    return GUISkinFail(error, at + ".image", "'" + face.image + "' is the image of " + earlier.name + " too");
            d.faces.push_back(face);
        }
    }
    if (doc.HasMember("styles"))
    {
        const rapidjson::Value& s = doc["styles"];
        if (!s.IsObject())
            return GUISkinFail(error, "styles", "expected an object of standard styles");
        for (const auto& m : s.GetObject())
        {
            const std::string name = m.name.GetString(), at = "styles." + name;
            GUISkinStyleEntry e;
            // The slot is the index of the exact, case-sensitive match in kStandardNames; without
            // one, standard stays -1.
            for (int i = 0; i < OrvanEngine::GUISkin::kStandardCount; ++i)
                if (name == OrvanEngine::GUISkin::kStandardNames[i])
                    e.standard = i;
            if (e.standard < 0)
                return GUISkinFail(error, at, "not a standard style");
            for (const GUISkinStyleEntry& earlier : d.styles)
                if (earlier.standard == e.standard)
                    return GUISkinFail(error, at, "described twice");
            // The name comes from the key; a "name" field inside the style would be refused as
            // unknown.
            e.record.name = name;
            if (!GUISkinStyle(m.value, d, e, at, error))
                return false;
            d.styles.push_back(std::move(e));
        }
    }
    out = std::move(d);
    return true;
}
