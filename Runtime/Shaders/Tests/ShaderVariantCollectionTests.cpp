// Warming a variant collection up creates the GPU programs of the listed variants; a shader's programs
// are compiled at its first use, where a sub shader the device cannot compile gives way.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Serialize/GpuProgramBlob.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Shaders/CGProgram.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderLabRuntime.h"
#include "Runtime/Shaders/ShaderVariantCollection.h"
#include "Runtime/Shaders/Tests/ShaderTestDevice.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
    int g_Created = 0;
    struct CountedProgram : GpuProgram
    {
        CountedProgram() { programKind = 6; }
    };
    GpuProgram* CreateCounted(int, const char*, void*)
    {
        ++g_Created;
        return new CountedProgram;
    }
    struct FactoryScope
    {
        GpuProgram* (*saved)(int, const char*, void*);
        FactoryScope() : saved(GetGpuProgramFactories().createGLSL) { GetGpuProgramFactories().createGLSL = &CreateCounted; }
        ~FactoryScope() { GetGpuProgramFactories().createGLSL = saved; }
    };
    struct DestroyCollectionObject
    {
        void operator()(Object* o) const { DestroyObject(o); }
    };

    // A sub-program table: a count, then each entry's offset and size, then the entries.
    std::vector<uint8_t> TableOf(const std::vector<GpuProgramDescription>& programs)
    {
        std::vector<std::vector<uint8_t>> entries;
        for (const GpuProgramDescription& d : programs)
            entries.push_back(WriteGpuProgramBlob(d));
        std::vector<uint8_t> table(4 + 8 * entries.size());
        uint32_t count = static_cast<uint32_t>(entries.size());
        std::memcpy(table.data(), &count, 4);
        for (size_t i = 0; i < entries.size(); ++i)
        {
            const uint32_t offset = static_cast<uint32_t>(table.size()), size = static_cast<uint32_t>(entries[i].size());
            std::memcpy(&table[4 + 8 * i], &offset, 4);
            std::memcpy(&table[8 + 8 * i], &size, 4);
            table.insert(table.end(), entries[i].begin(), entries[i].end());
        }
        return table;
    }

    // Two keyword variants per stage, as binary entries.
    std::vector<uint8_t> VariantTable()
    {
        std::vector<GpuProgramDescription> programs;
        for (const char* keyword : {"", "WARM_FOG"})
        {
            GpuProgramDescription& d = programs.emplace_back();
            d.programType = kShaderGpuProgramGLES3;
            if (*keyword)
                d.keywords.Enable(ShaderKeywords::GetOrCreate(keyword));
        }
        return TableOf(programs);
    }
}

TEST(ShaderVariantCollection, WarmUpCreatesTheListedVariantsOnceAndTheListRoundTrips)
{
    ShaderTestDevice device(kGfxRendererOpenGLES3x, 2);
    FactoryScope factory;
    g_Created = 0;
    std::unique_ptr<Shader, DestroyCollectionObject> shader(CreateObjectFromCode<Shader>());
    const std::vector<uint8_t> table = VariantTable();
    shader->SetSubProgramBlob(table.data(), table.size());
    shader->SetScript(core::string(R"(Shader "Warm" { SubShader { Pass {
        Program "vp" { SubProgram "gles3 " { GpuProgramIndex 0 } SubProgram "gles3 " { GpuProgramIndex 1 } }
        Program "fp" { SubProgram "gles3 " { GpuProgramIndex 0 } SubProgram "gles3 " { GpuProgramIndex 1 } } } } })"));
    ASSERT_TRUE(shader->IsSupported());
    EXPECT_EQ(g_Created, 2);   // each stage's first variant at once
    std::unique_ptr<ShaderVariantCollection, DestroyCollectionObject> collection(CreateObjectFromCode<ShaderVariantCollection>());
    ShaderVariantCollection::Variant fog, unknownPass;
    fog.keywords.Enable(ShaderKeywords::GetOrCreate("WARM_FOG"));
    unknownPass.passType = 13;
    collection->GetShaders()[PPtr<Shader>(shader.get())] = {fog, unknownPass};

    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToVector(*collection, bytes);
    std::unique_ptr<ShaderVariantCollection, DestroyCollectionObject> read(CreateObjectFromCode<ShaderVariantCollection>());
    ASSERT_TRUE(ReadObjectFromVector(*read, bytes));
    ASSERT_EQ(read->GetShaders().size(), 1u);
    const auto& variants = read->GetShaders().begin()->second;
    ASSERT_EQ(variants.size(), 2u);
    EXPECT_TRUE(variants[0].keywords == fog.keywords);
    EXPECT_EQ(variants[1].passType, 13);

    read->WarmUp();
    EXPECT_TRUE(read->IsWarmedUp());
    EXPECT_EQ(g_Created, 4);
    EXPECT_EQ(device.GetFrameStats().setPassCalls, 1);
    read->WarmUp();
    EXPECT_EQ(g_Created, 4);
}

