// Avatars described in the assets: the builder's refusals name the file and the
// field, and the sample mannequin, loaded from the built bundle as the player
// loads resources, holds what an independent reading of its prefab says.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <sys/stat.h>

#include "Runtime/Animation/Avatar.h"
#include "Runtime/Core/Files/VirtualFileSystem.h"
#include "Runtime/Loading/GlobalGameManagers.h"
#include "Runtime/Loading/Resources/ResourceManager.h"
#include "Runtime/Serialize/SerializedFile/PersistentManager.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Testing/TestFolders.h"
#include "Tools/orvan-databuild/AvatarAssets.h"
#include "Tools/orvan-databuild/DataBuilder.h"
#include "Tools/orvan-databuild/Tests/BundleDataScope.h"

namespace
{
// Replaces whatever the file held, which lets the tests write one case after another to the same
// path.
void WriteAvatarText(const std::string& path, const std::string& text)
{
    // The stream is a temporary, so it is flushed and closed at the end of this statement. The
    // build that follows therefore reads the whole text.
    std::ofstream(path, std::ios::binary) << text;
}

// A stick figure: Root, A, A/B, A/B/C.
const char* const kStick = R"({"children": [{"m_Name": "A", "children": [{"m_Name": "B", "children": [{"m_Name": "C"}]}]}]})";
// The same hanging down: each part 0.4 below its parent.
const char* const kHanging = R"({"children": [{"m_Name": "A", "components": [{"class": "Transform", "m_LocalPosition": [0, -0.4, 0]}],
  "children": [{"m_Name": "B", "components": [{"class": "Transform", "m_LocalPosition": [0, -0.4, 0]}],
  "children": [{"m_Name": "C", "components": [{"class": "Transform", "m_LocalPosition": [0, -0.4, 0]}]}]}]}]})";

