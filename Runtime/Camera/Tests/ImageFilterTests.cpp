// The image-filter chain: component order, the camera's two temporaries, and
// the temporaries between filters.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Camera/Blit.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/Graphics/Texture/RenderTexture.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/Tests/ShaderTestDevice.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
// The filter callbacks and the temporaries' lambdas capture nothing, so they reach the running
// test through these pointers. SetUp points them at the fixture's vectors and TearDown nulls them;
// Record and Name use them unchecked, so both may run only between the two.
std::vector<std::string>* s_Calls = nullptr;
// Every temporary handed out, with whether it was HDR; and how many are out.
std::vector<std::pair<RenderTexture*, bool>>* s_Taken = nullptr;
// A balance, not a list: get adds one and release takes one off without looking at which texture
// came back. Zero means as many were returned as were taken.
int s_Outstanding = 0;

// Names a texture by the order in which it was handed out, which works because Prepare takes the
// camera's pair before the chain asks for more. Index 0 is "first", index 1 "second", and index 2
// becomes "temp1". A texture that was not handed out, such as the fixture's target, gives its own
// name.
std::string Name(RenderTexture* t)
{
    if (!t)
        return "screen";
    for (size_t i = 0; i < s_Taken->size(); ++i)
        if ((*s_Taken)[i].first == t)
            return i == 0 ? "first" : i == 1 ? "second" : "temp" + std::to_string(i - 1);
    return t->GetName();
}

// Stands in for a filter's script: it draws nothing and logs one line such as "1: first -> temp1".
// The behaviour pointer is printed as a number and not followed.
void Record(Object* behaviour, RenderTexture* source, RenderTexture* destination)
{
    s_Calls->push_back(std::to_string(reinterpret_cast<uintptr_t>(behaviour)) + ": " + Name(source) + " -> " + Name(destination));
}

// The behaviour is a small integer cast to a pointer, an identity to compare and print. No object
// lives at that address, so a callback used with it must not dereference it.
ImageFilter Filter(uintptr_t behaviour, int componentIndex, bool afterOpaque = false, bool toLDR = false)
{
    ImageFilter f;
    f.behaviour = reinterpret_cast<Object*>(behaviour);
    f.function = &Record;
    f.componentIndex = componentIndex;
    f.afterOpaque = afterOpaque;
    f.transformsToLDR = toLDR;
    return f;
}

// Real render textures from a list the test owns, counted out and back.
class ImageFilterChain : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The caps are global, so the whole struct is copied here and written back in TearDown; a
        // test may change any field without restoring it.
        savedCaps = GetGfxDeviceCaps();
        GetGfxDeviceCaps().hasRenderToTexture = true;
        // Prepare needs this as well as render-to-texture: with 0 here it takes no temporaries and
        // logs the unsupported message, as a later test shows.
        GetGfxDeviceCaps().npotRenderSupport = 2;
        s_Calls = &calls;
        s_Taken = &taken;
        s_Outstanding = 0;
        s_Pool = &pool;
        ImageFilterTemporaries t;
        // Each call makes a new texture, even if an earlier one has been released, so an address
        // stands for one hand-out and Name cannot confuse two. The last two arguments are ignored
        // here; the nested-chain test installs a version that uses the depth flag.
        t.get = [](bool hdr, bool, int) {
            RenderTexture* texture = CreateObjectFromCode<RenderTexture>();
            s_Pool->push_back(texture);
            s_Taken->push_back({texture, hdr});
            ++s_Outstanding;
            return texture;
        };
        // The texture stays alive in the pool after its release, so pointers in the taken list
        // remain valid until TearDown destroys them.
        t.release = [](RenderTexture*) { --s_Outstanding; };
        SetImageFilterTemporaries(t);
        final = CreateObjectFromCode<RenderTexture>();
        final->SetName("final");
    }
    void TearDown() override
    {
        // The default provider goes back first, so nothing can ask for a temporary through these
        // lambdas once the pointers they use are null.
        SetImageFilterTemporaries(GetDefaultImageFilterTemporaries());
        for (RenderTexture* t : pool)
            DestroyObject(t);
        DestroyObject(final);
        GetGfxDeviceCaps() = savedCaps;
        s_Calls = nullptr;
        s_Taken = nullptr;
        s_Pool = nullptr;
    }
    static std::vector<RenderTexture*>* s_Pool;
    GfxDeviceCaps savedCaps;
    std::vector<std::string> calls;
    std::vector<std::pair<RenderTexture*, bool>> taken;
    std::vector<RenderTexture*> pool;
    RenderTexture* final = nullptr;
};
std::vector<RenderTexture*>* ImageFilterChain::s_Pool = nullptr;