TEST(CGProgram, StoresLikeATextAssetAndAnswersAnEmptyName)
{
    std::unique_ptr<CGProgram, DestroyCollectionObject> program(CreateObjectFromCode<CGProgram>());
    program->SetScript(core::string("legacy program text"));
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToVector(*program, bytes);
    std::unique_ptr<CGProgram, DestroyCollectionObject> read(CreateObjectFromCode<CGProgram>());
    ASSERT_TRUE(ReadObjectFromVector(*read, bytes));
    EXPECT_STREQ(read->GetScript().c_str(), "legacy program text");
    EXPECT_STREQ(read->GetScriptClassName().c_str(), "");
}

namespace
{
    // Programs whose code starts with "FAIL" do not compile on this device; each says so in the log,
    // as a driver does.
    struct MaybeFailingProgram : GpuProgram
    {
        explicit MaybeFailingProgram(const char* source) : code(source ? source : "")
        {
            programKind = 6;
            m_NotSupported = code.rfind("FAIL", 0) == 0;
            if (m_NotSupported)
                ErrorString(("cannot compile " + code).c_str());
        }
        std::string code;
    };
    int g_Compiled = 0;
    GpuProgram* CreateMaybeFailing(int, const char* source, void* output)
    {
        ++g_Compiled;
        // The reflected layout, empty but finished as a device leaves it.
        if (auto* out = static_cast<GpuProgramCreationOutput*>(output); out && out->params)
            out->params->Finish();
        return new MaybeFailingProgram(source);
    }

    // The code of the vertex program each pass bound, in order.
    struct DrawRecordingDevice : ShaderTestDevice
    {
        DrawRecordingDevice() : ShaderTestDevice(kGfxRendererOpenGLES3x, 2), saved(GetGpuProgramFactories().createGLSL)
        {
            GetGpuProgramFactories().createGLSL = &CreateMaybeFailing;
            g_Compiled = 0;
        }
        ~DrawRecordingDevice() override { GetGpuProgramFactories().createGLSL = saved; }
        void SetShadersThreadable(GpuProgram* const* programs, const GpuProgramParameters* const* params, const uint8_t* const* buffers) override
        {
            const auto* vertex = dynamic_cast<const MaybeFailingProgram*>(programs[kShaderStageVertex]);
            drawn.push_back(vertex ? vertex->code : "(none)");
            ShaderTestDevice::SetShadersThreadable(programs, params, buffers);
        }
        std::vector<std::string> drawn;
        GpuProgram* (*saved)(int, const char*, void*);
    };

    std::vector<uint8_t> TableOfCodes(std::initializer_list<const char*> codes)
    {
        std::vector<GpuProgramDescription> programs;
        for (const char* code : codes)
        {
            GpuProgramDescription& d = programs.emplace_back();
            d.programType = kShaderGpuProgramGLES3;
            d.code.assign(code, code + std::strlen(code));
        }
        return TableOf(programs);
    }

    // A shader read from a file: its text and table set, then woken on both threads as the loader does.
    Shader* LoadShader(const char* assetName, const char* text, const std::vector<uint8_t>& table)
    {
        Shader* shader = CreateObjectFromCode<Shader>();
        shader->SetName(assetName);
        static_cast<TextAsset*>(shader)->TextAsset::SetScript(core::string(text), false);
        shader->SetSubProgramBlob(table.data(), table.size());
        shader->AwakeOnLoadingThread();
        shader->AwakeAfterLoad(kDidLoadFromDisk);
        return shader;
    }