// Sets up a small project in a folder and builds it once with a valid avatar. After that only the
// avatar file changes, so every later refusal comes from its text.
TEST(AvatarAssets, BrokenDescriptionsNameTheFileAndTheField)
{
    const std::string assets = NewTestFolder("avatars");
    // mkdir makes one level at a time, so each parent has to stand before its children in this
    // list.
    for (const char* d : {"/ProjectSettings", "/Scenes", "/Resources", "/Resources/Samples", "/Resources/Avatars"})
        mkdir((assets + d).c_str(), 0755);
    // An avatar is checked here as part of a whole build, which needs settings and a scene. The
    // scene is listed without the .json ending that its file has on disk.
    WriteAvatarText(assets + "/ProjectSettings/GlobalGameManagers.json", R"({
      "PlayerSettings": {"productName": "Mini"},
      "InputManager": {}, "GraphicsSettings": {}, "QualitySettings": {}, "RuntimeInitializeOnLoadManager": {},
      "TagManager": {}, "BuildSettings": {"scenes": ["Assets/Scenes/One.scene"]}})");
    WriteAvatarText(assets + "/Scenes/One.scene.json", R"({"gameObjects": [{"m_Name": "Root"}]})");
    WriteAvatarText(assets + "/Resources/Samples/Stick.prefab.json", kStick);
    WriteAvatarText(assets + "/Resources/Samples/Hanging.prefab.json", kHanging);
    const std::string hanging = R"("prefab": "Assets/Resources/Samples/Hanging.prefab.json")";
    // The full path on disk, since every error below is expected to begin with it.
    const std::string file = assets + "/Resources/Avatars/Stick.avatar.json";
    const std::string prefab = R"("prefab": "Assets/Resources/Samples/Stick.prefab.json")";
    std::string error;
    // The valid build. Without it, a mistake in the project above would make the builds below fail
    // for a reason of its own.
    WriteAvatarText(file, "{" + prefab + R"(, "rootMotionBone": "A/B"})");
    ASSERT_TRUE(BuildPlayerData({assets, NewTestFolder("avatars"), false}, error)) << error;

    // Many rows lack required bones and still report another field, so a bone's own fields are
    // checked before the missing ones. In the hanging figure the bone runs along y: with no postQ
    // x lies across it, and 0.3826834, 0.9238795 is only 45 degrees about z. The quarter turn,
    // 0.7071068 twice, passes and the build stops at the missing Hips instead. The spacing 1e39 is
    // a valid double but larger than a float can hold.
    const std::pair<std::string, const char*> bad[] = {
        {"{" + prefab + R"(, "human": {"Hips": {"path": "A"}, "LeftUpperArm": {"path": "Nope"}}})",
         "field human.LeftUpperArm: the prefab has no transform 'Nope'"},
        {"{" + prefab + R"(, "human": {"Hips": {"path": "A"}, "LeftUpperArm": {"path": "A"}}})",
         "field human.LeftUpperArm: the transform 'A' is already mapped to Hips"},
        {"{" + prefab + R"(, "human": {"LeftUpperArm": {"path": "A", "min": [50, 0, 0], "max": [40, 0, 0]}}})",
         "field human.LeftUpperArm: the x minimum 50 lies above the maximum 40"},
        {"{" + prefab + R"(, "human": {"Hips": {"path": "A"}}})", "field human.LeftUpperLeg: a humanoid needs this bone"},
        {"{" + prefab + R"(, "human": {"LeftUpperArm": {"path": "A", "preQ": [0, 0, 1]}}})",
         "field human.LeftUpperArm: \"preQ\" takes 4 finite numbers"},
        {"{" + prefab + R"(, "human": {"LeftUpperArm": {"path": "A", "postQ": [0, 0, 0, 0]}}})",
         "field human.LeftUpperArm: \"postQ\" is a zero quaternion, not a rotation"},
        {"{" + prefab + R"(, "human": {"Tail": {"path": "A"}}})", "field human.Tail: not a human bone"},
        // A lower limb twists about its own x: across the bone it would swing the foot or hand.
        {"{" + hanging + R"(, "human": {"LeftLowerLeg": {"path": "A/B"}}})",
         "field human.LeftLowerLeg: \"postQ\" must turn x along the bone, towards 'A/B/C' (it twists about x)"},
        {"{" + hanging + R"(, "human": {"RightLowerArm": {"path": "A/B", "postQ": [0, 0, 0.3826834, 0.9238795]}}})",
         "field human.RightLowerArm: \"postQ\" must turn x along the bone, towards 'A/B/C' (it twists about x)"},
        {"{" + hanging + R"(, "human": {"LeftLowerLeg": {"path": "A/B", "postQ": [0, 0, 0.7071068, 0.7071068]}}})",
         "field human.Hips: a humanoid needs this bone"},
        {"{" + prefab + R"(, "rootMotionBone": "A/Nope"})", "field rootMotionBone: the prefab has no transform 'A/Nope'"},
        {R"({"prefab": "Assets/../Secrets.prefab.json"})", "field prefab: 'Assets/../Secrets.prefab.json' is not a prefab file under Assets/"},
        {R"({"prefab": "Assets/Resources/Samples/None.prefab.json"})", "field prefab: 'Assets/Resources/Samples/None.prefab.json' cannot be read"},
        {"{" + prefab + R"(, "bones": 1})", "field bones: not a field of an avatar"},
        {"{" + prefab + R"(, "feetSpacing": 0.1})", "field feetSpacing: only a humanoid avatar has feet to space"},
        {"{" + prefab + R"(, "feetSpacing": "wide", "human": {"Hips": {"path": "A"}}})", "field feetSpacing: expected a number of metres within -1..1"},
        {"{" + prefab + R"(, "feetSpacing": 1e39, "human": {"Hips": {"path": "A"}}})", "field feetSpacing: expected a number of metres within -1..1"},
        {"{" + prefab + R"(, "feetSpacing": -1.5, "human": {"Hips": {"path": "A"}}})", "field feetSpacing: expected a number of metres within -1..1"},
        {"{" + prefab + R"(, "leaves": ["A/Nope"]})", "field leaves[0]: the prefab has no transform 'A/Nope'"},
        {"{" + prefab + R"(, "leaves": ["A/B", "A/B"]})", "field leaves[1]: a transform path below the root, once"},
        {"{" + prefab + R"(, "leaves": [""]})", "field leaves[0]: a transform path below the root, once"},
        {"{" + prefab + R"(, "leaves": "A"})", "field leaves: a list of transform paths"},
        // A bone the avatar leaves is no bone of it.
        {"{" + prefab + R"(, "leaves": ["A/B"], "rootMotionBone": "A/B/C"})", "field rootMotionBone: the prefab has no transform 'A/B/C'"},
    };
    for (const auto& [text, problem] : bad)
    {
        WriteAvatarText(file, text);
        LogCapture quiet;
        // Every build gets a new output folder, so nothing written by an earlier one is there. The
        // error string is shared by the rows, and the exact comparison below fails if a refusal
        // leaves the previous text in it.
        EXPECT_FALSE(BuildPlayerData({assets, NewTestFolder("avatars"), false}, error)) << text;
        EXPECT_EQ(error, file + ": " + problem);
    }
}

