// LOD groups: level selection and fades, per-camera updates, and the renderers a
// group claims in the renderer scene, and the cross-fade values its renderers draw with.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Camera/LODGroupRenderers.h"
#include "Runtime/Camera/MeshRenderer.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Core/Strings/StringUtility.h"
#include "Runtime/Graphics/LOD/LODGroup.h"
#include "Runtime/Objects/GameObject/GameObjectUtility.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
// Heights are screen fractions and must not be zero, since each one divides the size. A lower
// height gives a larger threshold: size 2 at height 0.5 gives 4, at 0.1 gives 20, and the largest
// ends up in cullThreshold. A size of 0 makes all thresholds 0, which the culling check for an
// empty group relies on.
LODGroupEntry MakeLODEntry(float size, std::vector<float> heights)
{
    LODGroupEntry e;
    e.worldSize = size;
    e.lodCount = static_cast<int32_t>(heights.size());
    for (size_t i = 0; i < heights.size(); ++i)
    {
        e.thresholds[i] = size / heights[i];
        e.cullThreshold = std::max(e.cullThreshold, e.thresholds[i]);
    }
    return e;
}

// Owns the game objects that a test makes through NewObject. Groups and renderers register with a
// manager and a scene that outlive a single test, so they have to be taken down before the next
// one starts.
class LODGroupTest : public ::testing::Test
{
protected:
    // The refreshes are processed after the objects are destroyed, so that work queued by the
    // destruction is not carried into the next test.
    void TearDown() override
    {
        for (GameObject* go : objects)
            DestroyGameObjectHierarchy(*go);
        Renderer::ProcessPendingSceneRefreshes(true);
    }
    // The component list is ended by a null pointer. The object goes into the list that TearDown
    // destroys, so a test must not destroy it itself, and the returned reference holds until then.
    GameObject& NewObject(const char* name, const char* component)
    {
        const char* const components[] = {"Transform", component, nullptr};
        GameObject* go = CreateGameObjectWithComponents(name, components);
        objects.push_back(go);
        return *go;
    }
    // Processes pending refreshes before searching, because changes to a renderer or its group may
    // not have reached the scene yet. The result points into the scene's own node array, so look
    // it up again after any change instead of keeping it. Null means that the renderer has no
    // node.
    const SceneNode* FindSceneNode(Renderer& r)
    {
        Renderer::ProcessPendingSceneRefreshes(true);
        const RendererScene& scene = GetRendererScene();
        for (size_t i = 0; i < scene.GetNodeCount(); ++i)
            if (scene.GetNodes()[i].renderer == static_cast<BaseRenderer*>(&r))
                return &scene.GetNodes()[i];
        return nullptr;
    }
    std::vector<GameObject*> objects;
};
}

