// The tree kinds at run time: each prototype's prefab checked and described for drawing (a mesh
// tree's bounds, billboard size and material copies, or an LOD-group tree's group and bounds),
// with a warning naming the prefab where a tree cannot be instanced.
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "Runtime/Camera/MeshRenderer.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Graphics/LOD/LODGroup.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderLabRuntime.h"
#include "Runtime/Terrain/SplatMaterials.h"
#include "Runtime/Terrain/TerrainData.h"

namespace
{
// Passes the format to snprintf with the prefab's name as its one argument, so each message needs
// exactly one %s. Text longer than 511 characters is cut off, not overrun. The prefab's instance
// ID goes along with the warning to tie it to that object.
void TreeWarning(const char* format, GameObject& prefab)
{
    char text[512];
    std::snprintf(text, sizeof(text), format, prefab.GetName());
    WarningStringObject(text, prefab.GetInstanceID());
}
} // namespace

// Destroys the copies made by SetMaterial, never the prefab's own materials. The lists keep their
// length and hold empty references afterwards, so a second call finds nothing left to destroy.
void TreePrototypeRecord::DestroyMaterialCopies()
{
    for (std::vector<PPtr<Material>>* list : {&billboardMaterials, &meshMaterials})
        for (PPtr<Material>& m : *list)
        {
            if (Material* material = m)
                DestroyObject(material);
            m = PPtr<Material>();
        }
}

// An empty list and a list with a missing entry both fail, each with its own warning. Set calls
// this before it marks a record drawable, so the later dereference of each material rests on this
// check.
bool TreePrototypeRecord::CheckMaterials(const std::vector<PPtr<Material>>& materials, GameObject& prefab)
{
    if (materials.empty())
    {
        TreeWarning("The tree %s couldn't be instanced because it has no material.", prefab);
        return false;
    }
    for (const PPtr<Material>& m : materials)
        if (!static_cast<Material*>(m))
        {
            TreeWarning("The tree %s couldn't be instanced because one of the materials is missing.", prefab);
            return false;
        }
    return true;
}

// Returns false only when no billboard shader can be found, which Set turns into a warning while
// the record stays a mesh tree. An index out of range returns true, since there is nothing to
// replace and nothing to warn about.
bool TreePrototypeRecord::SetMaterial(int i, Material& material)
{
    if (i < 0 || i >= static_cast<int>(meshMaterials.size()))
        return true;
    static const int32_t kColor = FastPropertyName::GetOrCreate("_Color");
    static const int32_t kCutoff = FastPropertyName::GetOrCreate("_Cutoff");
    static const int32_t kHalfOverCutoff = FastPropertyName::GetOrCreate("_HalfOverCutoff");
    static const int32_t kBendTree = FastPropertyName::GetOrCreate("_TerrainEngineBendTree");
    const size_t k = static_cast<size_t>(i);
    colors[k] = material.HasProperty(kColor) ? material.GetColor(kColor) : ColorRGBAf(1, 1, 1, 1);
    const float cutoff = material.HasProperty(kCutoff) ? material.GetFloat(kCutoff) : 0.0f;
    // Half divided by the cutoff: a cutoff of 0.25 gives 2 and one of 0.5 gives 1. A missing or
    // zero cutoff gives 1, which also avoids dividing by zero.
    halfOverCutoff[k] = material.HasProperty(kCutoff) && cutoff != 0.0f ? 0.5f / cutoff : 1.0f;
    // Both slots get their own copy, so the shader and value changes below touch the billboard
    // copy alone and leave the mesh copy and the source material as they were. Any earlier copy in
    // the slot is destroyed first, or it would be left without an owner.
    for (std::vector<PPtr<Material>>* list : {&meshMaterials, &billboardMaterials})
    {
        if (Material* old = (*list)[k])
            DestroyObject(old);
        (*list)[k] = PPtr<Material>(Material::CreateMaterialCopy(material, 61));
    }
    Material* billboard = billboardMaterials[k];
    Shader* shader = billboard->GetShader();
    Shader* billboardShader = shader ? shader->GetDependency("BillboardShader") : nullptr;
    // A built-in dependency not listed with the shader: found by its name as the terrain's shaders are.
    const std::string* dependency = shader && shader->GetRuntimeShader() ? shader->GetRuntimeShader()->FindDependency("BillboardShader") : nullptr;
    // The dependency resolved on the shader itself wins; the lookup by name is only a fallback.
    if (!billboardShader && dependency)
        billboardShader = SplatMaterials::FindTerrainShader(*dependency);
    if (!billboardShader)
        return false;
    billboard->SetShader(billboardShader);
    billboard->SetColor(kColor, colors[k]);
    billboard->SetFloat(kHalfOverCutoff, halfOverCutoff[k]);
    billboard->SetMatrix(kBendTree, Matrix4x4f::identity);
    return true;
}

