// Textures from PNG files and materials from their descriptions, as the data
// builder makes them, and the scene references to assets it accepts or refuses.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sys/stat.h>
#include <zlib.h>

#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Graphics/GraphicsClasses.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Graphics/Texture/TextureSettings.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Serialize/SerializedFile/PersistentManager.h"
#include "Runtime/Serialize/SerializedFile/SerializedFileBuilder.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Testing/TestFolders.h"
#include "Tools/orvan-databuild/DataBuilder.h"
#include "Tools/orvan-databuild/TextureAssets.h"

namespace
{
// The temporary stream is destroyed at the end of this statement, which flushes and closes the
// file, so a build called on the next line reads it whole. Binary mode keeps the PNG bytes
// unchanged. An existing file is replaced, which the scene cases below rely on. The parent folder
// must already exist, since opening a stream creates none.
void WriteAssetFile(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// An 8-bit RGBA PNG of the given rows (top row first), written with zlib here.
std::string EncodeTestPNG(int width, int height, const std::vector<uint8_t>& rgba)
{
    std::string raw;
    for (int y = 0; y < height; ++y)
    {
        // PNG puts a filter type byte before each row. Type 0 means the row's bytes are stored as
        // they are, so a 2x2 image gives 2 * (1 + 8) = 18 raw bytes.
        raw.push_back(0);
        // Widening y before the multiplication keeps the offset out of int arithmetic. With a
        // width of 2, row 1 starts at byte 8.
        raw.append(reinterpret_cast<const char*>(rgba.data()) + size_t(y) * width * 4, size_t(width) * 4);
    }
    // The size goes in as the buffer's capacity, the worst case for this input, and comes back
    // from compress as the length really written.
    uLongf size = compressBound(raw.size());
    std::string packed(size, '\0');
    compress(reinterpret_cast<Bytef*>(&packed[0]), &size, reinterpret_cast<const Bytef*>(raw.data()), raw.size());
    // Without this cut the unused tail of the buffer would be counted in the IDAT length and its
    // checksum.
    packed.resize(size);
    // PNG numbers are big-endian: 2 becomes the bytes 0, 0, 0, 2. The braces build the string from
    // single characters, so zero bytes are kept.
    auto be32 = [](uint32_t v) { return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; };
    // The length counts the body alone, while the CRC covers the four-letter kind and the body
    // together. An empty chunk therefore still takes 4 + 4 + 4 = 12 bytes.
    auto chunk = [&](const char* kind, const std::string& body) {
        const std::string typed = std::string(kind, 4) + body;
        return be32(uint32_t(body.size())) + typed + be32(uint32_t(crc32(0, reinterpret_cast<const Bytef*>(typed.data()), uInt(typed.size()))));
    };
    // The 13 header bytes are the width, the height, then bit depth 8, colour type 6 (RGBA), and
    // zero for the compression, filter and interlace methods.
    const std::string header = be32(uint32_t(width)) + be32(uint32_t(height)) + std::string{8, 6, 0, 0, 0};
    return std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IDAT", packed) + chunk("IEND", "");
}

// Red, green on the top row; blue, white below.
const std::vector<uint8_t> kDotTexels = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};

// Tests that call the asset builders directly start with this, so each of them can also run alone
// or in another order. When several run in one process the classes are initialised again, while an
// existing persistent manager is kept.
void PrepareAssetClasses()
{
    InitializeDataBuildClasses();
    if (!GetPersistentManagerPtr())
        CreatePersistentManager();
}
} // namespace

