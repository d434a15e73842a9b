// A character's model: swapping to its tintable copies saves the renderer's own materials
// once and gives them back, a tint reaches only swapped copies, hiding turns every body
// renderer off but leaves the ground shadow alone, and the material table names materials
// by id and resolves its slots without reading past a renderer's materials.
#include <gtest/gtest.h>

#include <string>

#include "Game/Hud/CharacterViews/CharacterModel.h"
#include "Game/Presentation/SceneViews/BlobShadow.h"
#include "Game/Tests/GameTestWorld.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Renderer.h"
#include "ScriptApi/Tests/RenderingFacingBindings.h"
#include "ScriptApi/Tests/ScriptLogCapture.h"
#include "ScriptApi/Transform.h"

namespace Game::test
{
namespace
{
using OrvanEngine::Ref;
using MaterialArray = OrvanEngine::Array<Ref<OrvanEngine::Material>>;

// Fixture for the model tests. SetUp hangs three renderers under one root: a body with two
// materials, a cape sharing the body's cloth, and a shadow that wears skin too but carries a
// BlobShadow. Each test then calls Model() for a component with its copies already built, and
// Names() turns a renderer's materials into one string to compare.
struct ModelWorld : GameWorld
{
    Ref<OrvanEngine::Shader> shader, tintShader;
    Ref<OrvanEngine::Material> skin, cloth;
    Ref<OrvanEngine::GameObject> root;
    Ref<OrvanEngine::Renderer> body, cape, shadow;