TEST(LODSelection, LevelsByDistanceFadesAndCulling)
{
    // Size 1, levels at 0.6, 0.3 and 0.1 of the screen: thresholds 1.667, 3.333, 10.
    const LODGroupEntry e = MakeLODEntry(1.0f, {0.6f, 0.3f, 0.1f});
    struct Row
    {
        int maximumLevel;
        float metric;
        uint8_t mask;
    };
    // Each row gives the maximum level, the metric and the expected mask, where bit n stands for
    // level n. Metric 10 equals the last threshold and is already culled, so the upper end is
    // exclusive. With maximum level 1, metric 1 gives level 1 although it is within level 0, and
    // maximum level 3 leaves nothing to pick from three levels.
    const Row rows[] = {{0, 1.0f, 1}, {0, 2.0f, 2}, {0, 5.0f, 4}, {0, 10.0f, 0}, {1, 1.0f, 2}, {3, 1.0f, 0}};
    for (const Row& r : rows)
    {
        // Both outputs start at values that no row expects, so a call that returned without
        // writing them would fail the checks.
        uint8_t mask = 0xFF;
        float fade = 9.0f;
        LODGroupManager::SelectLOD(e, r.maximumLevel, static_cast<uint8_t>(1u << r.maximumLevel), r.metric, 0.0f, mask, fade);
        EXPECT_EQ(mask, r.mask) << r.maximumLevel << " " << r.metric;
        EXPECT_EQ(fade, 0.0f);
    }
    // A cross-fade band of 1 before level 1's threshold: both levels, fading by position in the band.
    LODGroupEntry fading = e;
    // The band runs from 2.333 to 3.333. At metric 3 there is 0.333 of it left, and divided by the
    // width of 1 that is the fade. The fade therefore belongs to the nearer level and falls
    // towards 0 at the threshold.
    fading.fades[1] = 1.0f;
    uint8_t mask = 0;
    float fade = 0.0f;
    LODGroupManager::SelectLOD(fading, 0, 1, 3.0f, 0.0f, mask, fade);
    EXPECT_EQ(mask, 0b110);
    EXPECT_NEAR(fade, 0.3333f, 1e-3f);
    // Forced levels win; a group of size 0 is always culled.
    LODGroupEntry forced = e;
    // Metric 1 would select level 0, mask 1, so a result of 4 can come from the forced mask alone.
    forced.forcedMask = 4;
    LODGroupManager::SelectLOD(forced, 0, 1, 1.0f, 0.0f, mask, fade);
    EXPECT_EQ(mask, 4);
    // With all thresholds at 0, even a metric of 0 is not below any of them.
    const LODGroupEntry empty = MakeLODEntry(0.0f, {0.6f, 0.3f});
    LODGroupManager::SelectLOD(empty, 0, 1, 0.0f, 0.0f, mask, fade);
    EXPECT_EQ(mask, 0);

    // A renderer's fade from its group's two active levels, clamped off 0, 0.5 and 1.
    EXPECT_EQ(LODGroupManager::GetLODFade(0b110, 0.3f, 0), 0.0f);
    // The arguments are the group's active levels, the group's fade and the renderer's own levels.
    // The lower of the two active levels takes the fade itself and the higher takes the rest, 1 -
    // 0.3 = 0.7, so the two shares add up to 1.
    EXPECT_FLOAT_EQ(LODGroupManager::GetLODFade(0b110, 0.3f, 0b010), 0.3f);
    EXPECT_FLOAT_EQ(LODGroupManager::GetLODFade(0b110, 0.3f, 0b100), 0.7f);
    EXPECT_FLOAT_EQ(LODGroupManager::GetLODFade(0b110, 0.0f, 0b010), 0.0001f);
    EXPECT_EQ(LODGroupManager::GetLODFade(0b110, 0.3f, 0b110), 0.0f) << "in both levels: no fade";
    // With a single active level the fade comes back negated, so its sign tells it apart from a
    // fade between two levels.
    EXPECT_FLOAT_EQ(LODGroupManager::GetLODFade(0b010, 0.25f, 0b010), -0.25f) << "a within-level fade";
}

TEST_F(LODGroupTest, RenderersAreClaimedWithTheirLevelMaskAndOnlyByOneGroup)
{
    GameObject& rendererObject = NewObject("Rock", "MeshRenderer");
    MeshRenderer* renderer = rendererObject.QueryComponent<MeshRenderer>();
    ASSERT_NE(renderer, nullptr);
    GameObject& groupObject = NewObject("RockLODs", "LODGroup");
    LODGroup* group = groupObject.QueryComponent<LODGroup>();
    ASSERT_NE(group, nullptr);
    std::vector<LODEntry> lods(3);
    lods[0].screenRelativeHeight = 0.6f;
    lods[1].screenRelativeHeight = 0.3f;
    lods[2].screenRelativeHeight = 0.1f;
    // The same renderer is listed in levels 0 and 2, so its node must carry both bits: 1 | 4 =
    // 0b101.
    lods[0].renderers.push_back(PPtr<Object>(renderer));
    lods[2].renderers.push_back(PPtr<Object>(renderer));
    group->SetLODArray(lods);
    ASSERT_GE(group->GetManagerIndex(), 1) << "entry 0 is the placeholder";
    EXPECT_EQ(renderer->GetLODGroup(), group);
    const SceneNode* node = FindSceneNode(*renderer);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->lodMask, 0b101u);
    EXPECT_EQ(node->lodGroupIndex, group->GetManagerIndex());

    // A second group listing the same renderer warns and leaves it with the first.
    GameObject& otherObject = NewObject("OtherLODs", "LODGroup");
    LODGroup* other = otherObject.QueryComponent<LODGroup>();
    // The capture has to exist before SetLODArray, which is the call that logs the warning. The
    // message names the group that was refused first and the one holding the renderer second.
    LogCapture log;
    std::vector<LODEntry> one(1);
    one[0].screenRelativeHeight = 0.5f;
    one[0].renderers.push_back(PPtr<Object>(renderer));
    other->SetLODArray(one);
    EXPECT_TRUE(log.ExpectMessages({"Renderer 'Rock' is registered with more than one LODGroup ('OtherLODs' and 'RockLODs')."}));
    EXPECT_EQ(renderer->GetLODGroup(), group);

    // Deactivating the group frees the renderer: its scene entry leaves the group.
    groupObject.Deactivate(0);
    // The other group still lists this renderer, but it does not take it over when the first group
    // lets go.
    EXPECT_EQ(renderer->GetLODGroup(), nullptr);
    node = FindSceneNode(*renderer);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->lodMask, 0u);
}

