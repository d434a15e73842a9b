// libFuzzer target: the mesh record as the readers see it. An input is either a raw record
// (after an 'R') or the recipe of a real mesh (vertex count, topologies, skin, compression) that
// is written and then damaged at the places the rest of the input names. Whatever is read is
// then used as the engine would: triangles, bounds, bone boxes, an upload (strip and quad
// conversion) and a skinning job over its bind poses. Every input must end cleanly.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/StaticInitCleanup.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/LoggingGfxDevice.h"
#include "Runtime/Graphics/GraphicsClasses.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshSkinning.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Serialize/TransferUtility.h"

namespace
{
bool Quiet(int, const char*, va_list) { return false; }

LoggingGfxDevice* s_Device = nullptr;

bool SetUpOnce()
{
    SetConsoleCallback(&Quiet);
    Thread::SetCurrentThreadAsMainThread();
    ExecuteStaticInitializers();
    InitializeGraphicsModuleClasses();
    s_Device = new LoggingGfxDevice;
    s_Device->recording = false;
    SetGfxDevice(s_Device);
    return true;
}

void Use(Mesh& mesh)
{
    std::vector<uint32_t> triangles;
    mesh.GetAllTriangles(triangles);
    mesh.RecalculateBounds();
    mesh.GetCachedBonesAABB();
    const VertexData& vd = mesh.GetVertexData();
    const std::vector<BoneInfluence>& skin = mesh.GetBoneWeights();
    const size_t bones = mesh.GetBindposes().size();
    if (!skin.empty() && bones && vd.GetChannelPointer(kShaderChannelVertex, kChannelFormatFloat, 3) && mesh.ValidateBoneIndices((int)bones))
    {
        const uint32_t n = vd.GetVertexCount();
        std::vector<float> in((size_t)n * 3), out((size_t)n * 3);
        ExtractChannelAsFloats(vd, kShaderChannelVertex, 3, in.data());
        SkinMeshInfo* job = CreateSkinningJob((int)bones, 0, 0);
        for (size_t b = 0; b < bones; ++b)
            job->boneMatrices[b] = mesh.GetBindposes()[b];
        job->releaseWhenDone = true;
        job->skin = true;
        job->bonesPerVertex = 4;
        job->influences = skin.data();
        job->inVertices = in.data();
        job->outVertices = out.data();
        job->vertexCount = n;
        job->inStride = job->outStride = 12;
        RunSkinningJob(job);
    }
    mesh.UploadMeshData(false);
}

void ReadAndUse(const dynamic_array<uint8_t>& bytes)
{
    for (int swapped = 0; swapped < 2; ++swapped)
    {
        Mesh* mesh = CreateObjectFromCode<Mesh>();
        if (swapped)
            ReadObjectFromVectorSwapped(*mesh, bytes);
        else
            ReadObjectFromVector(*mesh, bytes);
        Use(*mesh);
        DestroyObject(mesh);
    }
}

// A mesh from the first bytes of the recipe; the rest names damage: (offset low, offset high, xor).
void FromRecipe(const uint8_t* data, size_t size)
{
    if (size < 4)
        return;
    const uint32_t n = 3 + data[0] % 24;
    Mesh* mesh = CreateObjectFromCode<Mesh>();
    std::vector<Vector3f> v(n);
    for (uint32_t i = 0; i < n; ++i)
        v[i] = Vector3f((float)(i % 5), (float)(i / 5), (float)((i * 7) % 3));
    mesh->SetVertices(v.data(), n);
    const int subMeshes = 1 + data[1] % 3;
    mesh->SetSubMeshCount(subMeshes, false);
    for (int s = 0; s < subMeshes; ++s)
    {
        const int topology = (data[2] >> (2 * s)) % 6;
        std::vector<uint32_t> idx;
        const uint32_t count = topology == kPrimitiveTriangles ? 3 * (1 + s) : 4 + 2 * s;
        for (uint32_t k = 0; k < count; ++k)
            idx.push_back((k * 5 + s) % n);
        mesh->SetIndices(idx.data(), count, s, topology, 0);
    }
    if (data[3] & 1)
    {
        std::vector<BoneInfluence> w(n);
        for (uint32_t i = 0; i < n; ++i)
            w[i] = {{0.5f, 0.25f, 0.25f, 0}, {(int)(i % 3), (int)((i + 1) % 3), 2, 0}};
        mesh->SetBoneWeights(w.data(), n);
        Matrix4x4f poses[3];
        for (Matrix4x4f& p : poses)
            p.SetIdentity();
        mesh->SetBindposes(poses, 3);
    }
    if (data[3] & 2)
    {
        const float uv[2 * 27] = {};
        mesh->SetUVs(0, uv, 2, n);
    }
    mesh->SetMeshCompression((data[3] >> 2) % 4);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToVector(*mesh, bytes);
    DestroyObject(mesh);
    for (size_t i = 4; i + 3 <= size && !bytes.empty(); i += 3)
    {
        const size_t at = ((size_t)data[i] | ((size_t)data[i + 1] << 8)) % bytes.size();
        bytes[at] ^= data[i + 2];
    }
    ReadAndUse(bytes);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool once = SetUpOnce();
    (void)once;
    if (size > 1 && data[0] == 'R')
    {
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        bytes.assign(data + 1, data + size);
        ReadAndUse(bytes);
        return 0;
    }
    FromRecipe(data, size);
    return 0;
}
