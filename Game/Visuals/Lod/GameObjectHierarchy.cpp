// Bounds, corner points, mesh statistics and name searches of GameObjectMeshUtil.
#include "Game/Base/Errors.h"
#include "Game/Visuals/Lod/GameObjectMeshUtil.h"
#include "ScriptApi/EngineString.h"
#include "ScriptApi/Renderer.h"

namespace Game
{
using OrvanEngine::GameObject;
using OrvanEngine::Ref;
using OrvanEngine::Transform;
using OrvanEngine::Vector3;

namespace
{
bool HierarchyAbsent(const auto& object) { return object.IsNullReference() || object == nullptr; }

// Hands back the very reference it was given, so a call can be chained on the result; an absent
// object ends in ThrowNullReference instead.
template <class T>
const T& HierarchyRequired(const T& object)
{
    if (HierarchyAbsent(object))
        ThrowNullReference();
    return object;
}

std::string HierarchyName(const Ref<GameObject>& object) { return OrvanEngine::ToUTF8(object->get_name()); }

// An object at the top gives an empty reference, which is what ends the upward loops below.
Ref<GameObject> HierarchyParent(const Ref<GameObject>& object)
{
    const Ref<Transform> parent = object->get_transform()->get_parent();
    return HierarchyAbsent(parent) ? Ref<GameObject>() : parent->get_gameObject();
}

// Searches depth first, the root before its children and the children in order. The first match
// wins, so one deep under the first child comes before the second child itself.
Ref<Transform> HierarchySearch(const Ref<Transform>& root, const auto& matches)
{
    if (matches(OrvanEngine::ToUTF8(root->get_gameObject()->get_name())))
        return root;
    for (int32_t i = 0, n = root->get_childCount(); i < n; ++i)
        if (Ref<Transform> found = HierarchySearch(root->GetChild(i), matches); !HierarchyAbsent(found))
            return found;
    return nullptr;
}

// A filter without a mesh raises the null error, so the statistics below fail on it rather than
// skip it.
Ref<OrvanEngine::Mesh> HierarchyFilterMesh(const Ref<OrvanEngine::MeshFilter>& filter)
{
    return HierarchyRequired(filter->get_sharedMesh());
}
} // namespace

std::array<Vector3, 8> GameObjectMeshUtil::GetBoundsCorners(const OrvanEngine::Bounds& bounds)
{
    const Vector3 min = bounds.get_min(), size = bounds.get_size();
    std::array<Vector3, 8> corners;
    // The bits of k pick the sides: bit 0 is x, bit 1 is y, bit 2 is z. Corner 0 is the minimum,
    // corner 7 the maximum, and corner 5 has the maximum x and z with the minimum y.
    for (int k = 0; k < 8; ++k)
        corners[size_t(k)] = Vector3(min.x + ((k & 1) ? size.x : 0.0f), min.y + ((k & 2) ? size.y : 0.0f), min.z + ((k & 4) ? size.z : 0.0f));
    return corners;
}

std::array<Vector3, 9> GameObjectMeshUtil::GetBoundsCenterAndCorners(const OrvanEngine::Bounds& bounds)
{
    const std::array<Vector3, 8> corners = GetBoundsCorners(bounds);
    std::array<Vector3, 9> points;
    points[0] = bounds.center;
    // Corners 1 to 7 keep their index behind the centre, and corner 0, whose place the centre
    // takes, moves to the end.
    for (size_t k = 1; k < 8; ++k)
        points[k] = corners[k];
    points[8] = corners[0];
    return points;
}

std::array<Vector3, 8> GameObjectMeshUtil::GetRendererBoundsCorners(const Ref<GameObject>& object)
{
    return GetBoundsCorners(GetRendererBounds(object));
}

std::array<Vector3, 9> GameObjectMeshUtil::GetRendererBoundsCenterAndCorners(const Ref<GameObject>& object)
{
    return GetBoundsCenterAndCorners(GetRendererBounds(object));
}

float GameObjectMeshUtil::GetTriangleLoad(const Ref<GameObject>& object)
{
    float load = 0.0f;
    for (const Ref<OrvanEngine::MeshFilter>& filter : HierarchyRequired(object)->GetComponentsInChildren<OrvanEngine::MeshFilter>(true))
    {
        const Ref<OrvanEngine::Mesh> mesh = HierarchyFilterMesh(filter);
        float weight = 1.0f;
        // A sub-mesh adds its triangles in units of 65536, each further one of the same mesh
        // weighing 1.1 times the one before. Two sub-meshes of 65536 triangles give 1 + 1.1 = 2.1.
        // The weight starts again at 1 for the next mesh.
        for (int32_t j = 0, n = mesh->get_subMeshCount(); j < n; ++j)
        {
            load += weight * float(mesh->GetIndices(j)->Length() / 3) / 65536.0f;
            weight *= 1.1f;
        }
    }
    return load;
}

std::string GameObjectMeshUtil::DescribeMeshes(const Ref<GameObject>& object)
{
    // Totals are per filter, so a mesh shared by two filters counts twice.
    int64_t filters = 0, submeshes = 0, vertices = 0, triangles = 0;
    for (const Ref<OrvanEngine::MeshFilter>& filter : HierarchyRequired(object)->GetComponentsInChildren<OrvanEngine::MeshFilter>(true))
    {
        const Ref<OrvanEngine::Mesh> mesh = HierarchyFilterMesh(filter);
        ++filters;
        submeshes += mesh->get_subMeshCount();
        vertices += mesh->get_vertexCount();
        triangles += mesh->get_triangles()->Length() / 3;
    }
    return std::to_string(filters) + " mesh filters, " + std::to_string(submeshes) + " sub-meshes, " + std::to_string(vertices) + " vertices, " +
           std::to_string(triangles) + " triangles, size " + GetRendererBounds(object).get_size().ToString() + ".";
}

Ref<GameObject> GameObjectMeshUtil::GetRootObject(const Ref<GameObject>& object)
{
    Ref<GameObject> x = HierarchyRequired(object);
    for (Ref<GameObject> parent = HierarchyParent(x); !HierarchyAbsent(parent); parent = HierarchyParent(x))
        x = parent;
    return x;
}

// The search begins at the object itself, so its own name can match; with no match up to the top
// the result is null.
Ref<GameObject> GameObjectMeshUtil::FindAncestorByName(const Ref<GameObject>& object, std::string_view name)
{
    for (Ref<GameObject> x = HierarchyRequired(object); !HierarchyAbsent(x); x = HierarchyParent(x))
        if (HierarchyName(x) == name)
            return x;
    return nullptr;
}

// Walks up from a and returns the first object that lies strictly above b. So a itself is a
// possible answer, while b is not: meeting b on the way up gives null, as does a equal to b. Two
// siblings give their parent. An absent b gives null, but an absent a raises the null error.
Ref<GameObject> GameObjectMeshUtil::FindCommonAncestor(const Ref<GameObject>& a, const Ref<GameObject>& b)
{
    if (HierarchyAbsent(b))
        return nullptr;
    for (Ref<GameObject> x = HierarchyRequired(a); !HierarchyAbsent(x); x = HierarchyParent(x))
    {
        if (x == b)
            return nullptr;
        for (Ref<GameObject> up = HierarchyParent(b); !HierarchyAbsent(up); up = HierarchyParent(up))
            if (up == x)
                return x;
    }
    return nullptr;
}

Ref<GameObject> GameObjectMeshUtil::FindDescendantByName(const Ref<GameObject>& object, std::string_view name)
{
    const Ref<Transform> found = FindInHierarchy(HierarchyRequired(object)->get_transform(), name);
    return HierarchyAbsent(found) ? Ref<GameObject>() : found->get_gameObject();
}

// Adds to the counter without resetting it, so callers start it at zero. The object itself is
// counted along with its whole subtree.
void GameObjectMeshUtil::CountNamed(const Ref<GameObject>& object, std::string_view name, int32_t& counter)
{
    const Ref<Transform> t = HierarchyRequired(object)->get_transform();
    if (HierarchyName(object) == name)
        ++counter;
    for (int32_t i = 0, n = t->get_childCount(); i < n; ++i)
        CountNamed(t->GetChild(i)->get_gameObject(), name, counter);
}

bool GameObjectMeshUtil::IsNameUnique(const Ref<GameObject>& object, std::string_view name)
{
    int32_t count = 0;
    CountNamed(object, name, count);
    // A name that does not occur at all counts as unique too.
    return count < 2;
}

// One hit under the root is taken to be the object itself, so a rename needs at least two. Pass
// the returned counter into the next call to keep the suffixes apart: a counter of 4 gives suffix
// 5 and returns 5, while an object that keeps its name returns 4.
int32_t GameObjectMeshUtil::MakeNameUnique(const Ref<GameObject>& object, const Ref<GameObject>& root, int32_t counter)
{
    const std::string name = HierarchyName(HierarchyRequired(object));
    int32_t count = 0;
    CountNamed(root, name, count);
    if (count < 2)
        return counter;
    object->set_name(name + kUniqueSeparator + std::to_string(counter + 1));
    return counter + 1;
}

void GameObjectMeshUtil::DestroyChildren(const Ref<GameObject>& object, bool onlyInactive)
{
    const Ref<Transform> t = HierarchyRequired(object)->get_transform();
    // The children are gathered first because detaching one changes the child count and the
    // indices. The inactive test reads each child's own flag.
    std::vector<Ref<Transform>> children;
    for (int32_t i = 0, n = t->get_childCount(); i < n; ++i)
        if (Ref<Transform> child = t->GetChild(i); !onlyInactive || !child->get_gameObject()->get_activeSelf())
            children.push_back(child);
    // Each child is detached before Destroy, so a later walk of this hierarchy no longer meets it,
    // whenever the destruction takes effect.
    for (auto it = children.rbegin(); it != children.rend(); ++it)
    {
        (*it)->SetParent(nullptr);
        OrvanEngine::Object::Destroy(Ref<OrvanEngine::Object>((*it)->get_gameObject().Get()));
    }
}

// The match is case-sensitive and may lie anywhere in the name; an empty text matches the root at
// once.
Ref<Transform> GameObjectMeshUtil::FindInHierarchyContaining(const Ref<Transform>& root, std::string_view text)
{
    return HierarchySearch(HierarchyRequired(root), [&](const std::string& name) { return name.find(text) != std::string::npos; });
}
} // namespace Game
