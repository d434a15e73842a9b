#pragma once
// Drawing with the engine's own shaders on the headless OpenGL ES device: the
// device with its global pass context, the built-in shaders built once per
// program and made into objects on demand, and one frame that draws a mesh
// through a material's first pass and reads the target back.
#include "Runtime/GfxDevice/opengles/Tests/GLESDeviceFixture.h"

#include <string>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderLabRuntime.h"
#include "Tools/orvan-shaderblob/ShaderBlobBuilder.h"

namespace glestest
{
    class ShaderDrawTest : public GLESDeviceTest
    {
    protected:
        void SetUp() override
        {
            GLESDeviceTest::SetUp();
            if (IsSkipped())
                return;
            CreateDevice();
            ASSERT_TRUE(device);
            SetGfxDevice(device.get());
            SetRealGfxDevice(device.get());
            InitializeGlobalPassContext();
            std::string error;
            if (BuiltShaders().empty())
            {
                ASSERT_TRUE(BuildShaderFolder(GetBuiltinShaderSourceFolder(), BuiltShaders(), error)) << error;
            }
            Shader::SetBuiltinShaderLookup(&FindBuilt);
        }
        void TearDown() override
        {
            if (device)
            {
                for (Object* o : m_Objects)
                    DestroyObject(o);
                m_Objects.clear();
                for (Shader* s : Shaders())
                    DestroyObject(s);
                Shaders().clear();
                Shader::CleanupShaderLab();
                Shader::SetBuiltinShaderLookup(nullptr);
                CleanupGlobalPassContext();
                SetGfxDevice(nullptr);
                SetRealGfxDevice(nullptr);
            }
            GLESDeviceTest::TearDown();
        }

        static std::vector<BuiltShaderSource>& BuiltShaders()
        {
            static std::vector<BuiltShaderSource> shaders;
            return shaders;
        }
        static const BuiltShaderSource* FindSource(const char* assetName)
        {
            for (const BuiltShaderSource& s : BuiltShaders())
                if (s.assetName == assetName)
                    return &s;
            return nullptr;
        }
        // The shaders made into objects so far (the built-in lookup answers from them).
        static std::vector<Shader*>& Shaders()
        {
            static std::vector<Shader*> shaders;
            return shaders;
        }
        static Shader* FindBuilt(const char* assetName)
        {
            for (Shader* s : Shaders())
                if (std::string(s->GetAssetName()) == assetName)
                    return s;
            return nullptr;
        }

        // Every built-in shader as an object, parsed as after a load.
        void MakeShaders()
        {
            const size_t first = Shaders().size();
            for (const BuiltShaderSource& source : BuiltShaders())
                Shaders().push_back(CreateBuiltShader(source, CreateObjectFromCode<Shader>()));
            for (size_t i = first; i < Shaders().size(); ++i)
            {
                Shaders()[i]->AwakeOnLoadingThread();
                Shaders()[i]->AwakeAfterLoad(0);
            }
        }
        // One built-in shader, parsed as after a load; null when there is none of that name.
        Shader* MakeShader(const char* assetName)
        {
            const BuiltShaderSource* source = FindSource(assetName);
            if (!source)
                return nullptr;
            Shader* s = CreateBuiltShader(*source, CreateObjectFromCode<Shader>());
            Shaders().push_back(s);
            s->AwakeOnLoadingThread();
            s->AwakeAfterLoad(0);
            return s;
        }
        // A material of the test, destroyed with it.
        Material* MakeMaterial(Shader* shader)
        {
            Material* m = Material::CreateMaterial(shader, 0);
            m_Objects.push_back(m);
            return m;
        }

        // Identity matrices, a frame, the clear.
        void BeginFrame(const ColorRGBAf& clear)
        {
            GfxDeviceGLES& d = *device;
            d.SetViewMatrix(Matrix4x4f::identity);
            d.SetProjectionMatrix(Matrix4x4f::identity);
            d.SetWorldMatrix(Matrix4x4f::identity);
            d.BeginFrame();
            d.Clear(kGfxClearAll, clear, 1.0f, 0);
        }
        // The target read back, then the frame ends.
        std::vector<uint8_t> EndFrame()
        {
            std::vector<uint8_t> frame(static_cast<size_t>(kWidth) * kHeight * 4);
            EXPECT_TRUE(device->CaptureScreenshot(0, 0, kWidth, kHeight, frame.data()));
            device->EndFrame();
            return frame;
        }
        // The material's first pass, then the mesh's first sub-mesh from its device buffers.
        void DrawMesh(Material& material, Mesh& mesh)
        {
            const ChannelAssignments* channels = material.SetPass(0, *GetGlobalPassContext());
            EXPECT_NE(channels, nullptr);
            MeshBuffers buffers;
            EXPECT_TRUE(mesh.GetVertexBufferData(buffers, mesh.GetChannelMask()));
            const DrawRange r = mesh.GetSubMeshDrawRange(0, false);
            DrawBuffersRange range;
            range.topology = r.topology;
            range.firstIndexByte = r.firstByte;
            range.indexCount = r.indexCount;
            range.baseVertex = r.baseVertex;
            range.firstVertex = r.firstVertex;
            range.vertexCount = r.vertexCount;
            if (channels)
                device->DrawBuffers(buffers.indexBuffer, buffers.vertexStreams, buffers.vertexStreamCount, &range, 1, buffers.vertexDecl, *channels);
        }
        std::vector<uint8_t> DrawFrame(Material& material, Mesh& mesh, const ColorRGBAf& clear)
        {
            BeginFrame(clear);
            DrawMesh(material, mesh);
            return EndFrame();
        }

        std::vector<Object*> m_Objects;
    };
}
