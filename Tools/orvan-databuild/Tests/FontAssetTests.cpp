#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Serialize/SerializedFile/PersistentManager.h"
#include "Runtime/Serialize/SerializedFile/SerializedFileBuilder.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/TextClasses.h"
#include "Tools/orvan-databuild/DataBuilder.h"
#include "Tools/orvan-databuild/FontAssets.h"

TEST(FontAssets, BuiltinFontIsLiberationSansAsADynamicFont)
{
    InitializeDataBuildClasses();
    if (!GetPersistentManagerPtr())
        CreatePersistentManager();
    SerializedFileBuilder builder("library/font test resources");
    std::string error;
    ASSERT_TRUE(AddBuiltinFontToResources(builder, error)) << error;
    auto* font = static_cast<TextRenderingPrivate::Font*>(FindObjectByInstanceID(SerializedFileBuilder::ReferenceTo("library/font test resources", 10102)));
    ASSERT_NE(font, nullptr);
    EXPECT_STREQ(font->GetName(), "Arial");
    EXPECT_TRUE(font->IsDynamic());
    std::ifstream in(kBuiltinFontSource, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(font->m_FontData.size(), bytes.size());
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), font->m_FontData.begin()));
    EXPECT_NE(font->GetTexture(), 0) << "the glyph texture is in the same file";
    std::vector<uint8_t> written;
    EXPECT_TRUE(builder.Write(written, true, &error)) << error;
    builder.DestroyObjects();
}
