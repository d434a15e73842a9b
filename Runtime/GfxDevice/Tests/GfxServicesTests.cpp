// The API-neutral services: plugin interfaces and device events, program
// types and shader sections, parameter value buffers, vertex declarations,
// built-in names.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "Runtime/Core/Utilities/EngineCallbacks.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/LoggingGfxDevice.h"
#include "Runtime/GfxDevice/PluginInterface.h"
#include "Runtime/Testing/LogCapture.h"

// Exercises device-independent graphics services by calling them directly and comparing the exact
// strings, words or pointers that come back. Much of what is called lives in state shared by the
// whole process: the plugin interface table, the engine callbacks, the current device, its caps
// and the program factories. Tests that switch the device, caps, factories or reported renderer
// put them back before they end, since later tests start from a null renderer and no device. The
// value buffer tests use a hand-filled property sheet in place of a material, so each expected
// word can be worked out from the entries pushed into it.
TEST(PluginInterfaceRegistry, FirstRegistrationWinsAndIdentifiersAreOrdered)
{
    int a = 0, b = 0, c = 0;
    PluginInterfaces* table = GetPluginInterfaces();
    table->RegisterInterface({5, 1}, &a);
    // A second registration under the same identifier is ignored, so a pointer already handed out
    // for {5, 1} stays the current one.
    table->RegisterInterface({5, 1}, &b);
    table->RegisterInterface({5, 2}, &c);
    EXPECT_EQ(table->GetInterface({5, 1}), &a);
    EXPECT_EQ(table->GetInterface({5, 2}), &c);
    EXPECT_EQ(table->GetInterface({5, 3}), nullptr);
    EXPECT_TRUE((InterfaceGUID{1, 2} < InterfaceGUID{2, 0}));
    // The first half decides before the second, and both compare as unsigned. Read as signed,
    // 0x8000000000000000 would be negative and sort below 1.
    EXPECT_TRUE((InterfaceGUID{1, 0xFFFFFFFFFFFFFFFFull} < InterfaceGUID{0x8000000000000000ull, 0}));
}

TEST(PluginInterfaceRegistry, GraphicsInterfaceReportsTheRendererAndDeliversDeviceEvents)
{
    auto* graphics = static_cast<PluginGraphicsInterface*>(GetPluginInterfaces()->GetInterface(kPluginGraphicsInterfaceGUID));
    ASSERT_NE(graphics, nullptr);
    EXPECT_EQ(graphics->GetRenderer(), kGfxRendererNull);

    // Static because the callbacks are plain function pointers and their lambdas can't capture a
    // local. It outlives the test body, so it is cleared first in case the test runs more than
    // once.
    static std::vector<std::string> heard;
    heard.clear();
    graphics->RegisterDeviceEventCallback([](int e) { heard.push_back("A" + std::to_string(e)); });
    // Kept in a variable because removal goes by function pointer. Writing the same lambda text
    // again at the unregister call would make a different function, which would match nothing.
    static GfxDeviceEventCallback middle = [](int e) { heard.push_back("B" + std::to_string(e)); };
    graphics->RegisterDeviceEventCallback(middle);
    graphics->RegisterDeviceEventCallback([](int e) { heard.push_back("C" + std::to_string(e)); });
    NativePlugin plugin;
    static PluginInterfaces* given = nullptr;
    plugin.load = [](PluginInterfaces* interfaces) { given = interfaces; };
    plugin.deviceEvent = [](void*, int renderer, int e) { heard.push_back("plugin " + std::to_string(renderer) + " " + std::to_string(e)); };
    LoadNativePlugin(plugin);
    EXPECT_EQ(given, GetPluginInterfaces());

    // Sets the reported renderer and then reaches the listeners: registered callbacks in the order
    // they were added, then the loaded plugin. Callbacks receive just the event number, while the
    // plugin also gets the renderer.
    NotifyPluginsGraphicsDeviceEvent(nullptr, kGfxRendererMetal, kGfxDeviceEventInitialize);
    EXPECT_EQ(graphics->GetRenderer(), kGfxRendererMetal);
    graphics->UnregisterDeviceEventCallback(middle);
    graphics->UnregisterDeviceEventCallback([](int) {});   // never registered: nothing changes
    NotifyPluginsGraphicsDeviceEvent(nullptr, kGfxRendererOpenGLES3x, kGfxDeviceEventShutdown);
    EXPECT_EQ(graphics->GetRenderer(), kGfxRendererMetal);   // only initialise events set it
    // The first event yields A0, B0, C0 and "plugin 16 0", for renderer 16 and event 0. With the
    // middle callback gone, the second yields A1, C1 and "plugin 11 1", so removal keeps the order
    // of those left.
    EXPECT_EQ(heard, (std::vector<std::string>{"A0", "B0", "C0", "plugin 16 0", "A1", "C1", "plugin 11 1"}));
    UnloadNativePlugins();
    // The callbacks outlive the test unless cleared, and would go on adding to the list whenever a
    // later test sends a device event.
    GetEngineCallbacks().graphicsDeviceEvent.Clear();
    NotifyPluginsGraphicsDeviceEvent(nullptr, kGfxRendererNull, kGfxDeviceEventInitialize);   // the renderer is the process's
}

