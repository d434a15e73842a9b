// Screenshot files: plain names under the data folder, replaced when saved
// again; names that could leave the folder are refused.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "Game/Presentation/Effects/ScreenshotUtil.h"
#include "Game/Tests/GameTestWorld.h"
#include "ScriptApi/System.h"
#include "ScriptApi/Tests/TestInternalCalls.h"

namespace Game::test
{
namespace
{
// The data folder the test world stands in for: the system's temporary folder.
OrvanEngine::Ref<OrvanEngine::String> ScreenshotTestDataPath() { return OrvanEngine::String::New(::testing::TempDir().empty() ? "/tmp" : ::testing::TempDir()); }

// Reads the whole file unchanged, since binary mode keeps line endings as stored. A file that
// can't be opened gives an empty string, which the size check in the test then catches.
std::string ScreenshotFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST_F(GameWorld, ScreenshotsArePngFilesUnderTheDataFolderAndPathsAreRefused)
{
    const OrvanEngine::Ref<OrvanEngine::Texture2D> texture = OrvanEngine::New<OrvanEngine::Texture2D>(4, 2, OrvanEngine::TextureFormat::ARGB32, false);
    texture->SetPixel(0, 0, OrvanEngine::Color(1, 0, 0, 1));
    texture->Apply();
    // Set before the first ScreenshotUtil call, so any lookup of the data path resolves to the
    // temporary folder.
    OrvanEngine::scripttest::StandInForInternalCall("OrvanEngine.Application::get_dataPath", &ScreenshotTestDataPath);
    ScriptLogCapture log;
    for (const char* name : {"../escape.png", "sub/shot.png", "sub\\shot.png", "", ".."})
    {
        EXPECT_FALSE(ScreenshotUtil::SaveTexture(texture, name)) << name;
    }
    // One message per refused name, five in all; the empty name and ".." are expected to log the
    // same text although neither holds a separator.
    EXPECT_EQ(MessagesWith(log, "may not hold a path separator").size(), 5u);

    const std::string path = ScreenshotUtil::PathFor("presentation-shot.png");
    std::remove(path.c_str());
    // The temporary stream closes at the end of this statement, so the old text is on disk before
    // the save starts.
    std::ofstream(path) << "an older, longer file that the save replaces entirely";
    ASSERT_TRUE(ScreenshotUtil::SaveTexture(texture, "presentation-shot.png"));
    const std::string bytes = ScreenshotFileBytes(path);
    ASSERT_GE(bytes.size(), 8u);
    // The \x89 escape ends at P, which is no hex digit, so the literal is 1 + 3 + 4 = 8 bytes.
    EXPECT_EQ(bytes.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    EXPECT_EQ(bytes.find("older"), std::string::npos);
    std::remove(path.c_str());
}
} // namespace
} // namespace Game::test