TEST_F(ImageFilterChain, OneFilterWritesTheFinalTargetAndTwoShareOneTemporary)
{
    struct Case
    {
        int filters;
        std::vector<std::string> calls;
        size_t temporaries;   // the prepared pair included
    };
    const Case cases[] = {
        {1, {"1: first -> final"}, 2},
        {2, {"1: first -> temp1", "2: temp1 -> final"}, 3},
        // Three filters ping-pong back into the camera's first temporary, still one of their own.
        {3, {"1: first -> temp1", "2: temp1 -> first", "3: first -> final"}, 3},
    };
    for (const Case& c : cases)
    {
        // Both lists start afresh for each case. If the taken list kept the two entries of the
        // first case, the second case's first temporary would sit at index 2 and be named "temp1".
        calls.clear();
        taken.clear();
        ImageFilters filters;
        // Behaviours count from 1 while component indices count from 0, so the first filter has a
        // non-null behaviour and logs as "1".
        for (int i = 0; i < c.filters; ++i)
            filters.Add(Filter(uintptr_t(i + 1), i));
        filters.Prepare(false, false, 1);
        ASSERT_NE(filters.GetFirstTemporary(), nullptr);
        EXPECT_EQ(filters.GetChainSource(false, true), filters.GetFirstTemporary());
        filters.Run(final, false, false, true, false);
        EXPECT_EQ(calls, c.calls) << c.filters;
        EXPECT_EQ(taken.size(), c.temporaries) << c.filters;
        EXPECT_EQ(s_Outstanding, 0) << c.filters;   // every temporary is back after the main chain
        EXPECT_EQ(filters.GetFinalTarget(), final);
        // Run forgets the pair when it returns it, so another run of the same chain needs a new
        // Prepare.
        EXPECT_EQ(filters.GetFirstTemporary(), nullptr);
    }
}

TEST_F(ImageFilterChain, FiltersRunInComponentOrderWhicheverWasAddedFirst)
{
    ImageFilters filters;
    filters.Add(Filter(3, 2));
    filters.Add(Filter(1, 0));
    filters.Add(Filter(2, 1));
    // A record is identified by behaviour and function together. Four adds therefore leave three
    // records, and Remove below takes the same two values to find one.
    filters.Add(Filter(1, 0));   // again: replaces its record
    ASSERT_EQ(filters.GetFilters(false).size(), 3u);
    filters.Prepare(false, false, 1);
    filters.Run(nullptr, false, false, true, false);
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].substr(0, 2), "1:");
    EXPECT_EQ(calls[1].substr(0, 2), "2:");
    // With three filters the second writes back into the first temporary, so the third reads
    // "first". A null target means the screen.
    EXPECT_EQ(calls[2], "3: first -> screen");
    filters.Remove(reinterpret_cast<Object*>(2), &Record);
    EXPECT_EQ(filters.GetFilters(false).size(), 2u);
}

TEST_F(ImageFilterChain, AfterOpaqueFiltersHandTheSecondTemporaryToTheFinalChain)
{
    ImageFilters filters;
    filters.Add(Filter(1, 0, true));
    filters.Add(Filter(2, 1));
    // The second argument asks for HDR and reaches the provider as its first parameter, which is
    // why both entries of the pair are checked for it.
    filters.Prepare(false, true, 4);
    ASSERT_EQ(taken.size(), 2u);
    EXPECT_TRUE(taken[0].second);
    EXPECT_TRUE(taken[1].second);
    // Into a texture: the opaque chain writes the second temporary, which the final chain reads.
    filters.Run(final, false, true, false, true);
    EXPECT_EQ(s_Outstanding, 2);   // the pair stays for the final chain
    EXPECT_EQ(filters.GetChainSource(false, false), filters.GetSecondTemporary());
    filters.Run(final, false, false, false, true);
    EXPECT_EQ(calls, (std::vector<std::string>{"1: first -> second", "2: second -> final"}));
    EXPECT_EQ(s_Outstanding, 0);
}

