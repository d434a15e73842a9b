// The image-filter chain: component order, and the temporaries between filters.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Camera/ImageFilters.h"

namespace
{
std::vector<std::string>* s_Calls = nullptr;
int s_FilterTaken = 0, s_FilterReleased = 0;

RenderTexture* TextureAt(uintptr_t id) { return reinterpret_cast<RenderTexture*>(id); }
std::string Name(RenderTexture* t)
{
    const uintptr_t v = reinterpret_cast<uintptr_t>(t);
    return v == 0 ? "screen" : v == 1 ? "first" : v == 2 ? "final" : "temp" + std::to_string(v - 100);
}

void Record(Object* behaviour, RenderTexture* source, RenderTexture* destination)
{
    s_Calls->push_back(std::to_string(reinterpret_cast<uintptr_t>(behaviour)) + ": " + Name(source) + " -> " + Name(destination));
}

ImageFilterTemporaries Counting()
{
    ImageFilterTemporaries t;
    t.get = [](bool, bool) { return TextureAt(100 + uintptr_t(++s_FilterTaken)); };
    t.release = [](RenderTexture*) { ++s_FilterReleased; };
    return t;
}

ImageFilter Filter(uintptr_t behaviour, int componentIndex)
{
    ImageFilter f;
    f.behaviour = reinterpret_cast<Object*>(behaviour);
    f.function = &Record;
    f.componentIndex = componentIndex;
    return f;
}

TEST(ImageFilters, OneFilterWritesTheFinalTargetAndTwoShareOneTemporary)
{
    struct Case
    {
        int filters;
        std::vector<std::string> calls;
        int temporaries;
    };
    const Case cases[] = {
        {1, {"1: first -> final"}, 0},
        {2, {"1: first -> temp1", "2: temp1 -> final"}, 1},
        // Three filters ping-pong back into the camera's first temporary, still one of their own.
        {3, {"1: first -> temp1", "2: temp1 -> first", "3: first -> final"}, 1},
    };
    for (const Case& c : cases)
    {
        std::vector<std::string> calls;
        s_Calls = &calls;
        s_FilterTaken = s_FilterReleased = 0;
        ImageFilters filters;
        for (int i = 0; i < c.filters; ++i)
            filters.Add(Filter(uintptr_t(i + 1), i));
        filters.Run(TextureAt(1), TextureAt(2), false, false, Counting());
        EXPECT_EQ(calls, c.calls) << c.filters;
        EXPECT_EQ(s_FilterTaken, c.temporaries) << c.filters;
        EXPECT_EQ(s_FilterReleased, c.temporaries) << c.filters;
        EXPECT_EQ(filters.GetFinalTarget(), TextureAt(2));
    }
    s_Calls = nullptr;
}

TEST(ImageFilters, FiltersRunInComponentOrderWhicheverWasAddedFirst)
{
    std::vector<std::string> calls;
    s_Calls = &calls;
    ImageFilters filters;
    filters.Add(Filter(3, 2));
    filters.Add(Filter(1, 0));
    filters.Add(Filter(2, 1));
    filters.Add(Filter(1, 0));   // again: replaces its record
    ASSERT_EQ(filters.GetFilters(false).size(), 3u);
    filters.Run(TextureAt(1), nullptr, false, false, Counting());
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].substr(0, 2), "1:");
    EXPECT_EQ(calls[1].substr(0, 2), "2:");
    EXPECT_EQ(calls[2], "3: first -> screen");
    filters.Remove(reinterpret_cast<Object*>(2), &Record);
    EXPECT_EQ(filters.GetFilters(false).size(), 2u);
    s_Calls = nullptr;
}
} // namespace