    // Sub shader i draws entries 2i (vertex) and 2i + 1 (fragment).
    const char kTwoSubShaders[] = R"(Shader "TwoWays" {
        SubShader { Pass { Program "vp" { SubProgram "gles3 " { GpuProgramIndex 0 } } Program "fp" { SubProgram "gles3 " { GpuProgramIndex 1 } } } }
        SubShader { Pass { Program "vp" { SubProgram "gles3 " { GpuProgramIndex 2 } } Program "fp" { SubProgram "gles3 " { GpuProgramIndex 3 } } } } })";

    const char kNoVertexShader[] = "WARNING: Shader Unsupported: 'TwoWays' - Pass '' has no vertex shader\n";
    int Occurrences(const std::string& text, const std::string& line)
    {
        int n = 0;
        for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + line.size()))
            ++n;
        return n;
    }

    struct MaterialDeleter
    {
        void operator()(Material* m) const { DestroyObject(m); }
    };

    // TwoWays as a file gives it, its entries the codes, and a material made for it.
    struct LoadedTwoWays
    {
        explicit LoadedTwoWays(std::initializer_list<const char*> codes)
            : table(TableOfCodes(codes)), shader(LoadShader("TwoWays.shader", kTwoSubShaders, table)), material(Material::CreateMaterial(shader.get(), 0))
        {
        }
        std::vector<uint8_t> table;
        std::unique_ptr<Shader, DestroyCollectionObject> shader;
        std::unique_ptr<Material, MaterialDeleter> material;
    };
}

// Nothing is compiled at load. The first question about the shader, a draw among them, compiles the
// first sub shader's programs; they fail here, so it gives way to the next before anything draws with
// it, and every answer is what a compile at load gave.
TEST(ShaderVariantCollection, ASubShaderThatCannotCompileHereGivesWayToTheNextAtItsFirstUse)
{
    enum FirstUse { kDraw, kSupported, kActiveIndex, kWarmUp };
    for (const FirstUse first : {kDraw, kSupported, kActiveIndex, kWarmUp})
    {
        SCOPED_TRACE(testing::Message() << "first use " << first);
        DrawRecordingDevice device;
        LogCapture log;
        LoadedTwoWays loaded({"FAIL vertex", "FAIL fragment", "vertex", "fragment"});
        Shader* shader = loaded.shader.get();
        Material* material = loaded.material.get();
        EXPECT_EQ(g_Compiled, 0);
        ASSERT_TRUE(log.ExpectNothing());

        PassRenderContext& context = *GetGlobalPassContext();
        if (first == kDraw)
            EXPECT_TRUE(material->SetPass(0, context, 0));
        else if (first == kSupported)
            EXPECT_TRUE(shader->IsSupported());
        else if (first == kActiveIndex)
            EXPECT_EQ(shader->GetActiveSubShaderIndex(), 0);
        else
        {
            std::unique_ptr<ShaderVariantCollection, DestroyCollectionObject> collection(CreateObjectFromCode<ShaderVariantCollection>());
            collection->GetShaders()[PPtr<Shader>(shader)] = {ShaderVariantCollection::Variant()};
            collection->WarmUp();
        }
        EXPECT_EQ(g_Compiled, 4);   // both sub shaders' programs, once each
        EXPECT_TRUE(log.ExpectMessages({"cannot compile FAIL vertex", "cannot compile FAIL fragment"}));
        EXPECT_EQ(Occurrences(log.ConsoleText(), kNoVertexShader), 1);

        // What the load decided when it compiled: one sub shader left, the one that runs here.
        EXPECT_TRUE(shader->IsSupported());
        EXPECT_EQ(shader->GetActiveSubShaderIndex(), 0);
        ASSERT_EQ(shader->GetRuntimeShader()->GetSubShaderCount(), 1);
        EXPECT_TRUE(material->SetPass(0, context, shader->GetActiveSubShaderIndex()));
        EXPECT_TRUE(material->SetPass(0, context, 0));
        const std::vector<std::string> drawn(first == kDraw || first == kWarmUp ? 3 : 2, "vertex");
        EXPECT_EQ(device.drawn, drawn);
        EXPECT_EQ(g_Compiled, 4);
        EXPECT_EQ(log.Count(), 2u);
        EXPECT_EQ(Occurrences(log.ConsoleText(), kNoVertexShader), 1);
        EXPECT_EQ(Occurrences(log.ConsoleText(), "'TwoWays' - Setting to default shader"), 0);
    }
}