TEST(PluginInterfaceRegistry, TheSixtyFifthDeviceEventCallbackIsRefused)
{
    auto* graphics = static_cast<PluginGraphicsInterface*>(GetPluginInterfaces()->GetInterface(kPluginGraphicsInterfaceGUID));
    static int calls = 0;
    calls = 0;
    // One lambda expression is one function, so this registers the same pointer 64 times.
    // Duplicates are not folded together: each takes a slot and each is called.
    for (int i = 0; i < 64; ++i)
        graphics->RegisterDeviceEventCallback([](int) { ++calls; });
    LogCapture log;
    // Adds 1000 rather than 1, so a run of the refused callback could not be mistaken for one of
    // the 64 that were accepted.
    graphics->RegisterDeviceEventCallback([](int) { calls += 1000; });
    EXPECT_TRUE(log.ExpectMessages({"Callback registration failed. Increase kMaxCallback."}));
    EXPECT_EQ(GetEngineCallbacks().graphicsDeviceEvent.GetNumRegistered(), 64);
    NotifyPluginsGraphicsDeviceEvent(nullptr, kGfxRendererOpenGLES3x, kGfxDeviceEventInitialize);
    EXPECT_EQ(calls, 64);
    GetEngineCallbacks().graphicsDeviceEvent.Clear();
    // Sent after the callbacks are cleared, so it does nothing but set the reported renderer back
    // to null for the tests that follow.
    NotifyPluginsGraphicsDeviceEvent(nullptr, kGfxRendererNull, kGfxDeviceEventInitialize);
}

TEST(PluginInterfaceRegistry, RenderEventsRunBetweenPluginRenderingCallsOfTheRealDevice)
{
    static std::vector<std::string>* log = nullptr;
    RunPluginRenderEvents(3);   // no device: nothing
    LoggingGfxDevice device;
    SetGfxDevice(&device);
    // The plugin writes into the device's own log, which puts its entry in one sequence with the
    // device's begin and end lines. Separate lists could not prove that the event ran between the
    // two.
    log = &device.log;
    NativePlugin plugin;
    plugin.renderEvent = [](int id) { log->push_back("event " + std::to_string(id)); };
    LoadNativePlugin(plugin);
    device.SendPluginRenderEvent(7);
    EXPECT_EQ(device.log, (std::vector<std::string>{"BeginPluginRendering", "event 7", "EndPluginRendering"}));
    // Unloading comes before the local device goes away, because the plugin's callback writes
    // through a pointer into that device's log.
    UnloadNativePlugins();
    SetGfxDevice(nullptr);
}

namespace
{
    // One source holding both stages. Taking one block out must leave the shared text and the
    // other stage's block untouched.
    const char* kCombined = "common\n#ifdef VERTEX\nvs\n#endif\n#ifdef FRAGMENT\nfs\n#endif\n";
}