TEST_F(LODGroupTest, CameraUpdatesSelectPerGroupAndEightAnimatedLevelsWarn)
{
    GameObject& nearObject = NewObject("Near", "LODGroup");
    GameObject& farObject = NewObject("Far", "LODGroup");
    // The camera will stand at z = -1, so the groups are 1 and 101 away. Against thresholds of 2
    // and 10 the near one gets level 0 and the far one is culled.
    farObject.GetTransform()->SetPosition(Vector3f(0, 0, 100));
    std::vector<LODEntry> lods(2);
    lods[0].screenRelativeHeight = 0.5f;
    lods[1].screenRelativeHeight = 0.1f;
    LODGroup* nearGroup = nearObject.QueryComponent<LODGroup>();
    LODGroup* farGroup = farObject.QueryComponent<LODGroup>();
    nearGroup->SetLODArray(lods);
    farGroup->SetLODArray(lods);
    LODGroupManager& manager = GetLODGroupManager();
    // The bias and the maximum level belong to the shared manager, not to a group, so they are set
    // here instead of relying on what another test left.
    manager.SetLODBias(1.0f);
    manager.SetMaximumLODLevel(0);
    CameraLODParameters camera;
    camera.camera = 424242;
    camera.position = Vector3f(0, 0, -1);
    const uint8_t* masks = nullptr;
    const float* fades = nullptr;
    size_t count = 0;
    // The manager hands back pointers to its results, with one mask and one fade per entry. Index
    // them by a group's manager index, not by the order in which groups were made.
    manager.UpdateForCamera(camera, 10.0, 0.02f, masks, fades, count);
    ASSERT_EQ(count, manager.GetGroupCount());
    EXPECT_EQ(masks[nearGroup->GetManagerIndex()], 1) << "close: the detailed level";
    EXPECT_EQ(masks[farGroup->GetManagerIndex()], 0) << "101 away: beyond the last level";
    // Orthographic: the same metric whatever the distance.
    camera.orthographic = true;
    camera.orthographicSize = 1.5f;   // metric 3: past level 0 (threshold 2), within level 1 (10)
    // Only 0.5 ms has passed since the last update for this camera, so the earlier masks stand
    // even though the projection has changed. The next call, 0.1 s later, picks it up.
    manager.UpdateForCamera(camera, 10.0005, 0.02f, masks, fades, count);
    EXPECT_EQ(masks[farGroup->GetManagerIndex()], 0) << "within 1 ms nothing changes";
    manager.UpdateForCamera(camera, 10.1, 0.02f, masks, fades, count);
    EXPECT_EQ(masks[nearGroup->GetManagerIndex()], masks[farGroup->GetManagerIndex()]);
    EXPECT_EQ(masks[farGroup->GetManagerIndex()], 2);
    // Results are kept per camera id, so the entry is removed once the test is done with it.
    manager.RemoveCamera(camera.camera);

    LogCapture log;
    std::vector<LODEntry> eight(8);
    // The heights fall from 0.9 to 0.2 in steps of 0.1, keeping the levels in descending order.
    for (int i = 0; i < 8; ++i)
        eight[static_cast<size_t>(i)].screenRelativeHeight = 0.9f - 0.1f * static_cast<float>(i);
    nearGroup->SetFadeMode(1);
    nearGroup->SetAnimateCrossFading(true);
    // Drops whatever the two setters may have logged, so that the expected message has to come
    // from setting eight levels.
    log.Clear();
    nearGroup->SetLODArray(eight);
    EXPECT_TRUE(log.ExpectMessages({FormatString(kAnimatedCrossFadeDisabledMessage, 8).c_str()}));
}

