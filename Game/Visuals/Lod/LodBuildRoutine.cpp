// The background reduction of one mesh: the arrays read on the main thread, reduced on a
// worker of their own, the new mesh made on the main thread and handed to the callback.
#include "Game/Base/Errors.h"
#include "Game/Visuals/Lod/MeshUtil.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "ScriptApi/Coroutine.h"

namespace Game
{
using OrvanEngine::Mesh;
using OrvanEngine::Ref;

Ref<OrvanEngine::ScriptObject> MeshUtil::BuildLodMeshAsync(const Ref<Mesh>& mesh, bool recalculateNormals,
                                                           std::function<void(const Ref<Mesh>&)> callback, float quality, float pieceRemoval)
{
    Ref<LodBuildRoutine> routine = OrvanEngine::New<LodBuildRoutine>();
    routine->mesh = mesh;
    routine->recalculateNormals = recalculateNormals;
    routine->callback = std::move(callback);
    routine->quality = quality;
    routine->pieceRemoval = pieceRemoval;
    return Ref<OrvanEngine::ScriptObject>(routine.Get());
}

bool LodBuildRoutine::MoveNext()
{
    switch (m_State)
    {
    case 0:
        m_State = -1;
        if (mesh.IsNullReference() || mesh == nullptr)
            ThrowNullReference();
        // Refused before a worker starts: a reduction to nothing has no mesh to hand over.
        if (!(quality > 0.0f))
            OrvanEngine::RaiseScriptException(nullptr, "System", "ApplicationException", "LOD build: the quality must be above 0");
        m_Run.Start(mesh, quality, pieceRemoval);
        m_State = 1;
        [[fallthrough]];
    case 1:
        if (!m_Run.IsFinished())
        {
            m_Current = Ref<OrvanEngine::ScriptObject>(OrvanEngine::New<OrvanEngine::WaitForSeconds>(LodWorkerRun::kPollSeconds).Get());
            return true;
        }
        m_State = -1;
        m_Current = nullptr;
        {
            const Ref<Mesh> made = m_Run.TakeMesh(recalculateNormals);
            if (!callback)
                ThrowNullReference();
            callback(made);
        }
        return false;
    default:
        return false;
    }
}

void LodBuildRoutine::Reset() { ThrowNotSupported(); }
} // namespace Game
