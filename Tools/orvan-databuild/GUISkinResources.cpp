/*
 * Adds the default GUI skin to the built-in resource file from a JSON description in the assets
 * folder. AddBuiltinGUISkinToResources parses the description, resolves the images against the
 * built-in resource table, stores the text as a TextAsset and then has GUISkinMakeImage draw one
 * texture per face. Table entries are looked up before any object is produced, so a face with an
 * unknown image is refused before the builder is touched. The identifiers come from the table, not
 * from this code.
 */
#include "Tools/orvan-databuild/GUISkinResources.h"

#include <fstream>
#include <sstream>
#include <vector>

#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/IMGUI/GUISkinDescription.h"
#include "Runtime/Loading/Resources/BuiltinResourceManager.h"
#include "Runtime/Loading/TextAsset.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Serialize/SerializedFile/SerializedFileBuilder.h"
#include "Tools/orvan-databuild/JsonFields.h"

const char* const kGUISkinDescriptionFile = "GUI/GameSkin.guiskin.json";

namespace
{
// Both the class and the name have to match, as the table holds entries of more than one class.
// Null means that the table has no such entry; the pointer refers into the table itself.
const BuiltinResourceManager::TableEntry* GUISkinTableEntry(int32_t classID, const std::string& name)
{
    for (const BuiltinResourceManager::TableEntry& e : BuiltinResourceManager::GetTable())
        if (e.classID == classID && name == e.name)
            return &e;
    return nullptr;
}

// The texture gets the identifier the caller found for the face. One mip level without any smaller
// ones is made, and its pixels are filled in place through the image view.
bool GUISkinMakeImage(SerializedFileBuilder& b, const GUISkinFaceDescription& face, int64_t local, std::string& error)
{
    const std::string name = GUISkinImageResourceName(face);
    auto* texture = static_cast<Texture2D*>(b.Produce(ClassID(Texture2D), local));
    ImageView level;
    if (!texture || !texture->InitTexture(kGUISkinImageSize, kGUISkinImageSize, kTexFormatRGBA32, 0, 1, 1) ||
        !texture->GetImageReference(&level, 0, 0))
    {
        error = "the texture " + name + " cannot be made";
        return false;
    }
    texture->SetName(name.c_str());
    // The row size is passed along because the filler writes straight into the texture's memory
    // and has to step by the texture's rows.
    FillGUISkinImage(face, static_cast<uint8_t*>(level.GetPixels()), static_cast<size_t>(level.GetRowBytes()));
    // Point-filtered and clamped: the one-pixel border stays one pixel when nine-sliced.
    GLTextureSettings& settings = texture->GetSettings();
    settings.m_FilterMode = kTexFilterNearest;
    settings.m_WrapMode = kTexWrapClamp;
    settings.m_Aniso = 0;
    return true;
}
} // namespace

bool AddBuiltinGUISkinToResources(SerializedFileBuilder& b, const std::string& assetsFolder, std::string& error)
{
    const std::string file = assetsFolder + "/" + kGUISkinDescriptionFile;
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return true;
    std::stringstream bytes;
    bytes << in.rdbuf();
    const std::string text = bytes.str();
    GUISkinDescription description;
    std::string reason;
    // The nesting test runs first and leaves the reason empty when it fails; that is how the
    // message below tells a text nested too deeply from a parse error.
    if (!JsonNestingWithin(text) || !ParseGUISkinDescription(text, description, reason))
    {
        error = file + ": " + (reason.empty() ? std::string("nested too deeply") : reason);
        return false;
    }
    // Holds one entry per face in the order of the description, which lets the last loop pair
    // faces[i] with images[i].
    std::vector<const BuiltinResourceManager::TableEntry*> images;
    for (const GUISkinFaceDescription& face : description.faces)
    {
        const BuiltinResourceManager::TableEntry* e = GUISkinTableEntry(ClassID(Texture2D), GUISkinImageResourceName(face));
        if (!e)
        {
            error = file + ": field textures." + face.name + ".image: '" + face.image + "' is not a skin image of the built-in resources";
            return false;
        }
        images.push_back(e);
    }
    const BuiltinResourceManager::TableEntry* skin = GUISkinTableEntry(ClassID(TextAsset), kGUISkinResourceName);
    auto* asset = skin ? static_cast<TextAsset*>(b.Produce(skin->classID, skin->localIdentifier)) : nullptr;
    if (!asset)
    {
        error = std::string("the built-in resource ") + kGUISkinResourceName + " cannot be made";
        return false;
    }
    asset->SetName(skin->name);
    // The text is stored as it was read, not written anew from the parsed description.
    asset->SetScript(core::string(text));
    for (size_t i = 0; i < description.faces.size(); ++i)
        if (!GUISkinMakeImage(b, description.faces[i], images[i]->localIdentifier, error))
            return false;
    return true;
}
