#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Strings/PathNameUtility.h"

namespace
{
struct PathNameCase
{
    const char* in;
    const char* out;
};

TEST(PathNames, JoinPathPutsOneSlashAtTheSeam)
{
    const struct
    {
        const char* a;
        const char* b;
        const char* joined;
    } cases[] = {
        {"a/", "/b", "a/b"}, {"a", "b", "a/b"},   {"", "b", "b"},      {"a", "", "a"},
        {"a/", "b", "a/b"},  {"a", "/b", "a/b"},  {"x//", "y", "x//y"}, {"", "", ""},
        {"/", "/", "/"},     {"a//", "//b", "a///b"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(JoinPath(c.a, c.b), c.joined) << c.a << " + " << c.b;
}

TEST(PathNames, ParentPathDropsTheLastComponentAndItsSeparators)
{
    const PathNameCase cases[] = {
        {"a/b/c/", "a/b"}, {"/a", "/"}, {"//a//b", "//a"}, {"a", ""}, {"/", ""},
        {"", ""},          {"a/b", "a"}, {"//a", "/"},     {"a//b//", "a"},
    };
    for (const PathNameCase& c : cases)
    {
        EXPECT_EQ(ParentPath(c.in), c.out) << c.in;
        EXPECT_EQ(ParentPathPlatform(c.in), c.out) << c.in;
    }
}

TEST(PathNames, ExtensionsComeFromTheLastComponentOnly)
{
    const struct
    {
        const char* path;
        const char* extension;
        const char* without;
    } cases[] = {
        {"dir.old/file", "", "dir.old/file"}, {"x.tar.gz", "gz", "x.tar"}, {"name.", "", "name"},
        {".cfg", "cfg", ""},                  {"a/b.txt", "txt", "a/b"},   {"plain", "", "plain"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(PathExtension(c.path), c.extension) << c.path;
        EXPECT_EQ(PathWithoutExtension(c.path), c.without) << c.path;
    }
    EXPECT_EQ(PathWithExtension("a/b", "png"), "a/b.png");
    EXPECT_EQ(PathWithExtension("a/b", ""), "a/b");
}

TEST(PathNames, ComponentsAndSlashes)
{
    EXPECT_EQ(LastPathComponent("a/b/c.txt"), "c.txt");
    EXPECT_EQ(LastPathComponent("file"), "file");
    EXPECT_EQ(LastPathComponent("dir/"), "");
    EXPECT_EQ(PathAfterFirstSlash("mem:/x/y"), "x/y");
    EXPECT_EQ(PathAfterFirstSlash("none"), "");

    const PathNameCase strip[] = {{"/a", "a"}, {"/", "/"}, {"//a", "//a"}, {"a/", "a/"}, {"", ""}};
    for (const PathNameCase& c : strip)
        EXPECT_EQ(StripLeadingSlash(c.in), c.out) << c.in;

    char text[] = "C:\\data\\file.bin";
    NormalizeSeparators(text);
    EXPECT_STREQ(text, "C:/data/file.bin");
    core::string s("a\\b");
    NormalizeSeparators(s);
    EXPECT_EQ(s, "a/b");
}

TEST(PathNames, SkipPathPrefixLandsAfterThePrefixAndItsSlashes)
{
    const char* text = "data/res/x";
    EXPECT_STREQ(SkipPathPrefix(text, "data", 4, true), "res/x");
    EXPECT_EQ(SkipPathPrefix(text, "res", 3, true), text);
    EXPECT_STREQ(SkipPathPrefix(text, "res", 3, false), "x");
    EXPECT_EQ(SkipPathPrefix(text, "zzz", 3, false), text);
    EXPECT_STREQ(SkipPathPrefix("mnt//a", "mnt", 3, true), "a");
    EXPECT_STREQ(SkipPathPrefix("da", "data", 4, true), "da");  // prefix longer than the text
}

TEST(PathNames, SplitPathDropsEmptyPieces)
{
    const char* text = "//a///b/";
    dynamic_array<core::string> parts = SplitPath(text, std::strlen(text), '/');
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0], "a");
    EXPECT_EQ(parts[1], "b");
    EXPECT_TRUE(SplitPath("", 0, '/').empty());
    // Only the given length is read.
    dynamic_array<core::string> prefix = SplitPath("ab/cd/ef", 4, '/');
    ASSERT_EQ(prefix.size(), 2u);
    EXPECT_EQ(prefix[1], "c");
}

TEST(PathNames, LongPathsAreHandledWhole)
{
    std::string deep;
    for (int i = 0; i < 2000; ++i)
        deep += "/component";
    core::string joined = JoinPath(deep, "file.ext");
    EXPECT_EQ(joined.size(), deep.size() + 9);
    EXPECT_EQ(PathExtension(joined), "ext");
    EXPECT_EQ(ParentPath(joined), deep);
    EXPECT_EQ(LastPathComponent(joined), "file.ext");
    EXPECT_EQ(SplitPath(joined.c_str(), joined.size(), '/').size(), 2001u);
}
}  // namespace