TEST(ShaderSections, ExtractTheNamedBlocksAndKeepTheRest)
{
    struct Case
    {
        // The extracted text starts right after the block's name, so it keeps the newline there
        // and begins with "\n". The rest loses both directives and the newline that follows the
        // #endif, which is why "x" and "y" end up on neighbouring lines in the two-block case.
        const char* source;
        const char* section;
        const char* rest;
    };
    const Case cases[] = {
        {kCombined, "\nvs\n", "common\n#ifdef FRAGMENT\nfs\n#endif\n"},
        // A nested conditional stays inside; the block ends at the outer #endif.
        {"#ifdef VERTEX\na\n#if X\nb\n#else\nc\n#endif\nd\n#endif\ntail", "\na\n#if X\nb\n#else\nc\n#endif\nd\n", "tail"},
        // Two blocks: both texts in order; rest holds neither.
        {"x\n#ifdef VERTEX\n1\n#endif\ny\n#ifdef VERTEX\n2\n#endif\nz", "\n1\n\n2\n", "x\ny\nz"},
        {"no blocks here", "", "no blocks here"},
        // An unterminated block is not taken.
        {"a\n#ifdef VERTEX\nopen", "", "a\n#ifdef VERTEX\nopen"},
        {"#ifdef VERTEX\n1\n#endif\nb\n#ifdef VERTEX\nopen", "\n1\n", "b\n#ifdef VERTEX\nopen"},
        // VERTEXLIGHT is another name.
        {"#ifdef VERTEXLIGHT\nl\n#endif\n#ifdef VERTEX\nv\n#endif\n", "\nv\n", "#ifdef VERTEXLIGHT\nl\n#endif\n"},
    };
    for (const Case& c : cases)
    {
        // Starts with text in it to prove that the output is replaced, not appended to, even when
        // no block is found and the rest equals the source.
        std::string rest = "stale";
        EXPECT_EQ(ExtractShaderSection("VERTEX", c.source, &rest), c.section) << c.source;
        EXPECT_EQ(rest, c.rest) << c.source;
        // The rest is optional: with a null pointer the section must come out the same.
        EXPECT_EQ(ExtractShaderSection("VERTEX", c.source, nullptr), c.section);
    }
}

TEST(ShaderSections, DeeplyNestedBlocksAreMatchedInOnePass)
{
    // Twenty thousand nested conditionals inside one block, then a second block: each
    // directive is found once, and both blocks end at their own outer #endif.
    const int depth = 20000;
    // Balanced text with 20000 openings and 20000 closings. The #endif that ends the outer block
    // is therefore the 20001st, and a search that stopped at the first one would cut the section
    // short.
    std::string inner;
    for (int i = 0; i < depth; ++i)
        inner += "#if A\n";
    inner += "x\n";
    for (int i = 0; i < depth; ++i)
        inner += "#endif\n";
    const std::string source = "#ifdef VERTEX\n" + inner + "#endif\nmid\n#ifdef VERTEX\ny\n#endif\ntail";
    std::string rest;
    // The first block contributes "\n" plus the nested text and the second "\ny\n", joined with
    // nothing between them.
    EXPECT_EQ(ExtractShaderSection("VERTEX", source, &rest), "\n" + inner + "\ny\n");
    EXPECT_EQ(rest, "mid\ntail");
}