TEST_F(ImageFilterChain, AFilterThatGoesToLowRangeTakesLowRangeTemporariesFromThenOn)
{
    ImageFilters filters;
    filters.Add(Filter(1, 0, false, true));
    filters.Add(Filter(2, 1));
    filters.Add(Filter(3, 2));
    filters.Prepare(false, true, 1);
    filters.Run(final, false, false, true, true);
    // Without the low-range filter, the second of three would write back into "first". That
    // texture is HDR, so a second low-range temporary is taken instead: the pair plus two makes
    // four.
    EXPECT_EQ(calls, (std::vector<std::string>{"1: first -> temp1", "2: temp1 -> temp2", "3: temp2 -> final"}));
    ASSERT_EQ(taken.size(), 4u);
    EXPECT_TRUE(taken[0].second);
    EXPECT_FALSE(taken[2].second);
    EXPECT_FALSE(taken[3].second);
    EXPECT_EQ(s_Outstanding, 0);
}

TEST_F(ImageFilterChain, NothingIsPreparedWithoutFiltersUnlessForcedAndNoRenderTargetsLogOnce)
{
    ImageFilters filters;
    filters.Prepare(false, false, 1);
    EXPECT_TRUE(taken.empty());
    // The first argument forces the pair even with no filter added. No Run follows to give it
    // back, so ReleaseTemporaries has to.
    filters.Prepare(true, false, 1);
    EXPECT_EQ(taken.size(), 2u);
    filters.ReleaseTemporaries();
    EXPECT_EQ(s_Outstanding, 0);

    // Render-to-texture is still on, so this value alone is enough to make the filters
    // unsupported.
    GetGfxDeviceCaps().npotRenderSupport = 0;
    ClearLogMessageOnce();   // once per process: an earlier run may have logged it
    LogCapture log;
    filters.Add(Filter(1, 0));
    filters.Prepare(false, false, 1);
    filters.Prepare(false, false, 1);
    EXPECT_TRUE(log.ExpectMessages({kImageFiltersUnsupportedMessage}));
    // Prepare took nothing, so Run must call no filter at all, not call one with a null source.
    filters.Run(final, false, false, true, false);
    EXPECT_TRUE(calls.empty());
}

// What the innermost filter found bound, and the chain it runs from inside a filter.
struct NestedChainProbe
{
    // Null means the probe has not run; the test resets the struct between its two runs to rely on
    // that. The pointers are only compared, not followed.
    GfxRenderSurface* color = nullptr;
    GfxRenderSurface* depth = nullptr;
    GfxRenderSurface* sourceDepth = nullptr;
};
NestedChainProbe* s_NestedProbe = nullptr;
ImageFilters* s_InnerChain = nullptr;
RenderTexture* s_InnerDestination = nullptr;

// Reads what the device has bound while the filter is running, which is the binding the chain set
// up before calling it.
void ProbeBoundSurfaces(Object*, RenderTexture* source, RenderTexture*)
{
    s_NestedProbe->color = GetGfxDevice().GetActiveRenderColorSurface(0);
    s_NestedProbe->depth = GetGfxDevice().GetActiveRenderDepthSurface();
    s_NestedProbe->sourceDepth = source ? source->GetDepthBuffer() : nullptr;
}

// Ignores the source and destination it is given; the inner result goes to the destination held in
// the static. It prepares on each call because Run hands the pair back at its end.
void RunInnerChain(Object*, RenderTexture*, RenderTexture*)
{
    s_InnerChain->Prepare(false, false, 1);
    s_InnerChain->Run(s_InnerDestination, false, false, false, false);
}