TEST_F(LODGroupTest, ACrossFadingGroupGivesItsTwoLevelsRenderersTheirSharesOfTheFade)
{
    GameObject& nearObject = NewObject("NearLevel", "MeshRenderer");
    GameObject& farObject = NewObject("FarLevel", "MeshRenderer");
    GameObject& loneObject = NewObject("Lone", "MeshRenderer");
    MeshRenderer* nearRenderer = nearObject.QueryComponent<MeshRenderer>();
    MeshRenderer* farRenderer = farObject.QueryComponent<MeshRenderer>();
    GameObject& groupObject = NewObject("FadingLODs", "LODGroup");
    LODGroup* group = groupObject.QueryComponent<LODGroup>();
    // Level 0 below a screen height of 0.25 (threshold 4) with a band 4 - 1 / (0.25 + 0.75 / 3) = 2 wide.
    std::vector<LODEntry> lods(2);
    lods[0].screenRelativeHeight = 0.25f;
    lods[0].fadeTransitionWidth = 1.0f / 3.0f;
    lods[0].renderers.push_back(PPtr<Object>(nearRenderer));
    lods[1].screenRelativeHeight = 0.1f;
    lods[1].renderers.push_back(PPtr<Object>(farRenderer));
    group->SetFadeMode(1);
    group->SetLODArray(lods);
    LODGroupManager& manager = GetLODGroupManager();
    // A bias of 2 cancels the factor 2 in the metric, so the metric equals the orthographic size
    // and the cases can be read directly against the band from 2 to 4.
    manager.SetLODBias(2.0f);
    manager.SetMaximumLODLevel(0);
    CameraLODParameters camera;
    camera.camera = 434343;
    camera.orthographic = true;
    struct Case
    {
        float orthographicSize;   // the metric: 2 x size / bias
        uint8_t mask;
        float nearFade, farFade;
    };
    const Case cases[] = {
        {3.2f, 0b11, 0.4f, 0.6f},       // 0.8 before the threshold: 0.8 / 2
        {2.5f, 0b11, 0.75f, 0.25f},     // 1.5 before it
        {1.9f, 0b01, 0.0f, 0.0f},       // before the band: level 0 alone, no fade
        {5.0f, 0b10, 0.0f, 0.0f},       // past it: level 1 alone
    };
    double now = 20.0;
    for (const Case& c : cases)
    {
        camera.orthographicSize = c.orthographicSize;
        const uint8_t* masks = nullptr;
        const float* fades = nullptr;
        size_t count = 0;
        // Time moves on a full second per case. Without that the manager would keep the previous
        // masks, as it does for updates less than 1 ms apart.
        manager.UpdateForCamera(camera, now += 1.0, 0.02f, masks, fades, count);
        // Fetches by camera id what the update has just stored. GetNodeLODFade combines this table
        // with the node's own group index and level mask.
        const LODMaskTable table = GetCameraLODMasks(camera.camera);
        ASSERT_NE(table.fades, nullptr);
        EXPECT_EQ(table.masks[group->GetManagerIndex()], c.mask) << c.orthographicSize;
        EXPECT_NEAR(GetNodeLODFade(*FindSceneNode(*nearRenderer), table), c.nearFade, 1e-5f) << c.orthographicSize;
        EXPECT_NEAR(GetNodeLODFade(*FindSceneNode(*farRenderer), table), c.farFade, 1e-5f) << c.orthographicSize;
        EXPECT_EQ(GetNodeLODFade(*FindSceneNode(*loneObject.QueryComponent<MeshRenderer>()), table), 0.0f) << "in no group";
    }
    // A camera that has not culled has no fades.
    EXPECT_EQ(GetNodeLODFade(*FindSceneNode(*nearRenderer), GetCameraLODMasks(1)), 0.0f);
    manager.RemoveCamera(camera.camera);
    // The manager is shared, so a bias left at 2 would halve the metric for whatever runs after
    // this test.
    manager.SetLODBias(1.0f);
}