TEST(GpuProgramFactory, TypesFollowTheRendererLevelAndCompatibilityFlags)
{
    // Counts factory calls. It is static so that the stub factories, which are plain function
    // pointers without captures, can reach it.
    static int made = 0;
    struct Program : GpuProgram
    {
    };
    // The factories are shared by the whole process, so the table is copied before the stubs go in
    // and written back at the end.
    GpuProgramFactories saved = GetGpuProgramFactories();
    GetGpuProgramFactories().createGLSL = [](int, const char*, void*) -> GpuProgram* { ++made; return new Program; };
    GetGpuProgramFactories().createMetal = [](int, const char*, void*) -> GpuProgram* { ++made; return new Program; };
    // A logging device that reports whichever renderer it is given, so one test can walk through
    // several of them.
    struct Renderer : LoggingGfxDevice
    {
        explicit Renderer(int r) { m_Renderer = r; }
    };

    Renderer gles(kGfxRendererOpenGLES3x);
    SetGfxDevice(&gles);
    GetGfxDeviceCaps().contextLevel = kGfxLevelES3;
    // Reports whether a factory was reached, going by the counter and not by the returned pointer.
    // Deleting the result needs no check, since deleting null does nothing.
    auto creates = [&](int type) {
        const int before = made;
        GpuProgram* p = gles.CreateGpuProgram(type, "", nullptr);
        delete p;
        return made > before;
    };
    EXPECT_TRUE(creates(kShaderGpuProgramGLES3));
    EXPECT_TRUE(creates(kShaderGpuProgramGLES));
    EXPECT_FALSE(creates(kShaderGpuProgramGLES31));
    EXPECT_TRUE(IsGpuProgramTypeUnsupported(kShaderGpuProgramGLES31));
    // Raises no context level, just the compatibility flag. That alone lets creation of the ES 3.1
    // type through on an ES 3 context.
    GetGfxDeviceCaps().hasES31Compatibility = true;
    EXPECT_TRUE(creates(kShaderGpuProgramGLES31));
    EXPECT_TRUE(IsGpuProgramTypeUnsupported(kShaderGpuProgramGLES31));   // the test ignores the flag
    EXPECT_FALSE(creates(kShaderGpuProgramMetalVS));
    EXPECT_TRUE(IsGpuProgramTypeUnsupported(kShaderGpuProgramMetalVS));
    EXPECT_TRUE(IsGpuProgramTypeUnsupported(12));
    {
        // 0, above 24, and a stored type with its top bit set are all unrecognised.
        const char* const kUnrecognised = "GpuProgram creation error: shader program type is unrecognised. You might have a precompiled shader "
                                          "asset from an old Orvan version.";
        LogCapture log;
        // The last value has only its top bit set and becomes negative as an int, so a check for
        // values above the range alone would let it pass.
        for (int type : {30, 0, static_cast<int>(0x80000000u)})
        {
            EXPECT_FALSE(creates(type)) << type;
            // False here does not mean the type can be created. The query answers false for types
            // it doesn't recognise, and creation of the same type has just failed.
            EXPECT_FALSE(IsGpuProgramTypeUnsupported(type)) << type;
        }
        EXPECT_TRUE(log.ExpectMessages({kUnrecognised, kUnrecognised, kUnrecognised}));
    }

    Renderer metal(kGfxRendererMetal);
    SetGfxDevice(&metal);
    // The renderer decides the family: the GLES3 type that was created on the previous device is
    // now refused, while a Metal type reaches its factory.
    EXPECT_FALSE(creates(kShaderGpuProgramGLES3));
    EXPECT_TRUE(creates(kShaderGpuProgramMetalFS));
    Renderer none(kGfxRendererNull);
    SetGfxDevice(&none);
    // With the null renderer the query does not report even this type as unsupported.
    EXPECT_FALSE(IsGpuProgramTypeUnsupported(kShaderGpuProgramGLES31AEP));
    SetGfxDevice(nullptr);
    // Undoes the context level and the ES 3.1 flag set above, which would otherwise decide what
    // later tests can create.
    GetGfxDeviceCaps() = GfxDeviceCaps();
    GetGpuProgramFactories() = saved;
}

namespace
{
    // A sheet of named values for the value writer.
    struct TestSheet : ShaderPropertyLookup
    {
        // The kind is 0 for a float, 1 for a vector and 2 for a matrix. The count is in elements,
        // not floats: eight floats of a vector array are a count of 2.
        struct Entry
        {
            int32_t name;
            int kind;
            std::vector<float> data;
            int count;
            PropertySource source;
        };
        std::vector<Entry> entries;
        std::vector<std::pair<int32_t, TextureID>> textures;

        Value FindValue(int kind, int32_t nameID) const override
        {
            // Name and kind must both match, and the first match wins. The result points into the
            // entry's own vector, so it holds only while the entries stay unchanged.
            for (size_t i = 0; i < entries.size(); ++i)
                if (entries[i].name == nameID && entries[i].kind == kind)
                    return {entries[i].data.data(), entries[i].count, entries[i].source, static_cast<int>(i)};
            // Not found is a null pointer with count 0 and index -1. The value writer then has to
            // supply a default or leave the parameter out.
            return {nullptr, 0, kPropertyDefault, -1};
        }
        Texture FindTexture(int32_t nameID, int) const override
        {
            for (size_t i = 0; i < textures.size(); ++i)
                if (textures[i].first == nameID)
                    return {textures[i].second, kPropertyFromSheet, static_cast<int>(i)};
            return {0, kPropertyDefault, -1};
        }
        // Finds no buffer under any name, which is why the buffer words expected below carry the
        // value 0.
        Value FindBuffer(int32_t) const override { return {nullptr, 0, kPropertyDefault, -1}; }
    };

