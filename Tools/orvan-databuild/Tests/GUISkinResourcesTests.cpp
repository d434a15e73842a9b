// The default GUI skin in the built-in resources: the description kept as text and
// each face's image made from its colours under the table's "GameSkin/" name.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <sys/stat.h>

#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Graphics/Texture/TextureSettings.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Loading/Resources/BuiltinResourceManager.h"
#include "Runtime/Loading/TextAsset.h"
#include "Runtime/Serialize/SerializedFile/PersistentManager.h"
#include "Runtime/Serialize/SerializedFile/SerializedFileBuilder.h"
#include "Tools/orvan-databuild/DataBuilder.h"
#include "Tools/orvan-databuild/GUISkinResources.h"

namespace
{
// Gives the test a throwaway assets folder that lives as long as the object: the constructor makes
// it under /tmp, Write puts the skin description into it, and the destructor removes the whole
// tree. The test passes root to AddBuiltinGUISkinToResources as the assets folder, then looks up
// what was built through GUISkinBuilt.
struct GUISkinResourcesFolder
{
    std::string root;
    GUISkinResourcesFolder()
    {
        // mkdtemp overwrites the six X's in place to make the name unique, so this has to be a
        // writable array and not a pointer to a literal.
        char pattern[] = "/tmp/orvan-guiskin-XXXXXX";
        root = mkdtemp(pattern);
        mkdir((root + "/GUI").c_str(), 0755);
    }
    ~GUISkinResourcesFolder() { std::system(("rm -rf '" + root + "'").c_str()); }
    // The temporary stream closes at the end of the statement, so the text is on disk when Write
    // returns. Binary mode keeps its newline as it is, which the byte-for-byte comparison of the
    // script relies on.
    void Write(const std::string& text) const { std::ofstream(root + "/" + kGUISkinDescriptionFile, std::ios::binary) << text; }
};

// Goes from a table row to the live object: class and name must both match, then the row's local
// identifier becomes an instance ID in the built-in resources file. Null means either that the
// table has no such row or that no object was made for it.
Object* GUISkinBuilt(int32_t classID, const char* name)
{
    for (const BuiltinResourceManager::TableEntry& e : BuiltinResourceManager::GetTable())
        if (e.classID == classID && std::strcmp(e.name, name) == 0)
            return FindObjectByInstanceID(SerializedFileBuilder::ReferenceTo(kBuiltinResourcesPath, e.localIdentifier));
    return nullptr;
}
} // namespace

TEST(GUISkinResources, EachFaceBecomesItsTableImageWithTheFaceInsideAOnePixelBorder)
{
    InitializeDataBuildClasses();
    if (!GetPersistentManagerPtr())
        CreatePersistentManager();
    GUISkinResourcesFolder assets;
    const std::string text = R"({"textures": {"flat": {"image": "button.png", "face": [64, 65, 66], "border": [24, 25, 26, 200]},
                                              "lit": {"image": "slidert humb hover.png", "face": [1, 2, 3], "border": [4, 5, 6]}},
                                 "styles": {"button": {"states": {"0": "flat", "1": "lit"}}}})";
    assets.Write(text);
    SerializedFileBuilder builder(kBuiltinResourcesPath);
    std::string error;
    ASSERT_TRUE(AddBuiltinGUISkinToResources(builder, assets.root, error)) << error;

    auto* description = dynamic_cast<TextAsset*>(GUISkinBuilt(ClassID(TextAsset), "GameSkin/GameSkin.guiskin"));
    ASSERT_NE(description, nullptr);
    EXPECT_EQ(std::string(description->GetScript().c_str()), text);
    struct Expected
    {
        const char* name;
        uint8_t face[4], border[4];
    };
    // A colour of three numbers gets alpha 255, so [4, 5, 6] is expected as 4, 5, 6, 255, while
    // [24, 25, 26, 200] keeps its own alpha.
    const Expected images[] = {{"GameSkin/button.png", {64, 65, 66, 255}, {24, 25, 26, 200}},
                               {"GameSkin/slidert humb hover.png", {1, 2, 3, 255}, {4, 5, 6, 255}}};
    for (const Expected& x : images)
    {
        auto* texture = dynamic_cast<Texture2D*>(GUISkinBuilt(ClassID(Texture2D), x.name));
        ASSERT_NE(texture, nullptr) << x.name;
        EXPECT_STREQ(texture->GetName(), x.name);
        EXPECT_EQ(texture->GetDataWidth(), 8);
        EXPECT_EQ(texture->GetDataHeight(), 8);
        EXPECT_EQ(texture->GetTextureFormat(), kTexFormatRGBA32);
        EXPECT_EQ(texture->CountDataMipmaps(), 1);
        EXPECT_EQ(texture->GetSettings().m_FilterMode, kTexFilterNearest) << "a blended border would bleed into the face";
        EXPECT_EQ(texture->GetSettings().m_WrapMode, kTexWrapClamp);
        ImageView level;
        ASSERT_TRUE(texture->GetImageReference(&level, 0, 0));
        for (int y = 0; y < 8; ++y)
            for (int xx = 0; xx < 8; ++xx)
            {
                // The outer ring of the 8 x 8 image is border (28 pixels) and the inner 6 x 6 is
                // face.
                const bool edge = xx == 0 || y == 0 || xx == 7 || y == 7;
                // Rows are stepped by the image's own row size rather than by 8 * 4, so padding at
                // the end of a row would not shift the comparison.
                const uint8_t* p = static_cast<const uint8_t*>(level.GetPixels()) + y * level.GetRowBytes() + xx * 4;
                EXPECT_EQ(std::memcmp(p, edge ? x.border : x.face, 4), 0) << x.name << " at " << xx << ", " << y;
            }
    }
    EXPECT_EQ(GUISkinBuilt(ClassID(Texture2D), "GameSkin/box.png"), nullptr) << "a face the description lacks is not made";
    builder.DestroyObjects();
}