TEST(TextureAssets, APNGBecomesATextureWithItsRowsBottomUpAndItsSampling)
{
    PrepareAssetClasses();
    SerializedFileBuilder file("textures.assets");
    std::string error;
    Texture2D* texture = BuildTextureFromPNG(file, 1, "Dots", EncodeTestPNG(2, 2, kDotTexels), R"({"filterMode": "nearest", "wrapMode": "clamp"})",
                                             error);
    // An ASSERT, because the lines below dereference the pointer. A failed EXPECT would let the
    // test run on into a null texture.
    ASSERT_NE(texture, nullptr) << error;
    EXPECT_STREQ(texture->GetName(), "Dots");
    EXPECT_EQ(texture->GetDataWidth(), 2);
    EXPECT_EQ(texture->GetDataHeight(), 2);
    EXPECT_EQ(texture->GetSettings().m_FilterMode, int(kTexFilterNearest));
    EXPECT_EQ(texture->GetSettings().m_WrapMode, int(kTexWrapClamp));
    ImageView level;
    ASSERT_TRUE(texture->GetImageReference(&level, 0, 0));
    const uint8_t* p = static_cast<const uint8_t*>(level.GetPixels());
    // Texture row 0 is the image's last row: blue, white; then red, green.
    const uint8_t expected[16] = {0, 0, 255, 255, 255, 255, 255, 255, 255, 0, 0, 255, 0, 255, 0, 255};
    // The 16 bytes are 2 rows of 2 texels of 4 bytes, compared in one run, so the level must be
    // stored as RGBA with no padding between its rows.
    EXPECT_EQ(std::memcmp(p, expected, 16), 0);

    // Without settings: bilinear and repeat, as a new texture samples.
    Texture2D* plain = BuildTextureFromPNG(file, 2, "Plain", EncodeTestPNG(2, 2, kDotTexels), "", error);
    ASSERT_NE(plain, nullptr) << error;
    EXPECT_EQ(plain->GetSettings().m_FilterMode, int(kTexFilterBilinear));
    EXPECT_EQ(plain->GetSettings().m_WrapMode, int(kTexWrapRepeat));

    struct Case
    {
        const char* what;
        // The PNG is held in a std::string because its bytes include zeros, which would end a
        // plain C string early. The cut case drops 16 bytes: the 12 of the IEND chunk and the 4 of
        // the IDAT checksum. The signature and header stay intact, so the refusal comes from
        // decoding and not from recognising the format.
        std::string png, settings, error;
    } const cases[] = {
        {"not a PNG", "GIF89a....", "", "not a readable PNG image"},
        {"cut inside its pixel data", EncodeTestPNG(2, 2, kDotTexels).substr(0, EncodeTestPNG(2, 2, kDotTexels).size() - 16), "",
         "the image cannot be decoded"},
        {"an unknown filter", EncodeTestPNG(2, 2, kDotTexels), R"({"filterMode": "sharp"})",
         "sampling settings: field filterMode: expected \"nearest\", \"bilinear\" or \"trilinear\""},
        {"an unknown settings field", EncodeTestPNG(2, 2, kDotTexels), R"({"mipmaps": true})", "sampling settings: field mipmaps: no such field"},
    };
    // Identifiers 1 and 2 belong to the textures above. Starting at 10 and stepping on every
    // attempt keeps a clash of identifiers from being the cause of a refusal.
    int64_t local = 10;
    for (const Case& c : cases)
    {
        // Made anew for each case and alive until the end of the loop body, so it spans the build
        // call.
        LogCapture quiet;
        std::string why;
        EXPECT_EQ(BuildTextureFromPNG(file, local++, "Bad", c.png, c.settings, why), nullptr) << c.what;
        // The decoder's own words may follow.
        EXPECT_EQ(why.compare(0, c.error.size(), c.error), 0) << c.what << ": " << why;
    }
    // The texture pointers came from this file and are not used after this call.
    file.DestroyObjects();
}

