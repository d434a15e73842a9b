// OrvanEngine.Graphics' immediate mesh draws.
#include "Platform/ScriptRuntime/InternalCall.h"
#include "ScriptApi/Matrix4x4.h"
#include "ScriptApi/Mesh.h"
#include "ScriptApi/Quaternion.h"
#include "ScriptApi/Texture.h"
#include "ScriptApi/Vector3.h"

namespace OrvanEngine
{
void Graphics::DrawMeshNow(const Ref<Mesh>& mesh, const Vector3& position, const Quaternion& rotation, int32_t materialIndex)
{
    static InternalCall<void(const ScriptObject*, int32_t, const Vector3*, const Quaternion*)> ic{
        "OrvanEngine.Graphics::INTERNAL_CALL_Internal_DrawMeshNow1(OrvanEngine.Mesh,System.Int32,OrvanEngine.Vector3&,OrvanEngine.Quaternion&)"};
    ic(mesh.Get(), materialIndex, &position, &rotation);
}

void Graphics::DrawMeshNow(const Ref<Mesh>& mesh, const Matrix4x4& matrix, int32_t materialIndex)
{
    static InternalCall<void(const ScriptObject*, int32_t, const Matrix4x4*)> ic{
        "OrvanEngine.Graphics::INTERNAL_CALL_Internal_DrawMeshNow2(OrvanEngine.Mesh,System.Int32,OrvanEngine.Matrix4x4&)"};
    ic(mesh.Get(), materialIndex, &matrix);
}
}