TEST_F(LODGroupTest, StoredLevelsListRendererRecordsAndAVersion1GroupTakesItsFirstLevelsFadeMode)
{
    GameObject& rendererObject = NewObject("Stone", "MeshRenderer");
    MeshRenderer* renderer = rendererObject.QueryComponent<MeshRenderer>();
    GameObject& groupObject = NewObject("StoneLODs", "LODGroup");
    LODGroup* group = groupObject.QueryComponent<LODGroup>();
    std::vector<LODEntry> lods(1);
    lods[0].screenRelativeHeight = 0.375f;
    lods[0].fadeTransitionWidth = 0.25f;
    lods[0].renderers.push_back(PPtr<Object>(renderer));
    group->SetLODArray(lods);
    dynamic_array<uint8_t> bytes;
    // The bytes and the type tree describe the same layout and have to be changed together, as the
    // version 1 part below does.
    WriteObjectToVector(*group, bytes);
    TypeTree tree;
    GenerateTypeTree(*group, tree);
    EXPECT_EQ(tree.GetNode(0).version, 2);
    // Each level's renderers are records of one renderer reference.
    size_t level = 0, record = 0;
    for (size_t i = 0; i < tree.GetNodeCount(); ++i)
    {
        if (std::string(tree.GetTypeName(i)) == "LOD")
            level = i;
        if (std::string(tree.GetTypeName(i)) == "LODRenderer")
            record = i;
    }
    // Index 0 is the root, so a value above 0 also proves that the type was found. A parent comes
    // before its children in the node list, which is why record + 1 is the record's first field.
    ASSERT_GT(level, 0u);
    ASSERT_GT(record, level);
    EXPECT_EQ(std::string(tree.GetFieldName(record + 1)), "renderer");
    EXPECT_EQ(std::string(tree.GetTypeName(record + 1)), "PPtr<Renderer>");

    // Read back by that tree: the renderer comes back in its level.
    GameObject& copyObject = NewObject("CopyLODs", "LODGroup");
    LODGroup* copy = copyObject.QueryComponent<LODGroup>();
    ASSERT_TRUE(ReadObjectFromVectorByTypeTree(*copy, bytes, tree));
    ASSERT_EQ(copy->GetLODCount(), 1u);
    ASSERT_EQ(copy->GetLODs()[0].renderers.size(), 1u);
    EXPECT_EQ(copy->GetLODs()[0].renderers[0].GetInstanceID(), renderer->GetInstanceID());
    EXPECT_EQ(copy->GetFadeMode(), 0);

    // Version 1: each level was an "LODStruct50" with a fade mode after its height; the first
    // level's mode 1 is the group's mode 2, its mode 2 the group's mode 1.
    for (const std::pair<int32_t, int32_t>& modes : {std::make_pair(1, 2), std::make_pair(2, 1), std::make_pair(0, 0)})
    {
        // Both the tree and the bytes are copied on each pass, so the inserted field does not pile
        // up over the three modes.
        TypeTree old = tree;
        old.GetNode(0).version = 1;
        old.SetTypeName(level, "LODStruct50");
        // The node after the level is its height, a four-byte value. Copying it gives the new
        // field the right depth and size, leaving only the name and type to change. It has to be a
        // copy, because the insertion may move the nodes.
        TypeTreeNode fadeMode = old.GetNode(level + 1);
        old.Nodes().insert(old.Nodes().begin() + level + 2, fadeMode);
        old.SetFieldName(level + 2, "fadeMode");
        old.SetTypeName(level + 2, "int");
        dynamic_array<uint8_t> oldBytes = bytes;
        const float height = 0.375f;
        size_t at = 0;
        // Finds the height by its byte pattern. 0.375 is exact in binary and differs from the fade
        // width of 0.25, so the search does not stop at the other setting.
        while (at + 4 <= oldBytes.size() && std::memcmp(oldBytes.data() + at, &height, 4) != 0)
            ++at;
        ASSERT_LE(at + 4, oldBytes.size());
        uint8_t mode[4];
        std::memcpy(mode, &modes.first, 4);
        // The four bytes go directly behind the height, matching the node inserted at level + 2.
        // At any other place the fields after it would be read from the wrong bytes.
        oldBytes.insert(oldBytes.begin() + at + 4, mode, mode + 4);
        // Clears the mode from the previous pass. Otherwise the last pair, which expects 0, would
        // start from the 1 left by the pair before it.
        copy->SetFadeMode(0);
        ASSERT_TRUE(ReadObjectFromVectorByTypeTree(*copy, oldBytes, old)) << modes.first;
        EXPECT_EQ(copy->GetFadeMode(), modes.second) << modes.first;
        ASSERT_EQ(copy->GetLODCount(), 1u);
        // The values around the inserted field are compared exactly, which shows that the old mode
        // was consumed and the fields after it stayed in step.
        EXPECT_EQ(copy->GetLODs()[0].screenRelativeHeight, 0.375f);
        EXPECT_EQ(copy->GetLODs()[0].fadeTransitionWidth, 0.25f);
        ASSERT_EQ(copy->GetLODs()[0].renderers.size(), 1u);
        EXPECT_EQ(copy->GetLODs()[0].renderers[0].GetInstanceID(), renderer->GetInstanceID());
    }
}