    void SetUp() override
    {
        GameWorld::SetUp();
        OrvanEngine::scripttest::EnsureRenderingFacingBindings();
        shader = OrvanEngine::scripttest::MakeTestShader("Test/Model", 1);
        // The copies move to the tint shader and keep the source's values.
        tintShader = OrvanEngine::scripttest::MakeTestShader(Hud::CharacterModel::kSwapShader, 1);
        skin = Named("Skin", OrvanEngine::Color(0.8f, 0.6f, 0.5f, 1));
        cloth = Named("Cloth", OrvanEngine::Color(0.2f, 0.3f, 0.9f, 1));
        // The root and both materials have to exist before the Part calls, which parent to the one
        // and assign the others.
        root = OrvanEngine::New<OrvanEngine::GameObject>("Hero");
        body = Part("Body", {skin, cloth});
        cape = Part("Cape", {cloth});
        shadow = Part("Shadow", {skin});
        // Only this component sets the shadow apart from the body parts; it has to be on before
        // Model() collects the renderers.
        shadow->get_gameObject()->AddComponent<BlobShadow>();
    }
    void TearDown() override
    {
        OrvanEngine::Object::DestroyImmediate(root);
        OrvanEngine::Object::DestroyImmediate(shader);
        OrvanEngine::Object::DestroyImmediate(tintShader);
        GameWorld::TearDown();
    }
    Ref<OrvanEngine::Material> Named(const char* name, OrvanEngine::Color colour)
    {
        const Ref<OrvanEngine::Material> m = OrvanEngine::New<OrvanEngine::Material>(shader);
        m->set_name(name);
        m->set_color(colour);
        return m;
    }
    // Slot order is the order of the list, so {skin, cloth} puts Skin in slot 0 and Cloth in slot
    // 1, the order Names() and the slot indices below depend on.
    Ref<OrvanEngine::Renderer> Part(const char* name, std::initializer_list<Ref<OrvanEngine::Material>> materials)
    {
        const Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>(name);
        go->get_transform()->SetParent(root->get_transform(), false);
        const Ref<OrvanEngine::Renderer> r = go->AddComponent<OrvanEngine::MeshRenderer>();
        const Ref<MaterialArray> list = OrvanEngine::New<MaterialArray>(static_cast<int32_t>(materials.size()));
        int32_t i = 0;
        for (const Ref<OrvanEngine::Material>& m : materials)
            (*list)[i++] = m;
        r->set_sharedMaterials(list);
        return r;
    }
    // Adds a new component at every call, so a test calls it once and keeps the result. Collect
    // goes first, then the copies are built; nothing is swapped yet.
    Ref<Hud::CharacterModel> Model()
    {
        const Ref<Hud::CharacterModel> model = root->AddComponent<Hud::CharacterModel>();
        model->Collect();
        model->BuildSwapMaterials();
        return model;
    }
    // Joins the material names in slot order, as in "Skin,Cloth". An empty slot reads "null", and
    // a renderer without an array gives an empty string.
    static std::string Names(const Ref<OrvanEngine::Renderer>& r)
    {
        std::string out;
        const Ref<MaterialArray> list = r->get_sharedMaterials();
        for (int32_t i = 0; list && i < list->Length(); ++i)
            out += (i ? "," : "") + ((*list)[i] ? (*list)[i]->get_name()->ToUTF8() : std::string("null"));
        return out;
    }
};

TEST_F(ModelWorld, SwappingSavesTheOwnMaterialsOnceAndGivesThemBack)
{
    const Ref<Hud::CharacterModel> model = Model();
    // The shadow is the view's and is no part of the body.
    ASSERT_EQ(model->get_SwapSets().size(), 2u);
    // Building the copies alone leaves the renderer on its own materials.
    EXPECT_EQ(Names(body), "Skin,Cloth");
    const std::string shadowOwn = Names(shadow);
    model->SetSwapped(true);
    EXPECT_EQ(Names(body), "Skin (tint),Cloth (tint)");
    EXPECT_EQ(Names(cape), "Cloth (tint)");
    EXPECT_EQ(Names(shadow), shadowOwn);
    // A second swap must not save the copies as the renderer's own.
    model->SetSwapped(true);
    model->SetSwapped(false);
    // Had the second swap saved what the renderer wore at that moment, this would read "Skin
    // (tint),Cloth (tint)".
    EXPECT_EQ(Names(body), "Skin,Cloth");
    EXPECT_EQ(Names(cape), "Cloth");
    EXPECT_FALSE(model->get_IsSwapped());
    // Built again, the same copies come back: one set per model.
    model->BuildSwapMaterials();
    // Still two sets after the second build: appending would make four.
    ASSERT_EQ(model->get_SwapSets().size(), 2u);
    model->SetSwapped(true);
    // Compares the objects, since another copy could carry the same name. Set 0 is taken to be the
    // body's, so this depends on the body being collected before the cape.
    EXPECT_EQ((*body->get_sharedMaterials())[0], (*model->get_SwapSets()[0].replacements)[0]);
}

TEST_F(ModelWorld, ATintReachesOnlySwappedCopies)
{
    const Ref<Hud::CharacterModel> model = Model();
    // Set once, before any swap: the ApplyTint after the swap has to use this remembered red.
    model->SetTint(1, 0, 0, 1);
    model->ApplyTint();
    const Ref<OrvanEngine::Material> copy = (*model->get_SwapSets()[0].replacements)[0];
    EXPECT_EQ(copy->get_shader(), tintShader);
    EXPECT_EQ(copy->get_color(), OrvanEngine::Color(0.8f, 0.6f, 0.5f, 1)) << "not swapped: nothing tinted";
    EXPECT_EQ(skin->get_color(), OrvanEngine::Color(0.8f, 0.6f, 0.5f, 1));
    model->SetSwapped(true);
    model->ApplyTint();
    // The tint replaces the copy's colour. Multiplying it in would give (0.8, 0, 0, 1) instead.
    EXPECT_EQ(copy->get_color(), OrvanEngine::Color(1, 0, 0, 1));
    EXPECT_EQ(skin->get_color(), OrvanEngine::Color(0.8f, 0.6f, 0.5f, 1)) << "the shared material keeps its colour";
}

TEST_F(ModelWorld, HidingTurnsTheBodyOffAndAGoneRendererIsNamedAndSkipped)
{
    const Ref<Hud::CharacterModel> model = Model();
    // Read beforehand, so the check holds whichever state the shadow starts in.
    const bool shadowShown = shadow->get_enabled();
    model->SetVisible(false);
    EXPECT_FALSE(body->get_enabled());
    EXPECT_FALSE(cape->get_enabled());
    EXPECT_EQ(shadow->get_enabled(), shadowShown) << "the shadow is shown or hidden by the view";
    // The model collected the cape earlier and still lists it, so the next SetVisible meets a
    // renderer that no longer exists.
    OrvanEngine::Object::DestroyImmediate(cape->get_gameObject());
    OrvanEngine::scripttest::ScriptLogCapture log;
    model->SetVisible(true);
    EXPECT_TRUE(body->get_enabled());
    // "Hero" in the message is the name of the root object. The body coming back on shows that the
    // missing cape does not stop the rest.
    EXPECT_TRUE(log.ExpectMessages({"Character model Hero: a renderer is gone"}));
}

TEST_F(ModelWorld, TheMaterialTableNamesByIdAndLeavesASlotPastTheMaterialsEmpty)
{
    const Ref<Hud::CharacterMaterialTable> table = root->AddComponent<Hud::CharacterMaterialTable>();
    table->materials = OrvanEngine::New<OrvanEngine::Array<Ref<Hud::CharacterMaterialEntry>>>(2);
    // Both entries get id 7 on purpose, cloth first and skin second, so a lookup by id has to
    // choose between them.
    for (int32_t i = 0; i < 2; ++i)
    {
        (*table->materials)[i] = OrvanEngine::New<Hud::CharacterMaterialEntry>();
        (*table->materials)[i]->id = 7;
        (*table->materials)[i]->material = i == 0 ? cloth : skin;
    }
    struct Case
    {
        // The body has slots 0 and 1, so 2 and -1 fall outside on either side and must resolve to
        // no material.
        int32_t index;
        const char* expected;
    };
    // The last row is one past the body's two materials.
    const Case cases[] = {{0, "Skin"}, {1, "Cloth"}, {2, "null"}, {-1, "null"}};
    // The size matches the rows of cases, and both loops repeat the 4: a new row needs all three
    // changed.
    table->slots = OrvanEngine::New<OrvanEngine::Array<Ref<Hud::CharacterMaterialSlot>>>(4);
    for (int32_t i = 0; i < 4; ++i)
    {
        (*table->slots)[i] = OrvanEngine::New<Hud::CharacterMaterialSlot>();
        (*table->slots)[i]->renderer = body;
        (*table->slots)[i]->index = cases[i].index;
    }
    OrvanEngine::scripttest::ScriptLogCapture log;
    // Called by hand once the slots are filled; the loop below reads the material this leaves in
    // each slot.
    table->Awake();
    for (int32_t i = 0; i < 4; ++i)
    {
        const Ref<OrvanEngine::Material> m = table->GetSlot(i)->material;
        EXPECT_EQ(m ? m->get_name()->ToUTF8() : std::string("null"), cases[i].expected) << "slot index " << cases[i].index;
    }
    // Two messages for the two indices outside the range, 2 and -1; the valid slots add none.
    EXPECT_EQ(log.Count(), 2u);
    EXPECT_EQ(table->SlotCount(), 4);
    EXPECT_FALSE(table->GetSlot(4));
    EXPECT_EQ(table->GetMaterial(7), cloth) << "the first entry of the id";
    EXPECT_TRUE(table->HasMaterial(7));
    EXPECT_FALSE(table->HasMaterial(3));
    // Skin is still alive under id 7 in the second entry, yet the answer turns false: the lookup
    // stops at the first entry of an id and does not fall through to a later one.
    OrvanEngine::Object::DestroyImmediate(cloth);
    EXPECT_FALSE(table->HasMaterial(7)) << "a destroyed material is no live one";
}
} // namespace
} // namespace Game::test
