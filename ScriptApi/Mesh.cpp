/*
 * Forwards script-side mesh calls to engine functions that are bound by their managed signature
 * strings, and makes the checks that come before them. Channel writes from the header's array and
 * list templates meet in one guarded writer, while channel reads are guarded in the header's
 * template and reach the engine through GetAllocArrayFromChannelImpl. Triangle and index calls
 * test access first and the sub-mesh range second, each failure with its own error call.
 * BoneWeight's hash and equality are worked out here, with no call into the engine.
 */
#include "ScriptApi/Mesh.h"

#include <bit>
#include <cmath>

#include "Platform/ScriptRuntime/InternalCall.h"
#include "Platform/ScriptRuntime/ScriptClass.h"
#include "ScriptApi/Debug.h"

namespace OrvanEngine
{
namespace
{
// Takes the bit pattern, not the numeric value: 1.0f gives 0x3F800000. A numeric conversion would
// turn the fractions between 0 and 1 into 0 and drop them from the hash.
int32_t BoneWeightBits(float f) { return std::bit_cast<int32_t>(f); }
// Shifts on the unsigned value: a left shift drops the bits shifted out without overflow.
int32_t BoneWeightShl(int32_t v, int n) { return static_cast<int32_t>(static_cast<uint32_t>(v) << n); }
int32_t BoneWeightSar(int32_t v, int n) { return v >> n; }   // arithmetic for negative values (C++20)
// The isnan pair is needed because NaN == NaN is false; without it a record holding a NaN weight
// would not even equal itself.
bool BoneWeightSame(float a, float b) { return a == b || (std::isnan(a) && std::isnan(b)); }
} // namespace

int32_t BoneWeight::GetHashCode() const
{
    // Each field gets its own shift, so that the same numbers in other slots usually hash
    // differently. Indices 1, 2, 4, 2 with zero weights give 1 ^ 8 ^ 1 ^ 1 = 9; a weight0 of 1.0f
    // adds 0xF0000000, for 0xF0000009. Right shifts drop low bits (a boneIndex2 of 0 to 3 adds
    // nothing), so equal hashes never prove equal records.
    return boneIndex0 ^ BoneWeightShl(boneIndex1, 2) ^ BoneWeightSar(boneIndex2, 2) ^ BoneWeightSar(boneIndex3, 1) ^ BoneWeightShl(BoneWeightBits(weight0), 5) ^
           BoneWeightShl(BoneWeightBits(weight1), 4) ^ BoneWeightSar(BoneWeightBits(weight2), 4) ^ BoneWeightSar(BoneWeightBits(weight3), 3);
}

bool BoneWeight::Equals(const BoneWeight& o) const
{
    return boneIndex0 == o.boneIndex0 && boneIndex1 == o.boneIndex1 && boneIndex2 == o.boneIndex2 && boneIndex3 == o.boneIndex3 &&
           BoneWeightSame(weight0, o.weight0) && BoneWeightSame(weight1, o.weight1) && BoneWeightSame(weight2, o.weight2) &&
           BoneWeightSame(weight3, o.weight3);
}

bool BoneWeight::Equals(const ScriptObject* other) const
{
    // The null test must come first, since the class is read through the pointer. The class has to
    // match exactly before the cast below may treat the payload as a BoneWeight.
    if (!other || other->GetScriptClass() != ScriptClassOf<BoneWeight>())
        return false;
    // Unbox takes a non-const object, hence the const_cast; the result is only read.
    return Equals(*static_cast<const BoneWeight*>(Unbox(const_cast<ScriptObject*>(other))));
}

namespace
{
using Channel = Mesh::InternalShaderChannel;
using Format = Mesh::InternalVertexChannelType;
} // namespace

Mesh::Mesh()
{
    // The class is stamped before the engine call, so Internal_Create is handed an object that
    // already carries its Mesh class.
    SetScriptClassInternal(ScriptClassOf<Mesh>());
    // A function-local static: the binding is built from its signature on the first call and
    // reused afterwards. The other methods here follow the same pattern, so the template's
    // argument list and the string must be changed together.
    static InternalCall<void(ScriptObject*)> ic{"OrvanEngine.Mesh::Internal_Create(OrvanEngine.Mesh)"};
    ic(this);
}

// One name makes both the C++ method and the engine signature: get_canAccess also yields
// "OrvanEngine.Mesh::get_canAccess()". Renaming a method through the macro therefore changes which
// engine function is bound.
#define ORVAN_MESH_GETTER(type, name)                                                     \
    type Mesh::name() const                                                               \
    {                                                                                     \
        static InternalCall<type(const ScriptObject*)> ic{"OrvanEngine.Mesh::" #name "()"}; \
        return ic(this);                                                                  \
    }
ORVAN_MESH_GETTER(bool, get_isReadable)
ORVAN_MESH_GETTER(bool, get_canAccess)
ORVAN_MESH_GETTER(int32_t, get_vertexCount)
ORVAN_MESH_GETTER(int32_t, get_subMeshCount)
ORVAN_MESH_GETTER(int32_t, get_blendShapeCount)
#undef ORVAN_MESH_GETTER

#define ORVAN_MESH_ACTION(name)                                                           \
    void Mesh::name()                                                                     \
    {                                                                                     \
        static InternalCall<void(const ScriptObject*)> ic{"OrvanEngine.Mesh::" #name "()"}; \
        ic(this);                                                                         \
    }
ORVAN_MESH_ACTION(RecalculateBounds)
ORVAN_MESH_ACTION(RecalculateNormals)
ORVAN_MESH_ACTION(Optimize)
#undef ORVAN_MESH_ACTION

void Mesh::set_subMeshCount(int32_t count)
{
    static InternalCall<void(const ScriptObject*, int32_t)> ic{"OrvanEngine.Mesh::set_subMeshCount(System.Int32)"};
    ic(this, count);
}

Bounds Mesh::get_bounds() const
{
    static InternalCall<void(const ScriptObject*, Bounds*)> ic{"OrvanEngine.Mesh::INTERNAL_get_bounds(OrvanEngine.Bounds&)"};
    // The engine function returns nothing and fills the struct through a reference, so a local is
    // prepared for it and returned by value.
    Bounds out{};
    ic(this, &out);
    return out;
}

void Mesh::set_bounds(const Bounds& bounds)
{
    static InternalCall<void(const ScriptObject*, const Bounds*)> ic{"OrvanEngine.Mesh::INTERNAL_set_bounds(OrvanEngine.Bounds&)"};
    ic(this, &bounds);
}

void Mesh::Clear(bool keepVertexLayout)
{
    static InternalCall<void(const ScriptObject*, bool)> ic{"OrvanEngine.Mesh::Clear(System.Boolean)"};
    ic(this, keepVertexLayout);
}

Ref<Array<BoneWeight>> Mesh::get_boneWeights() const
{
    static InternalCall<Ref<Array<BoneWeight>>(const ScriptObject*)> ic{"OrvanEngine.Mesh::get_boneWeights()"};
    return ic(this);
}

void Mesh::set_boneWeights(const Ref<Array<BoneWeight>>& weights)
{
    static InternalCall<void(const ScriptObject*, const Array<BoneWeight>*)> ic{"OrvanEngine.Mesh::set_boneWeights(OrvanEngine.BoneWeight[])"};
    ic(this, weights.Get());
}

Ref<Array<Matrix4x4>> Mesh::get_bindposes() const
{
    static InternalCall<Ref<Array<Matrix4x4>>(const ScriptObject*)> ic{"OrvanEngine.Mesh::get_bindposes()"};
    return ic(this);
}

void Mesh::set_bindposes(const Ref<Array<Matrix4x4>>& poses)
{
    static InternalCall<void(const ScriptObject*, const Array<Matrix4x4>*)> ic{"OrvanEngine.Mesh::set_bindposes(OrvanEngine.Matrix4x4[])"};
    ic(this, poses.Get());
}

// Gives the number of floats per element for the Float format, in step with the header's element
// types: Vector3 for 3, Vector4 and Color for 4, Vector2 for 2. The Color32 paths bypass it and
// pass a dimension of 1 with the Color format.
int32_t Mesh::DefaultDimensionForChannel(InternalShaderChannel channel)
{
    switch (channel)
    {
    case Channel::Vertex:
    case Channel::Normal:
        return 3;
    case Channel::Color:
    case Channel::Tangent:
        return 4;
    case Channel::TexCoord0:
    case Channel::TexCoord1:
    case Channel::TexCoord2:
    case Channel::TexCoord3:
        return 2;
    }
    // Reached for a value outside the enumerators, such as one cast from an integer. No return
    // follows, so this call must not come back.
    RaiseArgumentException("Unknown vertex channel %d.", static_cast<int>(channel));
}

int32_t Mesh::GetUVChannel(int32_t uvIndex)
{
    // The unsigned cast lets one comparison reject both ends: -1 becomes 4294967295 and fails like
    // 4 does.
    if (static_cast<uint32_t>(uvIndex) >= 4u)
        RaiseArgumentException("Texture coordinate set %d is out of range: there are sets 0 to 3.", uvIndex);
    // TexCoord0 is 3, so set 2 gives 5, which is TexCoord2. Without the range check, set 4 would
    // give 7 and address the tangents.
    return uvIndex + 3;
}

// Used by SetTexCoordList, which logs and returns on a bad set index, whereas GetUVChannel raises
// an exception.
void Mesh::LogTexCoordIndexError() { Debug::LogError(String::New("The texture coordinate set index is out of range: there are sets 0 to 3.")); }

// The header's channel reader asks this before fetching, so an absent channel answers an empty
// array without reaching GetAllocArrayFromChannelImpl.
bool Mesh::HasChannel(InternalShaderChannel channel) const
{
    static InternalCall<bool(const ScriptObject*, int32_t)> ic{"OrvanEngine.Mesh::HasChannel(OrvanEngine.Mesh/InternalShaderChannel)"};
    return ic(this, static_cast<int32_t>(channel));
}

void Mesh::PrintErrorCantAccessMesh(InternalShaderChannel channel) const
{
    static InternalCall<void(const ScriptObject*, int32_t)> ic{"OrvanEngine.Mesh::PrintErrorCantAccessMesh(OrvanEngine.Mesh/InternalShaderChannel)"};
    ic(this, static_cast<int32_t>(channel));
}

void Mesh::PrintErrorCantAccessMeshForIndices() const
{
    static InternalCall<void(const ScriptObject*)> ic{"OrvanEngine.Mesh::PrintErrorCantAccessMeshForIndices()"};
    ic(this);
}

// Serves both reading and writing of triangles; GetIndices reports through its own call below.
void Mesh::PrintErrorBadSubmeshIndexTriangles() const
{
    static InternalCall<void(const ScriptObject*)> ic{"OrvanEngine.Mesh::PrintErrorBadSubmeshIndexTriangles()"};
    ic(this);
}

void Mesh::PrintErrorBadSubmeshIndexIndices() const
{
    static InternalCall<void(const ScriptObject*)> ic{"OrvanEngine.Mesh::PrintErrorBadSubmeshIndexIndices()"};
    ic(this);
}

// The array behind a list can be longer than the list, say 4 slots for 3 items. Callers must pass
// the list's count along with it and not the array's length.
Ref<ArrayBase> Mesh::ExtractArrayFromList(const ScriptObject* list)
{
    static InternalCall<Ref<ArrayBase>(const ScriptObject*)> ic{"OrvanEngine.Mesh::ExtractArrayFromList(System.Object)"};
    return ic(list);
}

// Both the array and the list templates end here. The count travels apart from the array because
// list storage may hold unused slots. Vertices arrive as channel 0, format 0, dimension 3; Color32
// data as channel 2, format 2, dimension 1.
void Mesh::SetArrayForChannelChecked(InternalShaderChannel channel, InternalVertexChannelType format, int32_t dimension, const ArrayBase* values,
                                     int32_t count)
{
    if (!get_canAccess())
    {
        PrintErrorCantAccessMesh(channel);
        return;
    }
    static InternalCall<void(const ScriptObject*, int32_t, int32_t, int32_t, const ArrayBase*, int32_t)> ic{
        "OrvanEngine.Mesh::SetArrayForChannelImpl(OrvanEngine.Mesh/InternalShaderChannel,OrvanEngine.Mesh/InternalVertexChannelType,System.Int32,System.Array,System.Int32)"};
    ic(this, static_cast<int32_t>(channel), static_cast<int32_t>(format), dimension, values, count);
}

// Makes no access check itself; the calling template has done so, and it also casts the untyped
// result to the element type.
Ref<ArrayBase> Mesh::GetAllocArrayFromChannelImpl(InternalShaderChannel channel, InternalVertexChannelType format, int32_t dimension) const
{
    static InternalCall<Ref<ArrayBase>(const ScriptObject*, int32_t, int32_t, int32_t)> ic{
        "OrvanEngine.Mesh::GetAllocArrayFromChannelImpl(OrvanEngine.Mesh/InternalShaderChannel,OrvanEngine.Mesh/InternalVertexChannelType,System.Int32)"};
    return ic(this, static_cast<int32_t>(channel), static_cast<int32_t>(format), dimension);
}

// With two sub-meshes, -1, 0 and 1 pass and 2 fails. The value -1 stands for the whole mesh.
bool Mesh::CheckSubmeshIndex(int32_t submesh) const { return submesh >= -1 && submesh < get_subMeshCount(); }

Ref<Array<int32_t>> Mesh::GetTriangles(int32_t submesh) const
{
    // Access is tested before the index, so an inaccessible mesh logs one error even when the
    // index is bad too.
    if (!get_canAccess())
    {
        PrintErrorCantAccessMeshForIndices();
        return New<Array<int32_t>>(0);
    }
    if (!CheckSubmeshIndex(submesh))
    {
        PrintErrorBadSubmeshIndexTriangles();
        return New<Array<int32_t>>(0);
    }
    static InternalCall<Ref<Array<int32_t>>(const ScriptObject*, int32_t)> ic{"OrvanEngine.Mesh::GetTrianglesImpl(System.Int32)"};
    return ic(this, submesh);
}

Ref<Array<int32_t>> Mesh::GetIndices(int32_t submesh) const
{
    if (!get_canAccess())
    {
        PrintErrorCantAccessMeshForIndices();
        return New<Array<int32_t>>(0);
    }
    // CheckSubmeshIndex is not used because -1 has no meaning here: with two sub-meshes only 0 and
    // 1 pass.
    if (submesh < 0 || submesh >= get_subMeshCount())
    {
        PrintErrorBadSubmeshIndexIndices();
        return New<Array<int32_t>>(0);
    }
    static InternalCall<Ref<Array<int32_t>>(const ScriptObject*, int32_t)> ic{"OrvanEngine.Mesh::GetIndicesImpl(System.Int32)"};
    return ic(this, submesh);
}

void Mesh::SetTriangles(const Ref<Array<int32_t>>& triangles, int32_t submesh, bool calculateBounds)
{
    // The null test guards the Length call; a null reference is sent on with a count of 0.
    SetTrianglesImpl(submesh, triangles.Get(), triangles.IsNullReference() ? 0 : triangles->Length(), calculateBounds);
}

void Mesh::SetTriangles(const Ref<List<int32_t>>& triangles, int32_t submesh, bool calculateBounds)
{
    // Kept in a local so that the array stays referenced until the engine call has returned.
    const Ref<ArrayBase> storage = ExtractArrayFromList(triangles.Get());
    SetTrianglesImpl(submesh, static_cast<const Array<int32_t>*>(storage.Get()), SafeLength(triangles), calculateBounds);
}

void Mesh::SetTrianglesImpl(int32_t submesh, const Array<int32_t>* triangles, int32_t count, bool calculateBounds)
{
    if (!get_canAccess())
    {
        PrintErrorCantAccessMeshForIndices();
        return;
    }
    // Lets -1 through, which is how set_triangles replaces the triangles of the whole mesh.
    if (!CheckSubmeshIndex(submesh))
    {
        PrintErrorBadSubmeshIndexTriangles();
        return;
    }
    static InternalCall<bool(const ScriptObject*, int32_t, const Array<int32_t>*, int32_t, bool)> ic{
        "OrvanEngine.Mesh::SetTrianglesImpl(System.Int32,System.Array,System.Int32,System.Boolean)"};
    ic(this, submesh, triangles, count, calculateBounds);
}
} // namespace OrvanEngine