void TreePrototypeRecord::Set(GameObject& prefab, bool unitScale, float bend)
{
    // The kind starts as none and is set only after the checks pass, so every early return below
    // leaves a record that the renderer skips.
    kind = kTreeKindNone;
    this->prefab = prefab.GetInstanceID();
    MeshFilter* filter = prefab.QueryComponent<MeshFilter>();
    Renderer* renderer = prefab.QueryComponent<Renderer>();
    LODGroup* group = prefab.QueryComponent<LODGroup>();
    // An LOD group takes precedence: with one present, a mesh filter and renderer on the same
    // prefab are not considered.
    if (group)
    {
        const std::vector<LODEntry>& lods = group->GetLODs();
        InstanceID billboard = 0;
        // The box starts inside out, with its low corner at plus infinity and its high corner at
        // minus infinity. The first mesh therefore replaces both corners, and if no mesh is found
        // they stay infinite, which the check after the loop detects.
        Vector3f lo(std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity());
        Vector3f hi = -lo;
        for (size_t l = 0; l < lods.size(); ++l)
            for (const PPtr<Object>& ref : lods[l].renderers)
            {
                Object* object = ref;
                if (MeshRenderer* mr = dynamic_cast<MeshRenderer*>(object))
                {
                    if (!CheckMaterials(mr->GetMaterials(), prefab))
                        return;
                    // The group's bounds: the union of its meshes' bounds.
                    MeshFilter* f = mr->GetGameObjectPtr() ? mr->GetGameObjectPtr()->QueryComponent<MeshFilter>() : nullptr;
                    if (Mesh* mesh = f ? static_cast<Mesh*>(f->GetSharedMesh()) : nullptr)
                    {
                        const AABB& b = mesh->GetLocalAABB();
                        lo = Vector3f(std::min(lo.x, b.m_Center.x - b.m_Extent.x), std::min(lo.y, b.m_Center.y - b.m_Extent.y),
                                      std::min(lo.z, b.m_Center.z - b.m_Extent.z));
                        hi = Vector3f(std::max(hi.x, b.m_Center.x + b.m_Extent.x), std::max(hi.y, b.m_Center.y + b.m_Extent.y),
                                      std::max(hi.z, b.m_Center.z + b.m_Extent.z));
                    }
                    continue;
                }
                // This build has no billboard renderer: any other renderer, or none, ends the check.
                billboard = 0;
                TreeWarning("The tree %s couldn't be instanced because one of its LODs contains renderer of type other than MeshRenderer and "
                            "BillboardRenderer.",
                            prefab);
                return;
            }
        // Testing x is enough to tell whether a mesh contributed, because all three axes are
        // updated together.
        if (!std::isfinite(lo.x) || !std::isfinite(hi.x))
        {
            TreeWarning("The tree %s couldn't be instanced because bounds could not be determined.", prefab);
            return;
        }
        // Corners become centre and half size: y from 0 to 9 gives a centre of 4.5 and an extent
        // of 4.5.
        bounds = AABB((lo + hi) * 0.5f, (hi - lo) * 0.5f);
        kind = kTreeKindLODGroup;
        lodGroup = group->GetInstanceID();
        billboardRenderer = billboard;
    }
    else
    {
        Mesh* mesh = filter ? static_cast<Mesh*>(filter->GetSharedMesh()) : nullptr;
        if (!filter || !renderer || !mesh)
        {
            TreeWarning("The tree %s couldn't be instanced because the prefab contains no valid mesh renderer.", prefab);
            return;
        }
        std::vector<PPtr<Material>> materials;
        for (int i = 0; i < renderer->GetMaterialCount(); ++i)
            materials.push_back(PPtr<Material>::FromInstanceID(renderer->GetMaterialID(i)));
        if (!CheckMaterials(materials, prefab))
            return;
        kind = kTreeKindMesh;
        this->mesh = mesh->GetInstanceID();
        // The old copies must go before the lists are reassigned, since assigning only drops the
        // references and would leave the material objects alive.
        DestroyMaterialCopies();
        // All four lists get the same length before SetMaterial runs, because it checks its index
        // against meshMaterials alone and then uses it in the other three.
        meshMaterials.assign(materials.size(), PPtr<Material>());
        billboardMaterials.assign(materials.size(), PPtr<Material>());
        colors.assign(materials.size(), ColorRGBAf(1, 1, 1, 1));
        halfOverCutoff.assign(materials.size(), 1.0f);
        for (size_t i = 0; i < materials.size(); ++i)
            if (!SetMaterial(static_cast<int>(i), *static_cast<Material*>(materials[i])))
                TreeWarning("The tree %s must use the Nature/Soft Occlusion shader. Otherwise billboarding/lighting will not work correctly.", prefab);
        bounds = mesh->GetLocalAABB();
        const Vector3f c = bounds.m_Center, e = bounds.m_Extent;
        treeTop = c.y + e.y;
        treeHeight = 2.0f * e.y;
        // The width comes from the farthest horizontal reach from the pivot, not from the box's
        // centre, so an off-centre tree gets a wider billboard. With x centre 0.5 and extent 2,
        // and z centre 0 and extent 2, the reach is 2.5 and the width 4.75.
        billboardWidth = 1.9f * std::max(std::max(std::fabs(c.x - e.x), std::fabs(c.x + e.x)), std::max(std::fabs(c.z - e.z), std::fabs(c.z + e.z)));
        // A flat mesh has no height to divide by, so its aspect falls back to 1.
        billboardAspect = treeHeight != 0.0f ? billboardWidth / treeHeight : 1.0f;
        bendFactor = bend;
    }
    const Transform* transform = prefab.GetTransform();
    // The scale is kept for GetInstanceMatrix and also folded into the bounds here. The billboard
    // sizes above were taken from the mesh's bounds before this step.
    scale = unitScale || !transform ? Vector3f(1, 1, 1) : transform->GetLossyScale();
    bounds.m_Center = Vector3f(bounds.m_Center.x * scale.x, bounds.m_Center.y * scale.y, bounds.m_Center.z * scale.z);
    bounds.m_Extent = Vector3f(bounds.m_Extent.x * scale.x, bounds.m_Extent.y * scale.y, bounds.m_Extent.z * scale.z);
}