// The transforms an avatar leaves, and all below them, are no nodes of its skeleton: an
// animator posing it never writes them.
TEST(AvatarAssets, ASkeletonLeavesTheTransformsItNamesWithAllBelowThem)
{
    // Only the prefab is written: AvatarSkeletonNames works from the description's text and the
    // assets folder, with no settings or scene.
    const std::string assets = NewTestFolder("avatars");
    for (const char* d : {"/Resources", "/Resources/Samples"})
        mkdir((assets + d).c_str(), 0755);
    WriteAvatarText(assets + "/Resources/Samples/Stick.prefab.json", kStick);
    const std::string prefab = R"("prefab": "Assets/Resources/Samples/Stick.prefab.json")";
    // Here "leaves" means left out of the skeleton, not the ends of the tree: naming A/B drops B
    // and also C below it. The prefab gives its root no name, so "Stick" comes from the name of
    // the file, and the root stays even when A is left out.
    const struct
    {
        std::string leaves;
        std::set<std::string> names;
    } cases[] = {
        {"", {"Stick", "A", "B", "C"}},
        {R"(, "leaves": ["A/B"])", {"Stick", "A"}},
        {R"(, "leaves": ["A/B/C"])", {"Stick", "A", "B"}},
        {R"(, "leaves": ["A"])", {"Stick"}},
    };
    for (const auto& c : cases)
    {
        std::set<std::string> names;
        std::string error;
        EXPECT_TRUE(AvatarSkeletonNames("{" + prefab + c.leaves + "}", assets, names, error)) << c.leaves << ": " << error;
        EXPECT_EQ(names, c.names) << c.leaves;
    }
}

// What the script says the avatar should hold. The test compares it with the loaded avatar index
// by index, so the order of each list counts as much as its values.
struct Expected
{
    struct Node
    {
        int parent;
        uint32_t id;
        // Three numbers of translation, four of rotation as x, y, z, w, and three of scale. The
        // test lays out the loaded pose in the same order.
        float x[10];
    };
    std::vector<Node> nodes;
    // The avatar node of each human skeleton node, the way back from each avatar node, and the
    // node index of each human bone.
    std::vector<int> human, reverse, bones;
};

// The independent reading: python3 over the same two files (zlib CRC-32 ids).
bool ReadExpectation(const std::string& prefab, const std::string& avatar, Expected& e)
{
    // The single quotes keep a path with spaces in one piece when the shell splits the command.
    const std::string command = "python3 '" + std::string(ORVAN_SOURCE_DIR) + "/Tools/orvan-databuild/Tests/avatar_expectation.py' '" + prefab + "' '" + avatar + "'";
    // A null result means that no process could be started. A missing python3 does not show here,
    // because the shell itself starts; it shows in the exit status read at the end.
    FILE* p = popen(command.c_str(), "r");
    if (!p)
        return false;
    // Each line is a kind, an index and the values. A line has to fit in this buffer, or its
    // remainder would be read as a line of its own.
    char line[512];
    while (std::fgets(line, sizeof(line), p))
    {
        std::istringstream in(line);
        std::string kind;
        // The index i is read only to get past it. Values are appended as they arrive, so the
        // script has to print each kind in index order. A line that is not a node and has no
        // number after its index is passed over.
        int i = 0, v = 0;
        in >> kind >> i;
        if (kind == "node")
        {
            Expected::Node n{};
            in >> n.parent >> n.id;
            for (float& f : n.x)
                in >> f;
            e.nodes.push_back(n);
        }
        else if (in >> v)
            (kind == "human" ? e.human : kind == "reverse" ? e.reverse : e.bones).push_back(v);
    }
    // pclose comes first so that it runs in every case, waiting for the script and giving its exit
    // status. A script that fails halfway is thus refused even if it had already printed nodes.
    return pclose(p) == 0 && !e.nodes.empty();
}