    // Views the byte buffer as 32-bit words for comparison. Copying avoids reading a byte array
    // through a word pointer, and up to three trailing bytes that don't fill a word are dropped.
    std::vector<uint32_t> Words(const std::vector<uint8_t>& b)
    {
        std::vector<uint32_t> w(b.size() / 4);
        std::memcpy(w.data(), b.data(), w.size() * 4);
        return w;
    }
    // Gives the bit pattern of a float, so float values can stand beside header words in one
    // expected list and be compared exactly.
    uint32_t F(float f)
    {
        uint32_t u;
        std::memcpy(&u, &f, 4);
        return u;
    }
}

TEST(GpuProgramParameterBuffer, ByteLayoutOfLooseRunConstantBufferTexturesAndBuffers)
{
    GpuProgramParameters p;
    // Added out of order: Finish puts scalars, vectors, matrices.
    p.AddMatrixParameter("_Mat", 7, 0, 0, 4, 4, -1);
    p.AddVectorParameter("_Colors", 3, 3, 0, 4, -1);
    p.AddVectorParameter("_Scale", 1, 0, 0, 1, -1);
    // A built-in name: Finish files its index 9 under the built-in matrices, and it takes no place
    // among the three value parameters.
    p.AddMatrixParameter("orvan_ObjectToWorld", 9, 0, 0, 4, 4, -1);
    const int cb = p.AddConstantBuffer("Globals", 2);
    p.AddVectorParameter("_Tint", 0, 0, 0, 4, cb);
    p.AddConstantBuffer("Unused", 3);
    // An unused constant buffer keeps its place in the output, but contributes nothing except its
    // end word.
    p.constantBuffers[1].notUsed = true;
    p.AddTextureParameter("_MainTex", 1, 2, kTexDim2D);
    p.AddBufferParameter("_Data", 0);
    p.Finish();

    ASSERT_EQ(p.valueParams.size(), 3u);
    EXPECT_EQ(p.groupCounts[0], 1);
    EXPECT_EQ(p.groupCounts[1], 1);
    EXPECT_EQ(p.groupCounts[2], 1);
    EXPECT_EQ(p.builtinMatrices[kObjMatrixObjectToWorld].index, 9);
    EXPECT_EQ(p.builtinMatrices[kObjMatrixMVP].index, -1);

    TestSheet sheet;
    sheet.entries.push_back({ShaderPropertyName::FromName("_Scale"), 0, {2.5f}, 1, kPropertyFromSheet});
    // Two elements for a parameter declared with three, and marked as coming from the globals. It
    // exercises both the zero padding and the patch list.
    sheet.entries.push_back({ShaderPropertyName::FromName("_Colors"), 1, {1, 2, 3, 4, 5, 6, 7, 8}, 2, kPropertyFromGlobals});
    std::vector<float> identity(16, 0.0f);
    identity[0] = identity[5] = identity[10] = identity[15] = 1.0f;
    sheet.entries.push_back({ShaderPropertyName::FromName("_Mat"), 2, identity, 1, kPropertyFromSheet});
    sheet.entries.push_back({ShaderPropertyName::FromName("_Tint"), 1, {9, 9, 9, 9}, 1, kPropertyFromSheet});
    sheet.textures.push_back({ShaderPropertyName::FromName("_MainTex"), 77});

    std::vector<uint8_t> buffer;
    ValuePatchLists patches;
    // False because the one texture was found; a texture that exists nowhere makes the call return
    // true.
    EXPECT_FALSE(p.PrepareValues(sheet, buffer, &patches));
    EXPECT_LE(buffer.size(), static_cast<size_t>(p.valueBufferSize));   // the size reserves, never grows
    // A header holds the element count in its upper half and the parameter's position in its lower
    // half. _Colors is second with three elements, giving (3 << 16) | 1. The position is counted
    // within its own list and is not the kind: _Tint, a vector, gets 0 in Globals.
    std::vector<uint32_t> expected = {(1u << 16) | 0, F(2.5f), (3u << 16) | 1};
    for (float f : {1, 2, 3, 4, 5, 6, 7, 8})
        expected.push_back(F(f));
    for (int i = 0; i < 4; ++i)
        expected.push_back(0);   // the third element, not in the sheet
    expected.push_back((1u << 16) | 2);
    for (float f : identity)
        expected.push_back(F(f));
    expected.push_back(0xFFFF);
    expected.insert(expected.end(), {(1u << 16) | 0, F(9), F(9), F(9), F(9), 0xFFFF});   // Globals
    expected.push_back(0xFFFF);                                                           // Unused
    // Texture count 1, then unit 1, sampler 2 and texture 77. The sampler comes before the texture
    // here, though the device log prints them the other way round.
    expected.insert(expected.end(), {1, 1, 2, 77});                                       // one texture binding
    expected.insert(expected.end(), {0, 0, 0xFFFFFFFFu});                                 // buffer 0 (value 0), end
    EXPECT_EQ(Words(buffer), expected);
    ASSERT_EQ(patches.lists[1].size(), 1u);   // _Colors came from the globals
    // A byte offset to the values themselves: the _Scale header, its one float and the _Colors
    // header take 4 bytes each, so the data starts at 12. The count is the declared 3, not the 2
    // the sheet supplied.
    EXPECT_EQ(patches.lists[1][0].position, 12u);
    EXPECT_EQ(patches.lists[1][0].count, 3);

    // The texture block applies as one SetTextures.
    LoggingGfxDevice device;
    // Counts back from the end: four words for the texture block and three for the buffer entry
    // with its end word, 28 bytes in all.
    const uint8_t* textures = buffer.data() + (buffer.size() - 4 * 7);
    const uint8_t* after = ApplyTextureBindings(textures, device, kShaderStageFragment);
    // The returned pointer is where the next block begins, four words on, so a caller can carry on
    // reading from there.
    EXPECT_EQ(after, textures + 16);
    EXPECT_EQ(device.log, (std::vector<std::string>{"SetTextures stage=1 count=1 [unit=1 id=77 sampler=2]"}));
}

