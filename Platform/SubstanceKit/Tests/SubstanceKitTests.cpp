// The kit on its own: renaming on a second push, channel tables with levels,
// constants leaving the handle's inputs, and the rendered pixels of a checker.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

#include "Platform/SubstanceKit/SubstanceKit.h"

namespace
{
// Four inputs and one checker output that reads inputs 2, 3 and 4. The last four numbers of an
// input line are its default value: $outputsize 2 1 gives a 4 x 2 picture, and cells defaults to
// 2. The uid 10 of the output is what RecordRename's caller uses to tell an output from an input.
const char kAssembly[] = "sbsasm 1\n"
                         "graph tiles\n"
                         "input 1 $outputsize 8 2 1 0 0\n"
                         "input 2 cells 4 2 0 0 0\n"
                         "input 3 colourA 3 1 0 0 1\n"
                         "input 4 colourB 3 0 0.5 1 0.25\n"
                         "output 10 checker 2 3 4\n";

struct Renamed
{
    uint32_t kind, previous, fresh;
};
// Filled by a plain function callback that has no user pointer, hence a global. It outlives a
// test, so the test that reads it clears it first.
std::vector<Renamed> g_Renames;
void RecordRename(uint32_t kind, uint32_t previous, uint32_t fresh) { g_Renames.push_back({kind, previous, fresh}); }

struct Rendered
{
    uint32_t uid;
    int width, height;
    std::vector<uint8_t> pixels;
};
// Outputs in the order the engine delivers them. Shared by the tests, which clear it before each
// render they look at so that indexes start at 0 again.
std::vector<Rendered> g_Rendered;
// Must stay on malloc, because RecordOutput gives the pixels back with free. The second argument
// is ignored.
void* TestMalloc(size_t size, size_t) { return std::malloc(size); }
void RecordOutput(SubstanceHandle*, uint32_t uid, const SubstanceKitImage& image, void*)
{
    // The callback owns the pixel buffer it is handed: it copies width * height * 4 bytes, tightly
    // packed, and then frees the original. Without the free each rendered output would leak.
    const uint8_t* p = static_cast<const uint8_t*>(image.pixels);
    g_Rendered.push_back({uid, image.width, image.height, std::vector<uint8_t>(p, p + (size_t)image.width * image.height * 4)});
    std::free(image.pixels);
}

// Builds a table that passes the four channels of one output through unchanged. An entry is the
// source uid, the source channel, then the levels that 0 and 1 map to; levelsUsed stays 0 from the
// zero initialisation, so a test that changes levels has to set it as well.
SubstanceChannelTable Identity(uint32_t uid)
{
    SubstanceChannelTable t{};
    for (uint32_t c = 0; c < 4; ++c)
        t.channels[c] = {uid, c, 0, 1};
    return t;
}
}