// Builds the real assets, loads the avatar through the resource manager and compares its skeleton,
// default pose and human mapping with the script's reading. The script shares no code with the
// builder, so a mistake in the builder is not repeated in the expected values.
TEST(AvatarAssets, TheSampleMannequinLoadsAsThePlayerLoadsItAndMatchesItsPrefab)
{
    const std::string source = std::string(ORVAN_SOURCE_DIR) + "/Assets";
    Expected e;
    ASSERT_TRUE(ReadExpectation(source + "/Resources/Samples/Mannequin.prefab.json", source + "/Resources/Avatars/Mannequin.avatar.json", e))
        << "python3 is missing: the independent reading did not run";
    const std::string bundle = NewTestFolder("avatars");
    std::string error;
    {
        // This capture ends with the build. What the build logs therefore stays out of the second
        // capture below, which has to remain empty while the avatar is loaded.
        LogCapture buildLog;
        ASSERT_TRUE(BuildPlayerData({source, bundle, false}, error)) << error;
    }
    // Has to last until the end of the test, as the avatar is loaded from this folder only when it
    // is asked for.
    const BundleDataScope opened(bundle + "/Data");
    LogCapture log;
    // Both loaders return an error text, empty on success. The managers' file is loaded before the
    // assets file, which is named together with it in the next call.
    ASSERT_EQ(LoadGlobalGameManagers("globalgamemanagers"), "");
    // The mask has one bit for each manager, and here it selects just two of them.
    ASSERT_EQ(LoadGlobalGameManagerAssets("globalgamemanagers", "globalgamemanagers.assets", (1u << kMonoManager) | (1u << kResourceManager)), "");
    ASSERT_NE(GetResourceManagerIfExists(), nullptr);
    // Resources are keyed by their path below Resources, in lower case and without the file
    // ending, so Avatars/Mannequin.avatar.json becomes avatars/mannequin.
    const auto& container = GetResourceManagerIfExists()->GetContainer();
    auto it = container.find(core::string("avatars/mannequin"));
    ASSERT_NE(it, container.end());
    // The container holds a reference, and this call brings in the object. The cast gives null if
    // the entry is something other than an Avatar, which the next check catches.
    Avatar* avatar = dynamic_cast<Avatar*>(FindObjectOrLoad(it->second.GetInstanceID()));
    ASSERT_NE(avatar, nullptr);
    EXPECT_STREQ(avatar->GetName(), "Mannequin");
    ASSERT_TRUE(avatar->IsHuman());
    // The stored size holds the whole constant: it was read into one block.
    EXPECT_GT(avatar->GetAvatarSize(), 0u);
    EXPECT_EQ(avatar->GetAllocator().GetBlockCount(), 1u);

    const rozezaz::animation::AvatarConstant& c = *avatar->GetAvatarConstant();
    const rozezaz::skeleton::Skeleton& s = *c.m_AvatarSkeleton;
    // An ASSERT, because the loop below indexes both sides with the same i.
    ASSERT_EQ(s.m_Count, e.nodes.size());
    // Equal counts alone would also hold for two readings that both lost most of the figure, so
    // the size has a lower limit too.
    EXPECT_GE(s.m_Count, 16u);
    for (uint32_t i = 0; i < s.m_Count; ++i)
    {
        EXPECT_EQ(s.m_Node[i].m_ParentId, e.nodes[i].parent) << "node " << i;
        EXPECT_EQ(s.m_ID[i], e.nodes[i].id) << "node " << i;
        const rozezaz::math::xform& x = c.m_DefaultPose->m_X[i];
        const float got[10] = {x.t.x, x.t.y, x.t.z, x.q.x, x.q.y, x.q.z, x.q.w, x.s.x, x.s.y, x.s.z};
        for (int k = 0; k < 10; ++k)
            EXPECT_NEAR(got[k], e.nodes[i].x[k], 1e-6) << "node " << i << " value " << k;
        // The id is a CRC-32 and cannot be turned back into a name, so every node's id must also
        // be present in this table.
        EXPECT_EQ(avatar->GetTOS().count(s.m_ID[i]), 1u);
    }
    // The two arrays map in opposite directions, this one from human node to avatar node and the
    // next from avatar node to human node. Both are compared because an error in one does not show
    // in the other.
    ASSERT_EQ(c.m_HumanSkeletonIndexCount, e.human.size());
    for (size_t h = 0; h < e.human.size(); ++h)
        EXPECT_EQ(c.m_HumanSkeletonIndexArray[h], e.human[h]) << "human node " << h;
    ASSERT_EQ(c.m_HumanSkeletonReverseIndexCount, e.reverse.size());
    for (size_t a = 0; a < e.reverse.size(); ++a)
        EXPECT_EQ(c.m_HumanSkeletonReverseIndexArray[a], e.reverse[a]) << "avatar node " << a;
    // The script must give an entry for every human bone, including those the mannequin does not
    // map, or the loop would read past the end of e.bones.
    ASSERT_EQ(e.bones.size(), size_t(rozezaz::human::kLastBone));
    for (int b = 0; b < rozezaz::human::kLastBone; ++b)
        EXPECT_EQ(c.m_Human->m_HumanBoneIndex[b], e.bones[size_t(b)]) << rozezaz::human::BoneName(b);
    // Comes last so that it covers the loading of the managers and of the avatar: a warning during
    // either fails the test even when all the values match.
    EXPECT_TRUE(log.ExpectNothing());
}
} // namespace
