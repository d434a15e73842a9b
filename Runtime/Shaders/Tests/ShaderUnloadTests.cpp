// Shaders and the unloading of unused assets: the engine's own shaders stay, and
// the others are freed on the deletion thread while the main thread goes on
// looking shaders up.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Loading/Resources/UnloadUnusedAssets.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Shaders/Tests/ShaderTestDevice.h"

namespace
{
    const char kErrorSource[] = R"(Shader "Hidden/InternalErrorShader" { SubShader { Pass { Program "vp" { SubProgram { } } Program "fp" { SubProgram { } } } } })";

    // A shader the null renderer supports, under the declared name.
    std::string SupportedSource(const char* declaredName)
    {
        return std::string("Shader \"") + declaredName + R"(" { SubShader { Pass { Program "vp" { SubProgram { } } Program "fp" { SubProgram { } } } } })";
    }

    Shader* s_UnloadErrorShader = nullptr;
    Shader* s_UnloadClearShader = nullptr;

    Shader* LookUpEngineShader(const char* name)
    {
        if (std::string(name) == Shader::kErrorShaderName)
            return s_UnloadErrorShader;
        if (std::string(name) == Shader::kClearShaderName)
            return s_UnloadClearShader;
        return nullptr;
    }

    Shader* MakeNamedShader(const char* assetName, const std::string& source)
    {
        Shader* s = CreateObjectFromCode<Shader>();
        s->SetName(assetName);
        s->SetScript(core::string(source.c_str()));
        return s;
    }

    class ShaderUnloads : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            CreateBatchDeleteThread();
            // Made by code, with no hide flag: only the engine's hold on them keeps them.
            s_UnloadErrorShader = MakeNamedShader(Shader::kErrorShaderName, kErrorSource);
            s_UnloadClearShader = MakeNamedShader(Shader::kClearShaderName, R"(Shader "Hidden/Internal-Clear" { SubShader { Pass { } } })");
            m_ErrorID = s_UnloadErrorShader->GetInstanceID();
            m_ClearID = s_UnloadClearShader->GetInstanceID();
            Shader::SetBuiltinShaderLookup(&LookUpEngineShader);
        }
        void TearDown() override
        {
            ShutdownBatchDeleteThread();
            for (InstanceID id : {m_ErrorID, m_ClearID})
                if (Object* o = FindObjectByInstanceID(id))
                    DestroyObject(o);
            s_UnloadErrorShader = s_UnloadClearShader = nullptr;
        }
        static size_t Collect()
        {
            ::testing::internal::CaptureStdout();
            const size_t removed = GarbageCollectSharedAssets().removed;
            ::testing::internal::GetCapturedStdout();
            return removed;
        }

        ShaderTestDevice m_Device;
        InstanceID m_ErrorID = 0;
        InstanceID m_ClearID = 0;
    };
} // namespace

TEST_F(ShaderUnloads, TheErrorAndClearShadersStayThroughRepeatedCollections)
{
    Shader* error = Shader::GetDefault();
    ASSERT_EQ(error, s_UnloadErrorShader);
    ASSERT_EQ(Shader::GetScreenClearShader(), s_UnloadClearShader);
    const InstanceID unused = MakeNamedShader("Unused.shader", SupportedSource("Unused"))->GetInstanceID();
    ASSERT_NE(Shader::FindLoadedShader("Unused"), nullptr);
    for (int round = 0; round < 20; ++round)
    {
        Collect();
        WaitForBatchDeletes();
        ASSERT_EQ(FindObjectByInstanceID(m_ErrorID), error) << "round " << round;
        ASSERT_EQ(FindObjectByInstanceID(m_ClearID), s_UnloadClearShader) << "round " << round;
        EXPECT_EQ(Shader::GetDefaultIfLoaded(), error);
        EXPECT_EQ(Shader::GetDefault(), error);
        EXPECT_EQ(Shader::GetScreenClearShader(), s_UnloadClearShader);
        // Unusable shaders still draw with its run-time shader.
        EXPECT_NE(error->GetRuntimeShader(), nullptr);
        EXPECT_EQ(Shader::GetDefaultRuntimeShader(), error->GetRuntimeShader());
    }
    // The same collections did free what nothing holds.
    EXPECT_EQ(FindObjectByInstanceID(unused), nullptr);
    EXPECT_EQ(Shader::FindLoadedShader("Unused"), nullptr);

    // Destroyed on the main thread, the error shader leaves its slot at once.
    DestroyObject(error);
    EXPECT_EQ(Shader::GetDefaultIfLoaded(), nullptr);
}

TEST_F(ShaderUnloads, UnusedShadersFreedOnTheDeletionThreadLeaveTheMainThreadsLookUpsAlone)
{
    ASSERT_EQ(Shader::GetDefault(), s_UnloadErrorShader);
    const std::string source = SupportedSource("Doomed");
    for (int round = 0; round < 8; ++round)
    {
        std::vector<InstanceID> doomed;
        for (int i = 0; i < 300; ++i)
        {
            Shader* s = CreateObjectFromCode<Shader>();
            s->SetName("Doomed.shader");
            s->SetScript(core::string(source.c_str()));
            doomed.push_back(s->GetInstanceID());
        }
        ASSERT_NE(Shader::FindLoadedShader("Doomed"), nullptr);
        EXPECT_GE(Collect(), doomed.size()) << "round " << round;
        // The deletion thread frees them while the main thread walks the live shaders.
        for (int i = 0; i < 200; ++i)
        {
            EXPECT_EQ(Shader::FindLoadedShader("Doomed"), nullptr);
            EXPECT_EQ(Shader::GetDefault(), s_UnloadErrorShader);
        }
        WaitForBatchDeletes();
        for (InstanceID id : doomed)
            EXPECT_EQ(FindObjectByInstanceID(id), nullptr);
    }
    EXPECT_EQ(FindObjectByInstanceID(m_ErrorID), s_UnloadErrorShader);
}

TEST_F(ShaderUnloads, ShadersMadeOnTheLoadingThreadTouchNothingOfTheMainThreadsUntilIntegrated)
{
    ASSERT_EQ(Shader::GetDefault(), s_UnloadErrorShader);
    std::vector<Object*> made(2000, nullptr);
    std::atomic<bool> looking{false}, done{false};
    std::thread loader([&] {
        while (!looking)
            std::this_thread::yield();
        for (Object*& o : made)
            o = ProduceObject(Shader::kClassID, 0, kMemBaseObject, kCreateObjectFromNonMainThread);
        done = true;
    });
    // The main thread goes on with its look-ups meanwhile.
    for (bool first = true; first || !done; first = false)
    {
        if (!first)
            looking = true;
        EXPECT_EQ(Shader::FindLoadedShader("Hidden/InternalErrorShader"), nullptr) << "the error shader is the default, not a supported one";
        EXPECT_EQ(Shader::GetDefault(), s_UnloadErrorShader);
    }
    loader.join();
    for (Object* o : made)
    {
        ASSERT_NE(o, nullptr);
        auto* shader = static_cast<Shader*>(o);
        EXPECT_EQ(shader->GetRuntimeShader(), nullptr) << "no run-time shader before its parse on the main thread";
        EXPECT_TRUE(shader->NeedsParsing());
        // Made with a new identifier, so in the object table: freed memory alone would stay listed there.
        DestroyObject(o);
    }
}