// Runs the whole path once: the linker takes the same assembly twice, makes two shuffled outputs
// and links them to a block, then the engine loads that block and renders both. The uids recorded
// during the second push are the only way to address the second instance, so the rename map is
// needed in every later step.
TEST(SubstanceKit, ASecondPushIsRenamedAndBothInstancesRenderTheirOwnInputs)
{
    g_Renames.clear();
    g_Rendered.clear();
    SubstanceLinkerContext* context = nullptr;
    SubstanceLinkerHandle* linker = nullptr;
    ASSERT_EQ(substanceLinkerContextInit(&context, 0x10001, 27), 0u);
    ASSERT_EQ(substanceLinkerContextSetCallback(context, 4, &RecordRename), 0u);
    ASSERT_EQ(substanceLinkerHandleInit(&linker, context), 0u);
    // The size leaves out the terminating zero of the literal, since the kit takes the text by
    // length.
    ASSERT_EQ(substanceLinkerHandlePushAssemblyMemory(linker, kAssembly, sizeof(kAssembly) - 1), 0u);
    EXPECT_TRUE(g_Renames.empty());
    ASSERT_EQ(substanceLinkerHandlePushAssemblyMemory(linker, kAssembly, sizeof(kAssembly) - 1), 0u);
    // Four inputs and one output renamed, each told to the caller with its kind.
    ASSERT_EQ(g_Renames.size(), 5u);
    // Maps a uid of the assembly to the one its second instance received, e.g. second[2] is the
    // second instance's cells input.
    std::map<uint32_t, uint32_t> second;
    for (const Renamed& r : g_Renames)
    {
        // Kind 0 is an output and kind 1 an input; 10 is the only output uid in kAssembly.
        EXPECT_EQ(r.kind, r.previous == 10 ? 0u : 1u);
        EXPECT_NE(r.fresh, r.previous);
        second[r.previous] = r.fresh;
    }
    // The first instance as it is; the second with its alpha from colourB's alpha, inverted.
    uint32_t plain = 0, inverted = 0;
    SubstanceChannelTable table = Identity(10);
    ASSERT_EQ(substanceLinkerHandleCreateOutputShuffled(linker, &plain, 0, 1, 2, &table), 0u);
    table = Identity(second[10]);
    // Swapping the two levels inverts the channel: 0 becomes 1 and 1 becomes 0, so an alpha of
    // 0.25 comes out as 0.75.
    table.channels[3] = {second[10], 3, 1, 0};
    // Turns the levels of the table on, for all four channels; the colour channels keep 0 to 1 and
    // so pass unchanged.
    table.levelsUsed = 1;
    for (int c = 0; c < 3; ++c)
        table.channels[c].levelAt0 = 0;
    ASSERT_EQ(substanceLinkerHandleCreateOutputShuffled(linker, &inverted, 0, 1, 2, &table), 0u);
    // Format 7 is refused. The call is given the same variable as the successful one before it,
    // and the render below still uses that uid.
    EXPECT_EQ(substanceLinkerHandleCreateOutputShuffled(linker, &inverted, 7, 1, 2, &table), (uint32_t)kSubstanceUnsupportedFormat);
    // The first instance's cells fixed to 1 in the link.
    const int32_t one[4] = {1, 0, 0, 0};
    // Uid 2 still means the first instance, as only the second push was renamed. The second
    // instance's cells stay an input that can be set.
    ASSERT_EQ(substanceLinkerHandleSetConstantInput(linker, 2, one), 0u);
    ASSERT_EQ(substanceLinkerHandleSelectOutputs(linker, 2, 0), 0u);
    // Mode 1 takes the uid of a graph output, and 999 names none. The selections that follow use
    // 10 and its renamed twin, not the uids of the shuffled outputs made from them.
    EXPECT_EQ(substanceLinkerHandleSelectOutputs(linker, 1, 999), (uint32_t)kSubstanceUnknownUID);
    ASSERT_EQ(substanceLinkerHandleSelectOutputs(linker, 1, 10), 0u);
    ASSERT_EQ(substanceLinkerHandleSelectOutputs(linker, 1, second[10]), 0u);
    const uint8_t* bytes = nullptr;
    size_t size = 0;
    ASSERT_EQ(substanceLinkerHandleLink(linker, &bytes, &size), 0u);
    // The bytes are copied out before the linker that returned the pointer is released; the engine
    // below works on the copy alone.
    std::vector<uint8_t> linked(bytes, bytes + size);
    substanceLinkerHandleRelease(linker);
    substanceLinkerContextRelease(context);

    SubstanceContext* engine = nullptr;
    ASSERT_EQ(substanceContextInit(&engine, &TestMalloc, &RecordOutput), 0u);
    SubstanceHandle* handle = nullptr;
    ASSERT_EQ(substanceHandleInit(&handle, engine, linked.data(), linked.size(), nullptr), 0u);
    // Seven inputs: the fixed cells of the first instance is not one of them.
    std::vector<uint32_t> uids;
    SubstanceInputDescriptor d{};
    // The descriptor call returns a non-zero code past the last input, which ends the loop.
    for (uint32_t i = 0; substanceHandleGetInputDesc(handle, i, &d) == 0; ++i)
        uids.push_back(d.uid);
    // Inputs keep their order, first instance before second. A position in this list is the index
    // that substanceHandlePushSetInput takes, so 4 x 2 - 1 = 7 entries put second[2] at index 4.
    EXPECT_EQ(uids, (std::vector<uint32_t>{1, 3, 4, second[1], second[2], second[3], second[4]}));
    // The second instance gets 4 x 2 pixels (log2 sizes 2, 1) and a checker of 4 cells.
    const int32_t four[4] = {4, 0, 0, 0};
    // Index 4 is second[2], the second instance's cells, and its type is 4 as in the assembly.
    ASSERT_EQ(substanceHandlePushSetInput(handle, 0, 4, 4, four, nullptr), 0u);
    // The same input with type 3 is refused, and the value pushed just before must survive: the
    // checker below is still one of 4 cells.
    EXPECT_EQ(substanceHandlePushSetInput(handle, 0, 4, 3, four, nullptr), (uint32_t)kSubstanceTypeMismatch);
    const uint32_t outputs[2] = {plain, inverted};
    ASSERT_EQ(substanceHandlePushOutputs(handle, 2, outputs, 2, 0), 0u);
    ASSERT_EQ(substanceHandleStart(handle, 0), 0u);
    // The results are read straight after the start call, so the rendering has to be finished when
    // it returns.
    ASSERT_EQ(g_Rendered.size(), 2u);
    // One cell: colourA everywhere.
    EXPECT_EQ(g_Rendered[0].uid, plain);
    // This stops the test on a smaller picture, as the loop compares raw memory of 8 pixels at 4
    // bytes each.
    ASSERT_EQ(g_Rendered[0].width * g_Rendered[0].height, 8);
    for (int p = 0; p < 8; ++p)
        EXPECT_EQ(std::memcmp(&g_Rendered[0].pixels[(size_t)p * 4], "\xFF\x00\x00\xFF", 4), 0) << p;
    // 4 x 4 cells over 4 x 2 pixels: column x, row y * 2; B is (0, 0.5, 1, 0.25), alpha inverted.
    const std::vector<uint8_t>& q = g_Rendered[1].pixels;
    // In bytes: 0.5 * 255 = 127.5 gives 128, and B's alpha is 0.75 * 255 = 191.25, giving 191. The
    // alpha of A is 1, inverted to 0.
    const uint8_t a[4] = {255, 0, 0, 0}, b[4] = {0, 128, 255, 191};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(std::memcmp(&q[(size_t)(y * 4 + x) * 4], (x + 2 * y) % 2 == 0 ? a : b, 4), 0) << x << "," << y;
    // Nothing pushed after the end of the batch: nothing rendered.
    g_Rendered.clear();
    // This push comes before the end of the batch, so it belongs to the closed batch and the start
    // after it has no work.
    ASSERT_EQ(substanceHandlePushOutputs(handle, 2, outputs, 1, 0), 0u);
    ASSERT_EQ(substanceHandleEndBatch(handle), 0u);
    ASSERT_EQ(substanceHandleStart(handle, 0), 0u);
    EXPECT_TRUE(g_Rendered.empty());
    substanceHandleRelease(handle);
    substanceContextRelease(engine);
}