TEST(GpuProgramParameterBuffer, EmptyProgramAndBlockValuesAndTheUniformCache)
{
    GpuProgramParameters empty;
    empty.Finish();
    TestSheet none;
    std::vector<uint8_t> buffer;
    EXPECT_FALSE(empty.PrepareValues(none, buffer));
    // The smallest output is three words: the end of the loose values, a texture count of 0 and
    // the end of the buffers. These are the 12 bytes that the unfinished layouts below must also
    // produce.
    EXPECT_EQ(Words(buffer), (std::vector<uint32_t>{0xFFFF, 0, 0xFFFFFFFFu}));

    GpuProgramParameters p;
    p.AddVectorParameter("_A", 0, 4, 0, 4, -1);
    p.AddVectorParameter("_B", 1, 0, 0, 4, -1);
    p.AddTextureParameter("_Missing", 0, 0, kTexDim2D);
    p.Finish();
    TestSheet block;
    block.entries.push_back({ShaderPropertyName::FromName("_A"), 1, {1, 1, 1, 1, 2, 2, 2, 2}, 2, kPropertyFromSheet});
    // The writer adds after what the buffer already holds, so it has to be emptied between uses.
    buffer.clear();
    p.PrepareBlockValues(block, buffer);
    // Block values hold only what the block supplies. _A is declared with four elements but
    // written with two and no padding, _B is left out, and the missing texture is not counted.
    std::vector<uint32_t> expected = {(2u << 16) | 0};
    for (float f : {1, 1, 1, 1, 2, 2, 2, 2})
        expected.push_back(F(f));
    expected.insert(expected.end(), {0xFFFF, 0, 0xFFFFFFFFu});
    EXPECT_EQ(Words(buffer), expected);
    buffer.clear();
    EXPECT_TRUE(p.PrepareValues(none, buffer));   // the texture exists nowhere

    std::vector<uint32_t> cache;
    // Offsets are in words: _A takes 4 elements of 4 floats, so _B starts at 16 and ends at 20.
    EXPECT_EQ(p.BuildUniformCacheLayout(cache), (std::vector<uint32_t>{0, 16}));
    ASSERT_EQ(cache.size(), 20u);
    // Unset entries hold the bits of a quiet NaN, a pattern that no ordinary number has, whereas a
    // zero fill would look like a real value of 0.
    EXPECT_EQ(cache[19], 0x7FC00000u);
}