// No sub shader compiles: the first draw draws the error shader, and every message comes once.
TEST(ShaderVariantCollection, AShaderNoSubShaderOfWhichCompilesDrawsTheErrorShader)
{
    DrawRecordingDevice device;
    const std::vector<uint8_t> errorTable = TableOfCodes({"error vertex", "error fragment"});
    std::unique_ptr<Shader, DestroyCollectionObject> error(LoadShader(Shader::kErrorShaderName, R"(Shader "Hidden/InternalErrorShader" { SubShader { Pass {
        Program "vp" { SubProgram "gles3 " { GpuProgramIndex 0 } } Program "fp" { SubProgram "gles3 " { GpuProgramIndex 1 } } } } })", errorTable));
    static Shader* s_Error = nullptr;
    s_Error = error.get();
    Shader::SetBuiltinShaderLookup([](const char* name) { return std::string(name) == Shader::kErrorShaderName ? s_Error : nullptr; });
    ASSERT_EQ(Shader::GetDefault(), error.get());
    ASSERT_EQ(g_Compiled, 2);   // the error shader is checked before it stands in

    LogCapture log;
    LoadedTwoWays loaded({"FAIL vertex 1", "FAIL fragment 1", "FAIL vertex 2", "FAIL fragment 2"});
    Shader* shader = loaded.shader.get();
    EXPECT_EQ(g_Compiled, 2);
    ASSERT_TRUE(log.ExpectNothing());

    PassRenderContext& context = *GetGlobalPassContext();
    Material* material = loaded.material.get();
    EXPECT_TRUE(material->SetPass(0, context, 0));
    EXPECT_EQ(device.drawn, std::vector<std::string>{"error vertex"});
    EXPECT_FALSE(shader->IsSupported());
    EXPECT_EQ(shader->GetRuntimeShader(), error->GetRuntimeShader());
    EXPECT_TRUE(material->SetPass(0, context, shader->GetActiveSubShaderIndex()));
    EXPECT_EQ(device.drawn, (std::vector<std::string>{"error vertex", "error vertex"}));
    EXPECT_EQ(g_Compiled, 6);
    std::vector<std::string> messages = log.Messages();
    std::sort(messages.begin(), messages.end());
    EXPECT_EQ(messages, (std::vector<std::string>{"cannot compile FAIL fragment 1", "cannot compile FAIL fragment 2", "cannot compile FAIL vertex 1",
                                                  "cannot compile FAIL vertex 2"}));
    EXPECT_EQ(Occurrences(log.ConsoleText(), kNoVertexShader), 2);   // one a sub shader
    EXPECT_EQ(Occurrences(log.ConsoleText(), "WARNING: Shader Unsupported: 'TwoWays' - Setting to default shader.\n"), 1);
}

// Where no error shader runs on this device (none loaded, or its own programs refused), a shader none of
// whose sub shaders compiles has no run-time shader once checked. A material of it, whose hashes read the
// caster first (which checks the shader), builds, takes a value and draws nothing, also after the shader
// is parsed again and so unchecked, instead of reading the shader's state through nothing.
TEST(ShaderVariantCollection, AMaterialOfAShaderThatCannotRunWithoutAnErrorShaderBuildsAndDrawsNothing)
{
    DrawRecordingDevice device;
    // No error shader: none loaded and none to load (an earlier case's is gone).
    Shader::UnloadDefaultShaderLabShader();
    Shader::SetBuiltinShaderLookup(nullptr);
    ASSERT_EQ(Shader::GetDefaultRuntimeShader(), nullptr);
    LogCapture log;
    const std::vector<uint8_t> table = TableOfCodes({"FAIL vertex", "FAIL fragment"});
    std::unique_ptr<Shader, DestroyCollectionObject> shader(LoadShader("Caster.shader", R"(Shader "Caster" { SubShader { Pass { Tags { "LightMode"="ShadowCaster" }
        Program "vp" { SubProgram "gles3 " { GpuProgramIndex 0 } } Program "fp" { SubProgram "gles3 " { GpuProgramIndex 1 } } } } })", table));
    ASSERT_NE(shader->GetRuntimeShaderUnchecked(), nullptr);
    std::unique_ptr<Material, MaterialDeleter> material(Material::CreateMaterial(shader.get(), 0));
    EXPECT_EQ(shader->GetRuntimeShader(), nullptr);
    EXPECT_FALSE(shader->IsSupported());
    PassRenderContext& context = *GetGlobalPassContext();
    EXPECT_FALSE(material->SetPass(0, context, 0));
    shader->SetSubProgramBlob(table.data(), table.size());   // read again, as a reload gives it
    shader->AwakeAfterLoad(kDidLoadFromDisk);
    ASSERT_NE(shader->GetRuntimeShaderUnchecked(), nullptr);
    material->SetFloat(FastPropertyName::GetOrCreate("_Bias"), 0.5f);
    EXPECT_EQ(shader->GetRuntimeShader(), nullptr);
    EXPECT_FALSE(material->SetPass(0, context, 0));
    EXPECT_TRUE(device.drawn.empty());
    EXPECT_EQ(Occurrences(log.ConsoleText(), "'Caster' - Pass '' has no vertex shader"), 2);   // once a parse
}