// The width scale stretches x and z and the height scale stretches y, each on top of the
// prototype's scale. Only LOD-group trees are turned, and bit 0 of options turns that off.
Matrix4x4f TreePrototypeRecord::GetInstanceMatrix(const Vector3f& position, const TreeInstance& tree, int options) const
{
    const Vector3f s(scale.x * tree.widthScale, scale.y * tree.heightScale, scale.z * tree.widthScale);
    const bool rotate = kind == kTreeKindLODGroup && !(options & 1);
    // A turn about the y axis, in radians, built from the half angle: a rotation of pi/2 gives
    // about (0, 0.707, 0, 0.707).
    const Quaternionf q = rotate ? Quaternionf(0.0f, std::sin(tree.rotation / 2), 0.0f, std::cos(tree.rotation / 2)) : Quaternionf(0, 0, 0, 1);
    Matrix4x4f m;
    m.SetTRS(position, q, s);
    return m;
}

void TreeDatabase::Cleanup()
{
    for (TreePrototypeRecord& r : m_Records)
        r.DestroyMaterialCopies();
}

// Rebuilds every record from scratch. Cleanup has to come first, because replacing the records
// would lose the only references to their material copies.
void TreeDatabase::RefreshPrototypes()
{
    Cleanup();
    m_Records.assign(m_Prototypes.size(), TreePrototypeRecord());
    for (size_t i = 0; i < m_Prototypes.size(); ++i)
    {
        // A missing prefab still keeps its place as a default record, so the tree instances'
        // prototype indices go on matching.
        GameObject* prefab = m_Prototypes[i].prefab;
        if (prefab)
            m_Records[i].Set(*prefab, m_UnitScale, m_Prototypes[i].bendFactor);
        else
            ErrorStringObject("A tree couldn't be loaded because the prefab is missing.", m_Owner ? m_Owner->GetInstanceID() : 0);
    }
    // Users are told last, when the new records are already in place for them to read.
    if (m_Owner)
        m_Owner->NotifyUsers(kTerrainFlushNow);
}
