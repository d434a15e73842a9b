/*
 * Checks that TrueType data turns into dynamic font objects with a name, the full file bytes, a
 * glyph texture and a material. One test adds the built-in font to a serialized file builder; the
 * other writes font files into a temporary folder and runs the resource writer over it, first with
 * a good font and then with damaged ones. Both reach the built objects through instance IDs, so
 * the persistent manager must exist before a builder is made, and the objects may be destroyed
 * only after the last check that reads them.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <vector>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Loading/Resources/BuiltinResourceManager.h"
#include "Runtime/Serialize/SerializedFile/PersistentManager.h"
#include "Runtime/Serialize/SerializedFile/SerializedFileBuilder.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/TextClasses.h"
#include "Tools/orvan-databuild/DataBuilder.h"
#include "Tools/orvan-databuild/FontAssets.h"
#include "Tools/orvan-databuild/ResourceFiles.h"

namespace
{
// Returns the raw bytes of a file. A file that can't be opened gives an empty vector and no error,
// so the caller has to check for empty.
std::vector<char> ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A font's material draws it with the text shader of the built-in file and samples the font's own texture.
void ExpectFontMaterial(const TextRenderingPrivate::Font& font, InstanceID expectedMaterial)
{
    // The cast gives null both for an ID that finds no object and for an object of another type.
    // The assertion below then leaves this helper only; the calling test goes on.
    auto* material = dynamic_cast<Material*>(FindObjectByInstanceID(font.GetMaterial().GetInstanceID()));
    ASSERT_NE(material, nullptr) << "the font names its material";
    // Passing 0 means the caller has no fixed ID to expect, and only the material's contents are
    // checked.
    if (expectedMaterial)
    {
        EXPECT_EQ(material->GetInstanceID(), expectedMaterial);
    }
    EXPECT_STREQ(material->GetName(), "Font Material");
    EXPECT_EQ(material->GetShaderPPtr().GetInstanceID(), SerializedFileBuilder::ReferenceTo(kBuiltinResourcesPath, kBuiltinFontShaderLocalID));
    const OrvanTexEnv& env = material->GetSavedProperties().texEnvs.at(FastPropertyName::GetOrCreate("_MainTex"));
    // Without this check, a material and a font that both lack a texture would compare equal as 0
    // and pass.
    EXPECT_NE(env.texture, 0);
    EXPECT_EQ(env.texture, font.m_Texture.GetInstanceID());
}
} // namespace

TEST(FontAssets, BuiltinFontIsLiberationSansAsADynamicFont)
{
    InitializeDataBuildClasses();
    // Tests can share one process, so the manager is created only if an earlier test has not done
    // so.
    if (!GetPersistentManagerPtr())
        CreatePersistentManager();
    SerializedFileBuilder builder(kBuiltinResourcesPath);
    std::string error;
    ASSERT_TRUE(AddBuiltinFontToResources(builder, error)) << error;
    auto* font = static_cast<TextRenderingPrivate::Font*>(FindObjectByInstanceID(SerializedFileBuilder::ReferenceTo(kBuiltinResourcesPath, 10102)));
    ASSERT_NE(font, nullptr);
    EXPECT_STREQ(font->GetName(), "Arial");
    EXPECT_TRUE(font->IsDynamic());
    std::ifstream in(kBuiltinFontSource, std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The sizes must match first: std::equal takes its length from the first range alone and would
    // read past a shorter second one.
    ASSERT_EQ(font->m_FontData.size(), bytes.size());
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), font->m_FontData.begin()));
    EXPECT_NE(font->GetTexture(), 0) << "the glyph texture is in the same file";
    // The built-in table's font material: what a text component draws the built-in font with.
    ExpectFontMaterial(*font, SerializedFileBuilder::ReferenceTo(kBuiltinResourcesPath, 10100));
    std::vector<uint8_t> written;
    EXPECT_TRUE(builder.Write(written, true, &error)) << error;
    builder.DestroyObjects();
}

TEST(FontAssets, TrueTypeFilesUnderResourcesBecomeDynamicFontsAndDamagedOnesAreRefused)
{
    InitializeDataBuildClasses();
    if (!GetPersistentManagerPtr())
        CreatePersistentManager();
    const std::string fixture = "/usr/share/fonts/truetype/liberation2/LiberationSerif-Bold.ttf";
    const std::vector<char> bytes = ReadBytes(fixture);
    ASSERT_FALSE(bytes.empty()) << fixture << " (package fonts-liberation2)";
    // mkdtemp replaces the X characters in place, so this has to be a writable array and not a
    // pointer to a literal.
    char folder[] = "/tmp/orvan-fonts-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string assets = folder;
    ASSERT_EQ(mkdir((assets + "/Resources").c_str(), 0755), 0);
    ASSERT_EQ(mkdir((assets + "/Resources/Fonts").c_str(), 0755), 0);
    // Opening the stream truncates an existing file, and leaving the lambda closes it, so the data
    // is on disk before the next Build reads it.
    auto put = [&](const std::string& rel, const std::vector<char>& data) {
        std::ofstream out(assets + "/Resources/" + rel, std::ios::binary);
        out.write(data.data(), std::streamsize(data.size()));
    };
    // The upper-case extension is deliberate input: the font must be recognised by it, and the
    // asset's name must drop it.
    put("Fonts/Heading.TTF", bytes);
    {
        SerializedFileBuilder globals("font test managers");
        ResourceFilesWriter writer;
        std::string error;
        ASSERT_TRUE(writer.Build(assets, globals, error)) << error;
        InstanceID id = 0;
        // Assets are looked up by a path starting with "Assets/", not by the temporary folder's
        // real path.
        ASSERT_TRUE(writer.FindAsset("Assets/Resources/Fonts/Heading.TTF", id));
        auto* font = dynamic_cast<TextRenderingPrivate::Font*>(FindObjectByInstanceID(id));
        ASSERT_NE(font, nullptr) << "a font file is a font, not a text asset";
        EXPECT_STREQ(font->GetName(), "Heading");
        EXPECT_TRUE(font->IsDynamic());
        // Looked up by the family the file declares, not by its file name.
        ASSERT_EQ(font->m_FontNames.size(), 1u);
        EXPECT_STREQ(font->m_FontNames[0].c_str(), "Liberation Serif");
        ASSERT_EQ(font->m_FontData.size(), bytes.size());
        EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), font->m_FontData.begin()));
        EXPECT_NE(font->GetTexture(), 0);
        ExpectFontMaterial(*font, 0);
        writer.Finish();
        globals.DestroyObjects();
    }

    // A cut file and a file that only carries the extension: FreeType could not open either in the player.
    // Cut in half, FreeType still opens the face (its tables are read later); damaged glyph data fails
    // only when a glyph is drawn.
    const std::vector<char> cut(bytes.begin(), bytes.begin() + 64);
    const std::vector<char> text = {'n', 'o', 't', ' ', 'a', ' ', 'f', 'o', 'n', 't'};
    const std::vector<char> half(bytes.begin(), bytes.begin() + long(bytes.size() / 2));
    std::vector<char> damaged = bytes;
    // A fixed seed and wrapping unsigned arithmetic give the same damage on every run.
    uint32_t noise = 12345;
    for (int i = 0; i < 2000; ++i)
    {
        // The first round gives 3554416254; shifted right by 8 and reduced modulo 286944 that is
        // 111126, so byte 137618 becomes 0xCF. The highest index possible is 313435, so the
        // fixture must be at least 313436 bytes long. Another fixture would need new offsets here,
        // and the expected table and family names checked too.
        noise = noise * 1103515245u + 12345u;
        // Within the glyph outlines (the glyf table of this file starts at 26492 and holds 286944 bytes).
        damaged[26492 + (noise >> 8) % 286944] = char(noise >> 3);
    }
    const struct
    {
        // Points at the vectors above, which outlive the loop, so the font data is not copied.
        const std::vector<char>* data;
        std::string reason;
    } cases[] = {
        {&cut, "not a font file FreeType can read"},
        {&text, "not a font file FreeType can read"},
        {&half, "the file is cut short: its table 'FFTM' runs past its end"},
        {&damaged, "cannot be drawn: the file is damaged"},
    };
    // Each case overwrites the same file and gets a new builder and writer, so no state in them
    // carries over from a refused build.
    for (const auto& c : cases)
    {
        put("Fonts/Heading.TTF", *c.data);
        SerializedFileBuilder globals("font test managers");
        ResourceFilesWriter writer;
        std::string error;
        EXPECT_FALSE(writer.Build(assets, globals, error));
        // Searching backwards from position 0 can match only at the start, so the message must
        // begin with the full path of the bad file.
        EXPECT_EQ(error.rfind(assets + "/Resources/Fonts/Heading.TTF: ", 0), 0u) << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        writer.Finish();
        globals.DestroyObjects();
    }
    // rmdir removes only empty directories, so the file goes first and then the folders from the
    // innermost outwards.
    std::remove((assets + "/Resources/Fonts/Heading.TTF").c_str());
    rmdir((assets + "/Resources/Fonts").c_str());
    rmdir((assets + "/Resources").c_str());
    rmdir(assets.c_str());
}