// The builder gets its references through two lookups, so the test decides which paths and shader
// names exist. Each kind of property value is then looked for in its own map of the saved sheet.
TEST(TextureAssets, AMaterialNamesItsShaderAndHoldsItsProperties)
{
    PrepareAssetClasses();
    SerializedFileBuilder file("materials.assets");
    std::string error;
    Texture2D* texture = BuildTextureFromPNG(file, 1, "Dots", EncodeTestPNG(2, 2, kDotTexels), "", error);
    ASSERT_NE(texture, nullptr) << error;
    // The reference is made from a file path and a local identifier alone. No shader object has to
    // exist for the material to hold it.
    const InstanceID shaderID = SerializedFileBuilder::ReferenceTo("library/orvan default resources", 20003);
    // A lookup answers false for an unknown path and leaves the id alone. The missing texture case
    // below depends on that answer to be refused by name.
    const AssetLookup findTexture = [&](const std::string& path, InstanceID& id) {
        if (path != "Assets/Resources/Textures/Dots.png")
            return false;
        id = texture->GetInstanceID();
        return true;
    };
    const AssetLookup findShader = [&](const std::string& name, InstanceID& id) {
        if (name != "Orvan/Lit")
            return false;
        id = shaderID;
        return true;
    };
    // The four value forms are sorted by shape: four numbers become a colour, one number a float,
    // null an empty texture slot, and an object a texture with its scale and offset. The
    // material's name comes from the argument, not from this text.
    Material* material = BuildMaterialFromDescription(file, 2, "Dots", R"({"shader": "Orvan/Lit", "renderQueue": 2100, "properties": {
        "_Color": [1, 0.5, 0.25, 1], "_Glossiness": 0.75, "_BumpMap": null,
        "_MainTex": {"texture": "Assets/Resources/Textures/Dots.png", "scale": [2, 3], "offset": [0.5, 0]}}})",
                                                      findTexture, findShader, error);
    ASSERT_NE(material, nullptr) << error;
    EXPECT_STREQ(material->GetName(), "Dots");
    // Only the reference: the shader is in the built-in file, made later.
    EXPECT_EQ(material->GetShaderPPtr().GetInstanceID(), shaderID);
    EXPECT_EQ(material->GetCustomRenderQueue(), 2100);
    const OrvanPropertySheet& sheet = material->GetSavedProperties();
    // A property missing from the sheet makes at() throw, which gtest reports as a failure of this
    // test.
    const OrvanTexEnv& env = sheet.texEnvs.at(FastPropertyName::GetOrCreate("_MainTex"));
    EXPECT_EQ(env.texture, texture->GetInstanceID());
    EXPECT_EQ(env.scale.x, 2.0f);
    EXPECT_EQ(env.scale.y, 3.0f);
    EXPECT_EQ(env.offset.x, 0.5f);
    // A null texture is still saved as an entry, with instance ID 0. It is not left out of the
    // sheet.
    EXPECT_EQ(sheet.texEnvs.at(FastPropertyName::GetOrCreate("_BumpMap")).texture, 0);
    // 0.75, like the other fractions here, is exact in binary, so comparing for equality needs no
    // tolerance.
    EXPECT_EQ(sheet.floats.at(FastPropertyName::GetOrCreate("_Glossiness")), 0.75f);
    const ColorRGBAf c = sheet.colors.at(FastPropertyName::GetOrCreate("_Color"));
    EXPECT_EQ(c.g, 0.5f);
    EXPECT_EQ(c.b, 0.25f);

    struct Case
    {
        const char* what;
        const char* json;
        const char* error;
    } const cases[] = {
        {"no shader", R"({"properties": {}})", "field shader: a material names its shader"},
        {"an unknown shader", R"({"shader": "Orvan/Nope"})", "field shader: 'Orvan/Nope' is not a shader of this build"},
        {"a missing texture", R"({"shader": "Orvan/Lit", "properties": {"_MainTex": "Assets/Resources/Textures/Gone.png"}})",
         "field properties._MainTex: names no texture: 'Assets/Resources/Textures/Gone.png'"},
        {"a colour of three", R"({"shader": "Orvan/Lit", "properties": {"_Color": [1, 1, 1]}})", "field properties._Color: a colour is four numbers"},
        {"an unknown field", R"({"shader": "Orvan/Lit", "queue": 1})", "field queue: no such field"},
        {"a queue out of range", R"({"shader": "Orvan/Lit", "renderQueue": 9000})",
         "field renderQueue: expected -1 (the shader's) or a queue from 0 to 5000"},
        {"a texture object without its texture", R"({"shader": "Orvan/Lit", "properties": {"_MainTex": {"scale": [1, 1]}}})",
         "field properties._MainTex.texture: a texture property names its texture or null"},
    };
    int64_t local = 10;
    for (const Case& c : cases)
    {
        std::string why;
        EXPECT_EQ(BuildMaterialFromDescription(file, local++, "Bad", c.json, findTexture, findShader, why), nullptr) << c.what;
        // The whole message must match here, unlike in the PNG cases, where the decoder may add to
        // it.
        EXPECT_EQ(why, c.error) << c.what;
    }
    file.DestroyObjects();
}

