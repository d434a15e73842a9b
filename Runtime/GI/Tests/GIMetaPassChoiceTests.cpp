// Which pass and which renderers the meta pass draws: the later of two Meta passes
// of the active sub-shader, and mesh renderers only (skinned ones are skipped).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Runtime/Camera/MeshRenderer.h"
#include "Runtime/Camera/SkinnedMeshRenderer.h"
#include "Runtime/GI/GIMetaPass.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/Tests/ShaderTestDevice.h"

namespace
{
// Deleter for the test objects: ownership ends in DestroyObject rather than a plain delete, also
// when a failed ASSERT leaves the test early.
struct DestroyMetaChoiceObject
{
    void operator()(Object* o) const { DestroyObject(o); }
};
template <class T>
using MetaChoicePtr = std::unique_ptr<T, DestroyMetaChoiceObject>;

// One sub-shader, one pass per light-mode name, in order.
MetaChoicePtr<Shader> ShaderWithPasses(const std::string& name, std::initializer_list<const char*> modes)
{
    std::string text = "Shader \"" + name + "\" { SubShader { ";
    // Passes are appended in list order, so a mode's position in the list is the pass index the
    // tests expect back.
    for (const char* mode : modes)
        text += std::string("Pass { Tags { \"LightMode\"=\"") + mode +
                "\" } Program \"vp\" { SubProgram { } } Program \"fp\" { SubProgram { } } } ";
    text += "} }";
    MetaChoicePtr<Shader> s(CreateObjectFromCode<Shader>());
    s->SetScript(core::string(text.c_str()));
    return s;
}
} // namespace

TEST(GIMetaPassChoice, TheLaterOfTwoMetaPassesIsUsed)
{
    // Locals are destroyed in reverse order, so the device outlives the shaders and materials
    // declared below it, and each material goes before its shader.
    ShaderTestDevice device;
    MetaChoicePtr<Shader> two = ShaderWithPasses("Test/TwoMeta", {"ForwardBase", "Meta", "ShadowCaster", "Meta", "Always"});
    MetaChoicePtr<Shader> one = ShaderWithPasses("Test/OneMeta", {"Meta", "ForwardBase"});
    MetaChoicePtr<Shader> none = ShaderWithPasses("Test/NoMeta", {"ForwardBase", "ShadowCaster"});
    // Checked first so that a -1 further down means no Meta pass was found, not that the shader
    // failed to load.
    ASSERT_TRUE(two->IsSupported());
    ASSERT_TRUE(one->IsSupported());
    ASSERT_TRUE(none->IsSupported());
    MetaChoicePtr<Material> twoMaterial(Material::CreateMaterial(two.get(), 0));
    MetaChoicePtr<Material> oneMaterial(Material::CreateMaterial(one.get(), 0));
    MetaChoicePtr<Material> noneMaterial(Material::CreateMaterial(none.get(), 0));
    // Meta stands at indices 1 and 3 of the five passes; a search that stopped at the first match
    // would give 1.
    EXPECT_EQ(FindMetaPass(twoMaterial.get()), 3);
    EXPECT_EQ(FindMetaPass(oneMaterial.get()), 0);
    EXPECT_EQ(FindMetaPass(noneMaterial.get()), -1);
    EXPECT_EQ(FindMetaPass(nullptr), -1);
}

TEST(GIMetaPassChoice, SkinnedRenderersAreSkipped)
{
    MetaChoicePtr<MeshRenderer> mesh(CreateObjectFromCode<MeshRenderer>());
    MetaChoicePtr<SkinnedMeshRenderer> skinned(CreateObjectFromCode<SkinnedMeshRenderer>());
    ASSERT_TRUE(mesh && skinned);
    EXPECT_EQ(FindMeshRendererByID(mesh->GetInstanceID()), mesh.get());
    // The object exists and its ID is valid, so the null result comes from its type alone.
    EXPECT_EQ(FindMeshRendererByID(skinned->GetInstanceID()), nullptr);
    EXPECT_EQ(FindMeshRendererByID(0), nullptr);
}

TEST(GIMetaPassChoice, TheEmissionPassDrawsOnlyMaterialsEmittingTheAskedKind)
{
    // Material bit 0 real-time emission, bit 1 baked, bit 2 none at all.
    struct Case
    {
        // Flags 5 are bits 0 and 2: bit 2 overrules the matching real-time bit. Flags 6 do the
        // same for baked. With both kinds asked for, flags 2 match on baked alone, so one shared
        // kind is enough.
        uint32_t metaFlags, materialFlags;
        bool drawn;
    } cases[] = {
        {kMetaRealtimeEmission, 5, false}, {kMetaRealtimeEmission | kMetaBakedEmission, 2, true}, {kMetaRealtimeEmission, 1, true},
        {kMetaBakedEmission, 1, false},    {kMetaRealtimeEmission, 0, false},                     {kMetaBakedEmission, 6, false},
    };
    MetaChoicePtr<Material> m(CreateObjectFromCode<Material>());
    for (const Case& k : cases)
    {
        // One material serves every case, so each call has to replace the earlier flags: bit 2
        // left over from 5 would turn the second case false.
        m->SetLightmapFlags(k.materialFlags);
        EXPECT_EQ(EmitsForMetaFlags(m.get(), k.metaFlags), k.drawn) << "meta " << k.metaFlags << ", material " << k.materialFlags;
    }
    // Both kinds are asked for, so only the null material can make this false.
    EXPECT_FALSE(EmitsForMetaFlags(nullptr, kMetaRealtimeEmission | kMetaBakedEmission));
}