// A device leaves a program it refused without a finished layout (its reflection never ran, or stopped
// part way): its values are still written within the room they take, into an empty buffer or after others.
TEST(GpuProgramParameterBuffer, AnUnfinishedLayoutWritesWithinTheRoomItTakes)
{
    GpuProgramParameters refused;
    GpuProgramParameters partial;
    // Has one parameter of several sorts but never calls Finish, so no size has been worked out
    // for it beforehand.
    partial.AddVectorParameter("_A", 0, 4, 0, 4, -1);
    partial.AddMatrixParameter("_M", 1, 0, 0, 4, 4, -1);
    partial.AddTextureParameter("_T", 0, 0, kTexDim2D);
    partial.AddBufferParameter("_B", 0);
    TestSheet none;
    for (const GpuProgramParameters* p : {&refused, &partial})
        for (size_t before : {0, 3})
        {
            std::vector<uint8_t> buffer(before, 0xAB);
            p->PrepareValues(none, buffer);
            ASSERT_GE(buffer.size(), before + 12);
            EXPECT_EQ(buffer.back(), 0xFF) << "the end word closes what was written";
            // Cuts the buffer back to its first bytes, so the block writer starts from the same
            // length as the value writer did.
            buffer.resize(before);
            p->PrepareBlockValues(none, buffer);
            ASSERT_GE(buffer.size(), before + 12);
            EXPECT_EQ(buffer.back(), 0xFF);
        }
}

TEST(GpuProgramParameterBuffer, MergingPendingPropertiesShiftsTheLaterKinds)
{
    ShaderPropertySheetArrays sheet;
    // One float (name 1), no vectors, no matrices, one texture (name 9).
    sheet.names = {1, 9};
    sheet.descriptors = {0, 100};
    // Each kind runs from its own bound up to the next: floats 0 to 1, vectors and matrices empty
    // at 1, textures 1 to 2.
    const int32_t bounds[6] = {0, 1, 1, 1, 2, 2};
    std::memcpy(sheet.bounds, bounds, sizeof(bounds));
    // Each pending entry is kind, name, descriptor. Float 2 goes in after float 1, and vectors 5
    // and 6 follow in the order they were added. The texture moves from position 1 to 4, and its
    // descriptor 100 has to move with it.
    sheet.pending = {{1, 5, 16}, {0, 2, 4}, {1, 6, 32}};
    MergePendingProperties(sheet);
    EXPECT_EQ(sheet.names, (std::vector<int32_t>{1, 2, 5, 6, 9}));
    EXPECT_EQ(sheet.descriptors, (std::vector<uint32_t>{0, 4, 16, 32, 100}));
    EXPECT_EQ(std::vector<int32_t>(sheet.bounds, sheet.bounds + 6), (std::vector<int32_t>{0, 2, 4, 4, 5, 5}));
    EXPECT_TRUE(sheet.pending.empty());
}

TEST(VertexChannels, NamesAndAssignments)
{
    EXPECT_EQ(FindShaderChannel("TexCoord2"), kShaderChannelTexCoord2);
    EXPECT_EQ(FindShaderChannel("vertex"), kShaderChannelVertex);
    EXPECT_EQ(FindShaderChannel("TEXCOORD4"), -1);
    ChannelAssignments a;
    // An input of -1 marks the channel as used, 1 << 2 = 4, without tying it to an input. The
    // input mask and table must stay as they were.
    AssignChannel(a, 2, -1);
    EXPECT_EQ(a.channelMask, 4u);
    EXPECT_EQ(a.inputMask, 0u);
    EXPECT_EQ(a.channelForInput[0], -1);
    // Channel 3 on input 5 sets bit 5 of the input mask, 32, and the table then leads from the
    // input back to the channel.
    AssignChannel(a, 3, 5);
    EXPECT_EQ(a.inputMask, 32u);
    EXPECT_EQ(a.channelForInput[5], 3);
}