TEST_F(ImageFilterChain, AChainRunFromInsideAFilterWritesItsResultOverItsSourcesDepth)
{
    ShaderTestDevice device;
    // Set after the device is made, so these values hold whatever its construction did to the
    // caps.
    GetGfxDeviceCaps().hasRenderToTexture = true;
    GetGfxDeviceCaps().npotRenderSupport = 2;
    GetGfxDeviceCaps().supportsRenderTextureFormat[0] = true;
    GetGfxDeviceCaps().maxRenderTextureSize = 1024;
    ImageFilterTemporaries sized;
    sized.get = [](bool hdr, bool depth, int) {
        RenderTexture* texture = CreateObjectFromCode<RenderTexture>();
        texture->SetWidth(64);
        texture->SetHeight(32);
        // The probe compares depth surfaces, so a temporary asked for with depth must really have
        // one. All textures here share one size, 64 by 32, so colour and depth of different
        // textures can be bound together.
        texture->SetDepthFormat(depth ? 2 : 0);
        s_Pool->push_back(texture);
        s_Taken->push_back({texture, hdr});
        ++s_Outstanding;
        return texture;
    };
    sized.release = [](RenderTexture*) { --s_Outstanding; };
    SetImageFilterTemporaries(sized);
    RenderTexture* destination = CreateObjectFromCode<RenderTexture>();
    destination->SetWidth(64);
    destination->SetHeight(32);
    destination->SetDepthFormat(2);
    NestedChainProbe probe;
    s_NestedProbe = &probe;
    s_InnerDestination = destination;
    ImageFilters inner;
    s_InnerChain = &inner;
    ImageFilter probeFilter = Filter(2, 0);
    probeFilter.function = &ProbeBoundSurfaces;
    inner.Add(probeFilter);

    // On its own the chain writes its destination's own surfaces, both discarded first.
    device.ClearLog();
    // Called directly, not as a filter, so no other chain is running around the inner one.
    RunInnerChain(nullptr, nullptr, nullptr);
    ASSERT_NE(probe.color, nullptr);
    EXPECT_EQ(probe.color, destination->GetColorBuffer());
    EXPECT_EQ(probe.depth, destination->GetDepthBuffer());
    EXPECT_EQ(device.Calls("DiscardContents").size(), 2u);

    // From inside an outer filter its last filter keeps the source's depth, which is not discarded.
    probe = NestedChainProbe();
    ImageFilters outer;
    ImageFilter runner = Filter(1, 0);
    runner.function = &RunInnerChain;
    outer.Add(runner);
    outer.Prepare(false, false, 1);
    RenderTexture* outerDestination = CreateObjectFromCode<RenderTexture>();
    outerDestination->SetWidth(64);
    outerDestination->SetHeight(32);
    outerDestination->SetDepthFormat(2);
    device.ClearLog();
    outer.Run(outerDestination, false, false, false, false);
    ASSERT_NE(probe.sourceDepth, nullptr);
    EXPECT_EQ(probe.color, destination->GetColorBuffer());
    EXPECT_EQ(probe.depth, probe.sourceDepth);
    EXPECT_NE(probe.depth, destination->GetDepthBuffer());
    // The outer filter's destination (two surfaces) and the inner one's colour only.
    EXPECT_EQ(device.Calls("DiscardContents").size(), 3u);
    EXPECT_EQ(s_Outstanding, 0);

    s_NestedProbe = nullptr;
    s_InnerChain = nullptr;
    s_InnerDestination = nullptr;
    DestroyObject(destination);
    DestroyObject(outerDestination);
    // Destroyed here because the test's device is a local and is gone by the time TearDown runs.
    // Emptying the pool keeps TearDown from destroying the same textures again.
    for (RenderTexture* t : pool)
        DestroyObject(t);
    pool.clear();
}

ImageFilters* s_DoomedChain = nullptr;

