// OrvanEngine.Graphics' immediate mesh draws and blits.
#include "Platform/ScriptRuntime/InternalCall.h"
#include "ScriptApi/Matrix4x4.h"
#include "ScriptApi/Mesh.h"
#include "ScriptApi/Quaternion.h"
#include "ScriptApi/Shader.h"
#include "ScriptApi/Texture.h"
#include "ScriptApi/Vector3.h"

namespace OrvanEngine
{
// The two DrawMeshNow overloads bind different entry points, ending in 1 and 2: this one sends
// position and rotation separately and leaves combining them to the engine.
void Graphics::DrawMeshNow(const Ref<Mesh>& mesh, const Vector3& position, const Quaternion& rotation, int32_t materialIndex)
{
    static InternalCall<void(const ScriptObject*, const Vector3*, const Quaternion*, int32_t)> ic{
        "OrvanEngine.Graphics::INTERNAL_CALL_Internal_DrawMeshNow1(OrvanEngine.Mesh,OrvanEngine.Vector3&,OrvanEngine.Quaternion&,System.Int32)"};
    ic(mesh.Get(), &position, &rotation, materialIndex);
}

// The caller's matrix is passed on by address without a copy, so it has to stay alive until the
// call returns.
void Graphics::DrawMeshNow(const Ref<Mesh>& mesh, const Matrix4x4& matrix, int32_t materialIndex)
{
    static InternalCall<void(const ScriptObject*, const Matrix4x4*, int32_t)> ic{
        "OrvanEngine.Graphics::INTERNAL_CALL_Internal_DrawMeshNow2(OrvanEngine.Mesh,OrvanEngine.Matrix4x4&,System.Int32)"};
    ic(mesh.Get(), &matrix, materialIndex);
}

void Graphics::Blit(const Ref<Texture>& source, const Ref<RenderTexture>& dest)
{
    static InternalCall<void(const ScriptObject*, const ScriptObject*)> ic{"OrvanEngine.Graphics::Blit(OrvanEngine.Texture,OrvanEngine.RenderTexture)"};
    ic(source.Get(), dest.Get());
}

// Binds Internal_BlitMaterial, not the plain Blit entry point. The pass index goes over unchecked.
void Graphics::Blit(const Ref<Texture>& source, const Ref<RenderTexture>& dest, const Ref<Material>& mat, int32_t pass)
{
    static InternalCall<void(const ScriptObject*, const ScriptObject*, const ScriptObject*, int32_t, bool)> ic{
        "OrvanEngine.Graphics::Internal_BlitMaterial(OrvanEngine.Texture,OrvanEngine.RenderTexture,OrvanEngine.Material,System.Int32,System.Boolean)"};
    // The last argument is fixed to true; callers of this overload have no way to choose it.
    ic(source.Get(), dest.Get(), mat.Get(), pass, true);
}

// The offsets travel as one array object, so no separate count is sent. The native type is the
// untyped ArrayBase, which leaves the Ref<Array<Vector2>> parameter to guarantee the element type
// named in the signature.
void Graphics::BlitMultiTap(const Ref<Texture>& source, const Ref<RenderTexture>& dest, const Ref<Material>& mat, const Ref<Array<Vector2>>& offsets)
{
    static InternalCall<void(const ScriptObject*, const ScriptObject*, const ScriptObject*, const ArrayBase*)> ic{
        "OrvanEngine.Graphics::Internal_BlitMultiTap(OrvanEngine.Texture,OrvanEngine.RenderTexture,OrvanEngine.Material,OrvanEngine.Vector2[])"};
    ic(source.Get(), dest.Get(), mat.Get(), offsets.Get());
}
}