TEST(VertexDeclarationCacheTest, TwoThreadsAskingForOneNewLayoutGetOneDeclarationCreatedOnce)
{
    LoggingVertexDeclarationCache cache;
    ChannelLayout layout;
    layout.channels[kShaderChannelVertex] = {0, 0, kChannelFormatFloat, 3};
    for (int round = 0; round < 50; ++round)
    {
        layout.channels[kShaderChannelColor] = {0, 12, kChannelFormatColor, static_cast<uint8_t>(1 + round % 4)};
        // The normal's offset makes each round's layout new. The colour dimension above repeats
        // every four rounds and would not be enough alone.
        layout.channels[kShaderChannelNormal] = {0, static_cast<uint8_t>(round), kChannelFormatFloat, 3};
        // A start gate: each thread adds one and spins until both have arrived, so the two
        // requests fall as close together as possible. Without it the first could finish before
        // the second began.
        std::atomic<int> ready{0};
        VertexDeclaration* got[2] = {};
        std::thread threads[2];
        // The index is captured by value because the loop changes it while the threads run. Each
        // thread writes only its own slot, and the slots are read after both joins, so they need
        // no lock.
        for (int t = 0; t < 2; ++t)
            threads[t] = std::thread([&, t] {
                ready.fetch_add(1);
                while (ready.load() < 2)
                {
                }
                got[t] = cache.GetVertexDeclaration(layout);
            });
        for (std::thread& t : threads)
            t.join();
        ASSERT_NE(got[0], nullptr);
        EXPECT_EQ(got[0], got[1]) << "round " << round;
        EXPECT_EQ(cache.created.load(), round + 1);
        // After the commit the layout is found in the published map.
        cache.CommitPending();
        EXPECT_EQ(cache.GetVertexDeclaration(layout), got[0]);
        // The count has not moved since the threads ran, so the published declaration was found
        // and not built again.
        EXPECT_EQ(cache.created.load(), round + 1);
    }
    EXPECT_EQ(cache.GetPublishedCount(), 50u);
    cache.ClearDeclarations();
    EXPECT_EQ(cache.destroyed.load(), 50);
}

TEST(BuiltinShaderParamNames, KindsAliasesAndArrays)
{
    int i = -1;
    EXPECT_TRUE(FindBuiltinObjectMatrix("_Object2World", i));
    EXPECT_EQ(i, 2);
    EXPECT_TRUE(FindBuiltinObjectMatrix("orvan_ObjectToWorld", i));
    EXPECT_EQ(i, 2);
    EXPECT_TRUE(FindBuiltinVector("orvan_LightPosition", i));
    EXPECT_EQ(i, 8);
    // Vector 8 heads an array of eight. An element can also be looked up by its own name:
    // orvan_LightPosition3 is 8 + 3 = 11, and counts as a single vector from there.
    EXPECT_EQ(GetBuiltinVectorArraySize(8), 8);
    EXPECT_TRUE(FindBuiltinVector("orvan_LightPosition3", i));
    EXPECT_EQ(i, 11);
    EXPECT_EQ(GetBuiltinVectorArraySize(11), 1);
    EXPECT_TRUE(FindBuiltinVector("glstate_light2_spotDirection", i));
    EXPECT_EQ(i, 18);
    // The same scheme for matrices: index 6 heads an array of four, and this name lands two places
    // further on.
    EXPECT_TRUE(FindBuiltinMatrix("_World2Shadow2", i));
    EXPECT_EQ(i, 8);
    EXPECT_EQ(GetBuiltinMatrixArraySize(6), 4);
    // Index positions the device relies on.
    EXPECT_STREQ(GetBuiltinVectorName(kVecProjectionParams), "_ProjectionParams");
    EXPECT_STREQ(GetBuiltinVectorName(kVecTime), "_Time");
    EXPECT_STREQ(GetBuiltinVectorName(88), "orvan_CameraWorldClipPlanes0");
    EXPECT_STREQ(GetBuiltinVectorName(122), "orvan_StereoEyeIndex");
    EXPECT_STREQ(GetBuiltinTextureName(24), "orvan_ProbeVolumeSH");
    // An ordinary material property must miss in all four tables, or it would be taken for a
    // built-in and not read from the material.
    EXPECT_FALSE(FindBuiltinVector("_MainTex", i));
    EXPECT_FALSE(FindBuiltinMatrix("_MainTex", i));
    EXPECT_FALSE(FindBuiltinTexture("_MainTex", i));
    EXPECT_FALSE(FindBuiltinObjectMatrix("_MainTex", i));
}