TEST(TextureAssets, ScenesNameMeshesAndMaterialsByPathAndAMissingOneIsRefused)
{
    const std::string assets = NewTestFolder("databuild-assets");
    // mkdir makes one level at a time, so /Resources has to come before the folders inside it.
    for (const char* folder : {"/ProjectSettings", "/Scenes", "/Resources", "/Resources/Meshes", "/Resources/Textures", "/Resources/Materials"})
        mkdir((assets + folder).c_str(), 0755);
    WriteAssetFile(assets + "/ProjectSettings/GlobalGameManagers.json", R"({
      "PlayerSettings": {"productName": "Mini"},
      "InputManager": {}, "GraphicsSettings": {}, "QualitySettings": {}, "RuntimeInitializeOnLoadManager": {}, "TagManager": {},
      "BuildSettings": {"scenes": ["Assets/Scenes/One.scene"]}})");
    WriteAssetFile(assets + "/Resources/Meshes/Tri.mesh", R"({"vertices": [[0, 0, 0], [1, 0, 0], [0, 1, 0]], "triangles": [0, 1, 2]})");
    WriteAssetFile(assets + "/Resources/Textures/Dots.png", EncodeTestPNG(2, 2, kDotTexels));
    // The sampling settings of a PNG lie beside it, under its full file name with .json added.
    WriteAssetFile(assets + "/Resources/Textures/Dots.png.json", R"({"filterMode": "nearest"})");
    WriteAssetFile(assets + "/Resources/Materials/Dots.material",
                   R"({"shader": "Orvan/Lit", "properties": {"_MainTex": "Assets/Resources/Textures/Dots.png"}})");
    // The MeshFilter is component 0 and the MeshRenderer component 1. The expected field paths
    // below count on this order.
    auto scene = [](const std::string& mesh, const std::string& material) {
        return R"({"gameObjects": [{"m_Name": "Thing", "components": [{"class": "MeshFilter", "m_Mesh": ")" + mesh +
               R"("}, {"class": "MeshRenderer", "m_Materials": [")" + material + R"("]}]}]})";
    };
    const std::string mesh = "Assets/Resources/Meshes/Tri.mesh", material = "Assets/Resources/Materials/Dots.material";
    {
        WriteAssetFile(assets + "/Scenes/One.scene.json", scene(mesh, material));
        std::string error;
        std::vector<std::string> files;
        EXPECT_TRUE(BuildPlayerData({assets, NewTestFolder("databuild-out"), false}, error, &files)) << error;
    }
    // The first two cases name paths with no asset behind them. The last two name assets that
    // exist but are of the wrong class, which gives a different message that tells both classes.
    struct Case
    {
        const char* what;
        std::string scene, expected;
    } const cases[] = {
        {"a missing material", scene(mesh, "Assets/Resources/Materials/Gone.material"),
         "field gameObjects[0].components[1].m_Materials[0]: names no object: 'Assets/Resources/Materials/Gone.material'"},
        {"a missing mesh", scene("Assets/Resources/Meshes/Gone.mesh", material),
         "field gameObjects[0].components[0].m_Mesh: names no object: 'Assets/Resources/Meshes/Gone.mesh'"},
        {"a texture as the mesh", scene("Assets/Resources/Textures/Dots.png", material),
         "field gameObjects[0].components[0].m_Mesh: names a Texture2D, not a Mesh: 'Assets/Resources/Textures/Dots.png'"},
        {"a mesh as the material", scene(mesh, mesh),
         "field gameObjects[0].components[1].m_Materials[0]: names a Mesh, not a Material: 'Assets/Resources/Meshes/Tri.mesh'"},
    };
    for (const Case& c : cases)
    {
        // Only the scene changes from case to case. The mesh, texture and material stay as the
        // successful build used them, so a refusal can come from the scene alone.
        WriteAssetFile(assets + "/Scenes/One.scene.json", c.scene);
        std::string error;
        EXPECT_FALSE(BuildPlayerData({assets, NewTestFolder("databuild-out"), false}, error)) << c.what;
        EXPECT_EQ(error, assets + "/Scenes/One.scene.json: " + c.expected) << c.what;
    }
    // A material naming a shader this build lacks is refused in its own file.
    WriteAssetFile(assets + "/Scenes/One.scene.json", scene(mesh, material));
    // The scene is whole again by now, after the last case left a mesh as its material. What
    // remains to refuse is the material's shader, and the message carries the material's path
    // instead of the scene's.
    WriteAssetFile(assets + "/Resources/Materials/Dots.material", R"({"shader": "Orvan/Missing"})");
    std::string error;
    EXPECT_FALSE(BuildPlayerData({assets, NewTestFolder("databuild-out"), false}, error));
    EXPECT_EQ(error, assets + "/Resources/Materials/Dots.material: field shader: 'Orvan/Missing' is not a shader of this build");
}
