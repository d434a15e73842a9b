// Warming a variant collection up creates the GPU programs of the listed variants.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Serialize/GpuProgramBlob.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Shaders/CGProgram.h"
#include "Runtime/Shaders/ShaderLabRuntime.h"
#include "Runtime/Shaders/ShaderVariantCollection.h"
#include "Runtime/Shaders/Tests/ShaderTestDevice.h"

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

    // Two keyword variants per stage, as binary entries.
    std::vector<uint8_t> VariantTable()
    {
        std::vector<std::vector<uint8_t>> entries;
        for (const char* keyword : {"", "WARM_FOG"})
        {
            GpuProgramDescription d;
            d.programType = kShaderGpuProgramGLES3;
            if (*keyword)
                d.keywords.Enable(ShaderKeywords::GetOrCreate(keyword));
            entries.push_back(WriteGpuProgramBlob(d));
        }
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
    // Programs whose code reads "FAIL" do not compile on this device.
    struct MaybeFailingProgram : GpuProgram
    {
        explicit MaybeFailingProgram(bool fails)
        {
            programKind = 6;
            m_NotSupported = fails;
        }
    };
    GpuProgram* CreateMaybeFailing(int, const char* source, void*)
    {
        return new MaybeFailingProgram(source && std::strstr(source, "FAIL"));
    }

    std::vector<uint8_t> TableOfCodes(std::initializer_list<const char*> codes)
    {
        std::vector<std::vector<uint8_t>> entries;
        for (const char* code : codes)
        {
            GpuProgramDescription d;
            d.programType = kShaderGpuProgramGLES3;
            d.code.assign(code, code + std::strlen(code));
            entries.push_back(WriteGpuProgramBlob(d));
        }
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
}

// A sub shader whose programs cannot compile on the device gives way to the next one at load,
// before anything is drawn with it.
TEST(ShaderVariantCollection, ASubShaderThatCannotCompileHereGivesWayToTheNextAtLoad)
{
    ShaderTestDevice device(kGfxRendererOpenGLES3x, 2);
    GpuProgram* (*saved)(int, const char*, void*) = GetGpuProgramFactories().createGLSL;
    GetGpuProgramFactories().createGLSL = &CreateMaybeFailing;
    std::unique_ptr<Shader, DestroyCollectionObject> shader(CreateObjectFromCode<Shader>());
    const std::vector<uint8_t> table = TableOfCodes({"FAIL", "fine"});
    shader->SetSubProgramBlob(table.data(), table.size());
    shader->SetScript(core::string(R"(Shader "TwoWays" {
        SubShader { Pass { Program "vp" { SubProgram "gles3 " { GpuProgramIndex 0 } } Program "fp" { SubProgram "gles3 " { GpuProgramIndex 0 } } } }
        SubShader { Pass { Program "vp" { SubProgram "gles3 " { GpuProgramIndex 1 } } Program "fp" { SubProgram "gles3 " { GpuProgramIndex 1 } } } } })"));
    ASSERT_TRUE(shader->IsSupported());
    ASSERT_TRUE(shader->GetRuntimeShader());
    ShaderLab::Pass* pass = shader->GetRuntimeShader()->GetActiveSubShader().GetPass(0);
    ASSERT_TRUE(pass && pass->state.GetProgram(1));
    ShaderKeywordSet resolved;
    int status = -1;
    ShaderLab::SubProgram* sub = pass->state.GetProgram(1)->FindSubProgram(ShaderKeywordSet(), resolved, status);
    EXPECT_EQ(status, 0);
    ASSERT_TRUE(sub && sub->GetGpuProgram());
    EXPECT_TRUE(sub->GetGpuProgram()->IsSupported());
    GetGpuProgramFactories().createGLSL = saved;
}