// Feeds broken text to both readers, the linker's for assemblies and the engine's for linked
// blocks, and expects an error code from each instead of a handle or an instance.
TEST(SubstanceKit, DamagedAssembliesAndBlocksAreRefused)
{
    SubstanceLinkerContext* context = nullptr;
    SubstanceLinkerHandle* linker = nullptr;
    ASSERT_EQ(substanceLinkerContextInit(&context, 0x10001, 27), 0u);
    ASSERT_EQ(substanceLinkerHandleInit(&linker, context), 0u);
    // In order: empty text, another version number, an input before any graph line, an input of
    // type 6, an image output reading a type 3 input, a flat output reading an image input, an
    // output with the uid of an input, and a flat output reading an input that is not there.
    const char* bad[] = {"", "sbsasm 2\n", "sbsasm 1\ninput 1 x 3 0 0 0 0\n", "sbsasm 1\ngraph g\ninput 1 x 6 0 0 0 0\n",
                         "sbsasm 1\ngraph g\ninput 1 x 3 0 0 0 0\noutput 2 image 1\n", "sbsasm 1\ngraph g\ninput 1 x 5 0 0 0 0\noutput 2 flat 1\n",
                         "sbsasm 1\ngraph g\ninput 1 x 3 0 0 0 0\noutput 1 flat 1\n", "sbsasm 1\ngraph g\noutput 2 flat 7\n"};
    for (const char* text : bad)
        EXPECT_EQ(substanceLinkerHandlePushAssemblyMemory(linker, text, std::strlen(text)), (uint32_t)kSubstanceBadData) << text;
    const uint8_t* bytes = nullptr;
    size_t size = 0;
    // The refused pushes left nothing to select, so the link reports that instead of giving out an
    // empty block.
    EXPECT_EQ(substanceLinkerHandleLink(linker, &bytes, &size), (uint32_t)kSubstanceNothingSelected);
    substanceLinkerHandleRelease(linker);
    substanceLinkerContextRelease(context);
    SubstanceContext* engine = nullptr;
    ASSERT_EQ(substanceContextInit(&engine, &TestMalloc, &RecordOutput), 0u);
    SubstanceHandle* handle = nullptr;
    // The four groups 9 0 0 1 to 9 3 0 1 have the layout of Identity(9), but no line of the block
    // defines a 9.
    const char block[] = "sbslnk 1\nout 5 0 1 9 0 0 1 9 1 0 1 9 2 0 1 9 3 0 1 0\n";
    EXPECT_EQ(substanceHandleInit(&handle, engine, reinterpret_cast<const uint8_t*>(block), sizeof(block) - 1, nullptr), (uint32_t)kSubstanceBadData);
    // Only the engine is released, because the refused init gave no handle.
    substanceContextRelease(engine);
}