TEST_F(ImageFilterChain, AFilterWhoseScriptDestroysTheCameraEndsTheChainWithEveryTemporaryBack)
{
    // On the heap so that a filter can delete it while its own Run is still on the stack.
    s_DoomedChain = new ImageFilters();
    ImageFilter destroyer = Filter(1, 0);
    destroyer.function = [](Object* behaviour, RenderTexture* source, RenderTexture* destination) {
        Record(behaviour, source, destination);
        delete s_DoomedChain;   // what destroying the camera does to its chain
        s_DoomedChain = nullptr;
    };
    s_DoomedChain->Add(destroyer);
    s_DoomedChain->Add(Filter(2, 1));
    s_DoomedChain->Add(Filter(3, 2));
    s_DoomedChain->Prepare(false, false, 1);
    s_DoomedChain->Run(final, false, false, true, false);
    EXPECT_EQ(calls, (std::vector<std::string>{"1: first -> temp1"}));
    // Three temporaries were out when the chain died, the pair and temp1. Run has to return them,
    // and leave the inside-a-filter state, without reading the deleted object.
    EXPECT_EQ(s_Outstanding, 0);
    EXPECT_FALSE(IsInsideImageFilter());
}
ImageFilters* s_ShrinkingChain = nullptr;

TEST_F(ImageFilterChain, RecordsRemovedWhileTheChainRunsAreSkippedAndTheLastResultIsCopiedToTheTarget)
{
    ShaderTestDevice device;
    GetGfxDeviceCaps().hasRenderToTexture = true;
    GetGfxDeviceCaps().npotRenderSupport = 2;
    struct Destroy
    {
        // Objects made by CreateObjectFromCode are ended with DestroyObject, not delete. The
        // material is declared after the shader and so is destroyed before it, and the device
        // outlives both.
        void operator()(Object* o) const { DestroyObject(o); }
    };
    std::unique_ptr<Shader, Destroy> shader(CreateObjectFromCode<Shader>());
    shader->SetScript(core::string("Shader \"Test/Copy\" { Properties { _MainTex (\"Tex\", 2D) = \"white\" {} } SubShader { Pass { Program \"vp\" { SubProgram { } } Program \"fp\" { SubProgram { } } } } }"));
    std::unique_ptr<Material, Destroy> copy(Material::CreateMaterial(shader.get(), 0));
    Graphics::SetBlitCopyMaterialForTesting(copy.get());
    // Counts log lines that start with a four-vertex draw. The filters here only record, so each
    // such line is a copy made by the chain itself. The space after the 4 keeps a count such as 40
    // from matching.
    auto quads = [&] {
        size_t n = 0;
        for (const std::string& line : device.log)
            n += line.rfind("DynamicVBO.DrawChunk vertices=4 ", 0) == 0;
        return n;
    };
    ImageFilters filters;
    s_ShrinkingChain = &filters;
    ImageFilter remover = Filter(2, 1);
    remover.function = [](Object* behaviour, RenderTexture* source, RenderTexture* destination) {
        Record(behaviour, source, destination);
        // Removes a record the chain has not reached yet, while the chain is in the middle of its
        // run.
        s_ShrinkingChain->Remove(reinterpret_cast<Object*>(3), &Record);   // the last one
    };
    filters.Add(Filter(1, 0));
    filters.Add(remover);
    filters.Add(Filter(3, 2));
    filters.Prepare(false, false, 1);
    device.ClearLog();
    filters.Run(final, false, false, true, false);
    // 2 was not the last when it started, so it wrote a temporary: that is copied.
    EXPECT_EQ(calls, (std::vector<std::string>{"1: first -> temp1", "2: temp1 -> first"}));
    EXPECT_EQ(quads(), 1u);
    EXPECT_EQ(filters.GetFinalTarget(), final);
    EXPECT_EQ(s_Outstanding, 0);

    // Nothing removed: the last filter writes the target itself, nothing is copied.
    calls.clear();
    taken.clear();
    // The remover is still in the chain, but record 3 is already gone, so its Remove finds nothing
    // and filter 2 is the last from the start.
    filters.Prepare(false, false, 1);
    device.ClearLog();
    filters.Run(final, false, false, true, false);
    EXPECT_EQ(calls, (std::vector<std::string>{"1: first -> temp1", "2: temp1 -> final"}));
    EXPECT_EQ(quads(), 0u);
    // The blit keeps using this material until it is reset, so it must be let go before the owning
    // pointer above destroys it.
    Graphics::SetBlitCopyMaterialForTesting(nullptr);
    s_ShrinkingChain = nullptr;
}
} // namespace