// An image output samples its image input at the nearest pixel, transparent until an image is
// pushed; the pushed pixels are copied (the caller's buffer may go), rows taken by their pitch.
TEST(SubstanceKit, AnImageOutputSamplesThePushedImageAtTheNearestPixel)
{
    g_Rendered.clear();
    const char assembly[] = "sbsasm 1\ngraph picture\ninput 1 $outputsize 8 2 1 0 0\ninput 2 source 5 0 0 0 0\noutput 10 image 2\n";
    SubstanceLinkerContext* context = nullptr;
    SubstanceLinkerHandle* linker = nullptr;
    ASSERT_EQ(substanceLinkerContextInit(&context, 0x10001, 27), 0u);
    ASSERT_EQ(substanceLinkerHandleInit(&linker, context), 0u);
    ASSERT_EQ(substanceLinkerHandlePushAssemblyMemory(linker, assembly, sizeof(assembly) - 1), 0u);
    uint32_t shown = 0;
    SubstanceChannelTable table = Identity(10);
    ASSERT_EQ(substanceLinkerHandleCreateOutputShuffled(linker, &shown, 0, 1, 2, &table), 0u);
    ASSERT_EQ(substanceLinkerHandleSelectOutputs(linker, 1, 10), 0u);
    const uint8_t* bytes = nullptr;
    size_t size = 0;
    ASSERT_EQ(substanceLinkerHandleLink(linker, &bytes, &size), 0u);
    std::vector<uint8_t> linked(bytes, bytes + size);
    substanceLinkerHandleRelease(linker);
    substanceLinkerContextRelease(context);

    SubstanceContext* engine = nullptr;
    ASSERT_EQ(substanceContextInit(&engine, &TestMalloc, &RecordOutput), 0u);
    SubstanceHandle* handle = nullptr;
    ASSERT_EQ(substanceHandleInit(&handle, engine, linked.data(), linked.size(), nullptr), 0u);
    SubstanceInputDescriptor d{};
    // Index 1 is the source input; index 0 is $outputsize.
    ASSERT_EQ(substanceHandleGetInputDesc(handle, 1, &d), 0u);
    EXPECT_EQ(d.type, 5u);
    const uint32_t outputs[1] = {shown};
    ASSERT_EQ(substanceHandlePushOutputs(handle, 0, outputs, 1, 0), 0u);
    ASSERT_EQ(substanceHandleStart(handle, 0), 0u);
    ASSERT_EQ(g_Rendered.size(), 1u);
    // No image has been pushed yet, so all 4 x 2 pixels are zero, alpha included.
    EXPECT_EQ(g_Rendered[0].pixels, std::vector<uint8_t>(4 * 2 * 4, 0));

    // 2 x 2 pixels, rows 12 bytes apart: red, green over blue, white.
    std::vector<uint8_t> pixels = {255, 0, 0, 255, 0, 255, 0, 255, 9, 9, 9, 9, 0, 0, 255, 255, 255, 255, 255, 255, 9, 9, 9, 9};
    SubstanceKitInputImage image{pixels.data(), 2, 2, 12, 0, {}};
    ASSERT_EQ(substanceHandlePushSetInput(handle, 0, 1, 5, &image, nullptr), 0u);
    // Overwrites the caller's buffer after the push; if the engine had kept the pointer, the
    // render would show 7s.
    pixels.assign(pixels.size(), 7);
    // Refused in turn: no pixels, a pitch of 4 that is shorter than the 8 bytes of a row, a width
    // of 0, and a fifth field of 3. None may disturb the image pushed before, which the next
    // render still expects.
    for (SubstanceKitInputImage bad : {SubstanceKitInputImage{nullptr, 2, 2, 12, 0, {}}, SubstanceKitInputImage{pixels.data(), 2, 2, 4, 0, {}},
                                       SubstanceKitInputImage{pixels.data(), 0, 2, 12, 0, {}}, SubstanceKitInputImage{pixels.data(), 2, 2, 12, 3, {}}})
        EXPECT_EQ(substanceHandlePushSetInput(handle, 0, 1, 5, &bad, nullptr), (uint32_t)kSubstanceBadArgument);
    g_Rendered.clear();
    ASSERT_EQ(substanceHandlePushOutputs(handle, 0, outputs, 1, 0), 0u);
    ASSERT_EQ(substanceHandleStart(handle, 0), 0u);
    ASSERT_EQ(g_Rendered.size(), 1u);
    ASSERT_EQ(g_Rendered[0].width * g_Rendered[0].height, 8);
    // 4 x 2 from 2 x 2: each source pixel covers two columns of its row; the output's row 0
    // (its bottom) is the image's last row.
    const uint8_t expected[2][4][4] = {{{0, 0, 255, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}, {255, 255, 255, 255}},
                                       {{255, 0, 0, 255}, {255, 0, 0, 255}, {0, 255, 0, 255}, {0, 255, 0, 255}}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(std::memcmp(&g_Rendered[0].pixels[(size_t)(y * 4 + x) * 4], expected[y][x], 4), 0) << x << "," << y;
    // An all-zero value empties the input again.
    const SubstanceKitInputImage none{};
    ASSERT_EQ(substanceHandlePushSetInput(handle, 0, 1, 5, &none, nullptr), 0u);
    g_Rendered.clear();
    ASSERT_EQ(substanceHandlePushOutputs(handle, 0, outputs, 1, 0), 0u);
    ASSERT_EQ(substanceHandleStart(handle, 0), 0u);
    ASSERT_EQ(g_Rendered.size(), 1u);
    EXPECT_EQ(g_Rendered[0].pixels, std::vector<uint8_t>(4 * 2 * 4, 0));
    substanceHandleRelease(handle);
    substanceContextRelease(engine);
}
