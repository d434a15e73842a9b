/*
 * Turns a JSON description and the prefab it names into an Avatar, or fails with a message that
 * names the field at fault. ReadAvatarNodes parses both documents and has WalkPrefab flatten the
 * prefab into one pre-order list of nodes; the later steps refer to transforms by their index in
 * that list. BuildAvatarFromDescription then checks the bone map against the list, and only
 * afterwards produces the Avatar and fills its skeleton, poses, optional human skeleton and
 * optional root motion skeleton. AvatarSkeletonNames stops after the first stage and hands back
 * just the node names.
 */
#include "Tools/orvan-databuild/AvatarAssets.h"

#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <vector>

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include "Runtime/Animation/Avatar.h"
#include "Runtime/Core/Utilities/CRC32.h"
#include "Runtime/Serialize/SerializedFile/SerializedFileBuilder.h"

namespace
{
namespace rz = rozezaz;
using rz::math::float3;
using rz::math::float4;
using rz::math::xform;

const char* const kAvatarSuffix = ".avatar.json";

// One transform of the flattened prefab. `parent` indexes the same vector and is smaller than the
// node's own index, because a parent is pushed before its children; the searches for a child rely
// on this.
struct PrefabNode
{
    std::string name;
    std::string path;   // below the root, "/" between names; "" for the root
    int32_t parent = -1;
    xform local;
};

// Accepts only an array of exactly `n` numbers. The finite test comes after the conversion to
// float, so a value that fits a double but not a float is refused too. `out` may be partly written
// when this returns false, so callers use it only on success.
bool ReadNumbers(const rapidjson::Value& v, float* out, int n)
{
    if (!v.IsArray() || v.Size() != rapidjson::SizeType(n))
        return false;
    for (int i = 0; i < n; ++i)
    {
        if (!v[rapidjson::SizeType(i)].IsNumber())
            return false;
        out[i] = v[rapidjson::SizeType(i)].GetFloat();
        if (!std::isfinite(out[i]))
            return false;
    }
    return true;
}

// The prefab's transforms in pre-order, as the scene writer names them.
bool WalkPrefab(const rapidjson::Value& desc, const std::string& ownName, const std::string& path, int32_t parent, int depth,
                std::vector<PrefabNode>& nodes, std::map<std::string, bool>& leaves, std::string& error)
{
    // The depth limit ends the recursion on a prefab nested too deeply; the root is depth 0.
    if (depth > 200 || !desc.IsObject())
    {
        error = "field prefab: not a game object description";
        return false;
    }
    PrefabNode n;
    n.name = ownName;
    n.path = path;
    n.parent = parent;
    auto components = desc.FindMember("components");
    if (components != desc.MemberEnd() && components->value.IsArray())
        for (const rapidjson::Value& c : components->value.GetArray())
            if (c.IsObject() && c.HasMember("class") && c["class"].IsString() && std::string(c["class"].GetString()) == "Transform")
            {
                // A missing or malformed position, rotation or scale is no error here: that part
                // of `local` keeps its default. The values go through `v` so that a list which
                // fails halfway leaves `local` untouched.
                float v[4];
                if (c.HasMember("m_LocalPosition") && ReadNumbers(c["m_LocalPosition"], v, 3))
                    n.local.t = float3(v[0], v[1], v[2]);
                if (c.HasMember("m_LocalRotation") && ReadNumbers(c["m_LocalRotation"], v, 4))
                    n.local.q = rz::math::quatNormalize(float4(v[0], v[1], v[2], v[3]));
                if (c.HasMember("m_LocalScale") && ReadNumbers(c["m_LocalScale"], v, 3))
                    n.local.s = float3(v[0], v[1], v[2]);
            }
    // The index is taken before the push, so it is the one this node is about to get. The children
    // receive it as their parent.
    const int32_t self = static_cast<int32_t>(nodes.size());
    nodes.push_back(n);
    auto children = desc.FindMember("children");
    if (children == desc.MemberEnd() || !children->value.IsArray())
        return true;
    for (const rapidjson::Value& child : children->value.GetArray())
    {
        if (!child.IsObject() || !child.HasMember("m_Name") || !child["m_Name"].IsString())
        {
            error = "field prefab: a child game object without a name";
            return false;
        }
        const std::string name = child["m_Name"].GetString();
        // Paths leave out the root's own name: under the root a child "Hips" has the path "Hips",
        // and its child "Spine" has "Hips/Spine".
        const std::string below = path.empty() ? name : path + "/" + name;
        // A transform the avatar leaves, with all below it, is no node: the animator never poses it.
        if (const auto left = leaves.find(below); left != leaves.end())
        {
            // Records that the listed path exists, which ReadAvatarNodes checks after the walk.
            // Nothing below this transform is visited, so a second listed path inside it stays
            // unmarked and is refused there.
            left->second = true;
            continue;
        }
        if (!WalkPrefab(child, name, below, self, depth + 1, nodes, leaves, error))
            return false;
    }
    return true;
}

uint32_t PathHash(const std::string& path)
{
    return ComputeCRC32(path.data(), path.size());
}

struct BoneDesc
{
    // -1 marks a human bone with no transform. The build loops use it to skip unmapped entries.
    int32_t node = -1;
    // Limits in degrees about x, y and z, turned into radians when the axes are written. A list
    // the description omits stays 0, and an omitted quaternion stays the identity.
    float min[3] = {0, 0, 0};
    float max[3] = {0, 0, 0};
    float preQ[4] = {0, 0, 0, 1};
    float postQ[4] = {0, 0, 0, 1};
};

bool ReadBone(const rapidjson::Value& v, const std::string& field, const std::vector<PrefabNode>& nodes, BoneDesc& bone, std::string& error)
{
    if (!v.IsObject() || !v.HasMember("path") || !v["path"].IsString())
    {
        error = field + ": a bone names its transform with \"path\"";
        return false;
    }
    const std::string path = v["path"].GetString();
    for (size_t i = 0; i < nodes.size(); ++i)
        if (nodes[i].path == path)
            bone.node = static_cast<int32_t>(i);
    if (bone.node < 0)
    {
        error = field + ": the prefab has no transform '" + path + "'";
        return false;
    }
    // Node 0 is the root because the walk pushes it first. Its path is empty, so an empty "path"
    // matches it above and is refused here.
    if (bone.node == 0)
    {
        error = field + ": the prefab's root cannot be a bone";
        return false;
    }
    // Ties each JSON key to the array it fills and its length. A length of 4 also picks out the
    // quaternions for the zero check, which refuses a squared length under 1e-12, a length under
    // about 0.000001.
    struct Numbers
    {
        const char* key;
        float* out;
        int n;
    } lists[] = {{"min", bone.min, 3}, {"max", bone.max, 3}, {"preQ", bone.preQ, 4}, {"postQ", bone.postQ, 4}};
    for (const Numbers& l : lists)
        if (v.HasMember(l.key) && !ReadNumbers(v[l.key], l.out, l.n))
        {
            error = field + ": \"" + l.key + "\" takes " + std::to_string(l.n) + " finite numbers";
            return false;
        }
    // A zero quaternion names no rotation; the avatar would silently rest unrotated.
    for (const Numbers& l : lists)
        if (l.n == 4 && l.out[0] * l.out[0] + l.out[1] * l.out[1] + l.out[2] * l.out[2] + l.out[3] * l.out[3] < 1e-12f)
        {
            error = field + ": \"" + l.key + "\" is a zero quaternion, not a rotation";
            return false;
        }
    static const char* const kAxis = "xyz";
    // Equal bounds pass, as the 0..0 defaults do. A bound given alone is compared with the other's
    // default: "min": [10, 0, 0] without "max" is refused, since 10 lies above 0.
    for (int a = 0; a < 3; ++a)
        if (bone.min[a] > bone.max[a])
        {
            std::ostringstream text;
            text << field << ": the " << kAxis[a] << " minimum " << bone.min[a] << " lies above the maximum " << bone.max[a];
            error = text.str();
            return false;
        }
    return true;
}
} // namespace

bool IsAvatarDescription(const std::string& relative)
{
    const std::string suffix = kAvatarSuffix;
    // The strict size test refuses a path that is nothing but the suffix, and keeps the
    // subtraction from wrapping on a shorter one.
    return relative.size() > suffix.size() && relative.compare(relative.size() - suffix.size(), suffix.size(), suffix) == 0;
}

namespace
{
// The description's own fields and its prefab's transforms, less those it leaves.
bool ReadAvatarNodes(const std::string& json, const std::string& assetsFolder, rapidjson::Document& doc, std::vector<PrefabNode>& nodes, std::string& error)
{
    doc.Parse(json.c_str(), json.size());
    if (doc.HasParseError() || !doc.IsObject())
    {
        error = "not a JSON object";
        return false;
    }
    const rapidjson::Value& fields = doc;
    // Unknown keys stop the build, so a misspelt optional field such as "leaves" is reported
    // rather than silently ignored. A new field has to be added to this list as well as read.
    for (auto m = fields.MemberBegin(); m != fields.MemberEnd(); ++m)
    {
        const std::string key = m->name.GetString();
        if (key != "prefab" && key != "rootMotionBone" && key != "human" && key != "feetSpacing" && key != "leaves")
        {
            error = "field " + key + ": not a field of an avatar";
            return false;
        }
    }
    if (!doc.HasMember("prefab") || !doc["prefab"].IsString())
    {
        error = "field prefab: an avatar names its prefab file";
        return false;
    }
    const std::string prefabPath = doc["prefab"].GetString();
    const std::string prefix = "Assets/";
    const std::string suffix = ".prefab.json";
    // At least one character must stand between prefix and suffix: "Assets/Hero.prefab.json" has
    // 23 characters against 7 + 12. Two dots in a row are refused wherever they occur, even inside
    // a file name.
    if (prefabPath.compare(0, prefix.size(), prefix) != 0 || prefabPath.size() <= prefix.size() + suffix.size() ||
        prefabPath.compare(prefabPath.size() - suffix.size(), suffix.size(), suffix) != 0 || prefabPath.find("..") != std::string::npos)
    {
        error = "field prefab: '" + prefabPath + "' is not a prefab file under Assets/";
        return false;
    }
    // The flag of each path turns true when the walk meets it. The map sorts its keys, so
    // `leaveOrder` keeps the order of the description, and an error can give the index the author
    // sees in the list.
    std::map<std::string, bool> leaves;
    std::vector<std::string> leaveOrder;
    if (doc.HasMember("leaves"))
    {
        const rapidjson::Value& list = doc["leaves"];
        if (!list.IsArray())
        {
            error = "field leaves: a list of transform paths";
            return false;
        }
        for (rapidjson::SizeType k = 0; k < list.Size(); ++k)
        {
            // `emplace` reports false for a path already listed, which refuses duplicates. An
            // empty string would mean the root, which cannot be left out.
            if (!list[k].IsString() || list[k].GetStringLength() == 0 || !leaves.emplace(list[k].GetString(), false).second)
            {
                error = "field leaves[" + std::to_string(k) + "]: a transform path below the root, once";
                return false;
            }
            leaveOrder.push_back(list[k].GetString());
        }
    }
    // `assetsFolder` takes the place of the "Assets" prefix: "Assets/Chars/Hero.prefab.json" is
    // read from "Chars/Hero.prefab.json" below it.
    std::ifstream in(assetsFolder + "/" + prefabPath.substr(prefix.size()), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    rapidjson::Document prefab;
    const std::string prefabText = text.str();
    prefab.Parse(prefabText.c_str(), prefabText.size());
    // A file that did not open leaves `in` failed; an empty one opens but fails to parse. Both end
    // here.
    if (!in || prefab.HasParseError())
    {
        error = "field prefab: '" + prefabPath + "' cannot be read";
        return false;
    }
    const size_t slash = prefabPath.rfind('/');
    // Without an "m_Name" the root is called after its file. For "Assets/Chars/Hero.prefab.json"
    // the slash is at 12 and the size is 29, so 29 - 12 - 12 - 1 = 4 characters from 13 on give
    // "Hero".
    const std::string rootName = prefab.HasMember("m_Name") && prefab["m_Name"].IsString()
                                     ? prefab["m_Name"].GetString()
                                     : prefabPath.substr(slash + 1, prefabPath.size() - suffix.size() - slash - 1);
    if (!WalkPrefab(prefab, rootName, "", -1, 0, nodes, leaves, error))
        return false;
    for (size_t k = 0; k < leaveOrder.size(); ++k)
        if (!leaves[leaveOrder[k]])
        {
            error = "field leaves[" + std::to_string(k) + "]: the prefab has no transform '" + leaveOrder[k] + "'";
            return false;
        }
    return true;
}
} // namespace

// Applies the checks of ReadAvatarNodes but none of the bone map. `names` is replaced only on
// success, includes the root's name, and holds a name shared by several transforms once.
bool AvatarSkeletonNames(const std::string& json, const std::string& assetsFolder, std::set<std::string>& names, std::string& error)
{
    rapidjson::Document doc;
    std::vector<PrefabNode> nodes;
    if (!ReadAvatarNodes(json, assetsFolder, doc, nodes, error))
        return false;
    names.clear();
    for (const PrefabNode& n : nodes)
        names.insert(n.name);
    return true;
}

// Returns null with `error` set on failure. The fields of the description are checked before
// `file.Produce`, so one refused for its fields adds no object to the file.
Avatar* BuildAvatarFromDescription(SerializedFileBuilder& file, int64_t localIdentifier, const std::string& name, const std::string& json,
                                   const std::string& assetsFolder, std::string& error)
{
    rapidjson::Document doc;
    std::vector<PrefabNode> nodes;
    if (!ReadAvatarNodes(json, assetsFolder, doc, nodes, error))
        return nullptr;

    int32_t rootMotion = -1;
    if (doc.HasMember("rootMotionBone"))
    {
        // A value that is not a string becomes an empty path, and an empty path matches nothing
        // below. The root therefore cannot be chosen as the root motion bone.
        const std::string path = doc["rootMotionBone"].IsString() ? doc["rootMotionBone"].GetString() : std::string();
        for (size_t i = 0; i < nodes.size(); ++i)
            if (nodes[i].path == path && !path.empty())
                rootMotion = static_cast<int32_t>(i);
        if (rootMotion < 0)
        {
            error = "field rootMotionBone: the prefab has no transform '" + path + "'";
            return nullptr;
        }
    }

    // The bone map, in bone order.
    std::vector<BoneDesc> bones(rz::human::kLastBone);
    // The mere presence of "human" makes the avatar humanoid. An empty object still goes through
    // the check for required bones.
    const bool humanoid = doc.HasMember("human");
    // How far the foot IK moves each foot goal out along the foot's z (left back, right forward).
    float feetSpacing = 0;
    if (doc.HasMember("feetSpacing"))
    {
        const rapidjson::Value& v = doc["feetSpacing"];
        if (!humanoid)
        {
            error = "field feetSpacing: only a humanoid avatar has feet to space";
            return nullptr;
        }
        if (!v.IsNumber() || !std::isfinite(v.GetDouble()) || std::fabs(v.GetDouble()) > 1.0)
        {
            error = "field feetSpacing: expected a number of metres within -1..1";
            return nullptr;
        }
        feetSpacing = static_cast<float>(v.GetDouble());
    }
    if (humanoid)
    {
        const rapidjson::Value& human = doc["human"];
        if (!human.IsObject())
        {
            error = "field human: expected an object of bones";
            return nullptr;
        }
        // Finds two bones that claim one transform. A skeleton node holds a single `m_AxesId`, so
        // the second bone would overwrite the axes of the first.
        std::map<int32_t, std::string> mappedTo;
        for (auto m = human.MemberBegin(); m != human.MemberEnd(); ++m)
        {
            const std::string boneName = m->name.GetString();
            const std::string field = "field human." + boneName;
            const int32_t b = rz::human::BoneFromName(boneName.c_str());
            if (b < 0)
            {
                error = field + ": not a human bone";
                return nullptr;
            }
            BoneDesc bone;
            if (!ReadBone(m->value, field, nodes, bone, error))
                return nullptr;
            auto taken = mappedTo.find(bone.node);
            if (taken != mappedTo.end())
            {
                error = field + ": the transform '" + nodes[static_cast<size_t>(bone.node)].path + "' is already mapped to " + taken->second;
                return nullptr;
            }
            mappedTo[bone.node] = boneName;
            // The IK hands a hand's or foot's twist to the bone above it by turning that bone about its own x:
            // only an x along the bone keeps the joint below where the IK put it.
            if (b == rz::human::kLeftLowerLeg || b == rz::human::kRightLowerLeg || b == rz::human::kLeftLowerArm || b == rz::human::kRightLowerArm)
                for (size_t c = static_cast<size_t>(bone.node) + 1; c < nodes.size(); ++c)
                    if (nodes[c].parent == bone.node)
                    {
                        const float3 t = nodes[c].local.t;
                        const float len = rz::math::length(t);
                        // Normalised just as it is when stored below, so the test sees the
                        // rotation the avatar will hold.
                        const float4 post = rz::math::quatNormalize(float4(bone.postQ[0], bone.postQ[1], bone.postQ[2], bone.postQ[3]));
                        // The cross product of two unit vectors has the sine of their angle as its
                        // length, so 0.02 allows about 1.1 degrees. With a child at (0, -0.4, 0),
                        // an identity "postQ" leaves x across the bone, sine 1, and is refused;
                        // (0, 0, -0.7071, 0.7071) turns x to (0, -1, 0) and passes. A child closer
                        // than 1e-6 gives no direction and is not tested.
                        const float3 x = rz::math::quatMulVec(post, float3(1, 0, 0));
                        if (len > 1e-6f && rz::math::length(rz::math::cross(x, t * (1.0f / len))) > 0.02f)
                        {
                            error = field + ": \"postQ\" must turn x along the bone, towards '" + nodes[c].path + "' (it twists about x)";
                            return nullptr;
                        }
                        // Only the first child in pre-order counts, the same one that gives the
                        // bone its `m_Length` further down.
                        break;
                    }
            bones[static_cast<size_t>(b)] = bone;
        }
        for (int32_t b = 0; b < rz::human::kLastBone; ++b)
            if (bones[static_cast<size_t>(b)].node < 0 && rz::human::BoneIsRequired(b))
            {
                error = std::string("field human.") + rz::human::BoneName(b) + ": a humanoid needs this bone";
                return nullptr;
            }
    }

    auto* avatar = static_cast<Avatar*>(file.Produce(ClassID(Avatar), localIdentifier));
    if (!avatar)
    {
        error = "an avatar cannot be made in this build";
        return nullptr;
    }
    avatar->SetName(name.c_str());
    rz::memory::ChainedAllocator& alloc = avatar->GetAllocator();
    const uint32_t count = static_cast<uint32_t>(nodes.size());
    // Zero axes: the limits and the pre and post rotations are kept in the human skeleton alone.
    rz::skeleton::Skeleton* skeleton = rz::skeleton::SkeletonCreate(count, 0, alloc);
    rz::skeleton::SkeletonPose* pose = rz::skeleton::SkeletonPoseCreate(*skeleton, alloc);
    rz::skeleton::SkeletonPose* defaultPose = rz::skeleton::SkeletonPoseCreate(*skeleton, alloc);
    Avatar::TOSMap tos;
    for (uint32_t i = 0; i < count; ++i)
    {
        // Skeleton nodes keep the order of `nodes`, so parent indices and `rootMotion` carry over
        // unchanged.
        skeleton->m_Node[i].m_ParentId = nodes[i].parent;
        // The id is the hash of the whole path, and `tos` maps it back to the text.
        skeleton->m_ID[i] = PathHash(nodes[i].path);
        pose->m_X[i] = nodes[i].local;
        defaultPose->m_X[i] = nodes[i].local;
        tos[skeleton->m_ID[i]] = core::string(nodes[i].path.c_str());
    }

    rz::human::Human* human = nullptr;
    if (humanoid)
    {
        // The human skeleton: the root, every mapped bone and every transform between them, in the avatar's order.
        std::vector<bool> keep(count, false);
        // Each mapped bone marks itself and its ancestors up to the root. An unmapped bone has
        // node -1, so its loop does not run.
        keep[0] = true;
        for (const BoneDesc& b : bones)
            for (int32_t n = b.node; n >= 0; n = nodes[static_cast<size_t>(n)].parent)
                keep[static_cast<size_t>(n)] = true;
        // Maps avatar indices to human ones, and `humanNodes` maps them back. With root 0, Hips 1,
        // Prop 2 and Spine 3 under Hips, mapping Hips and Spine gives `toHuman` 0, 1, -1, 2 and
        // `humanNodes` 0, 1, 3.
        std::vector<int32_t> toHuman(count, -1);
        std::vector<uint32_t> humanNodes;
        for (uint32_t i = 0; i < count; ++i)
            if (keep[i])
            {
                toHuman[i] = static_cast<int32_t>(humanNodes.size());
                humanNodes.push_back(i);
            }
        // One set of axes per mapped bone, counted first because the skeleton is created with that
        // number.
        uint32_t axesCount = 0;
        for (const BoneDesc& b : bones)
            axesCount += b.node >= 0 ? 1 : 0;
        human = alloc.Construct<rz::human::Human>(16);
        rz::skeleton::Skeleton* hs = rz::skeleton::SkeletonCreate(static_cast<uint32_t>(humanNodes.size()), axesCount, alloc);
        rz::skeleton::SkeletonPose* hp = rz::skeleton::SkeletonPoseCreate(*hs, alloc);
        for (size_t h = 0; h < humanNodes.size(); ++h)
        {
            const uint32_t a = humanNodes[h];
            // The parent of a kept node is kept too, as the marking runs up to the root, so this
            // lookup does not yield -1.
            hs->m_Node[h].m_ParentId = nodes[a].parent < 0 ? -1 : toHuman[static_cast<size_t>(nodes[a].parent)];
            hs->m_ID[h] = skeleton->m_ID[a];
            hp->m_X[h] = nodes[a].local;
        }
        uint32_t axes = 0;
        // The description gives limits in degrees: 90 is stored as about 1.5708.
        const float toRadians = 3.14159265358979f / 180.0f;
        for (int32_t b = 0; b < rz::human::kLastBone; ++b)
        {
            const BoneDesc& d = bones[static_cast<size_t>(b)];
            if (d.node < 0)
                continue;
            const int32_t h = toHuman[static_cast<size_t>(d.node)];
            // An index into the human skeleton, not into `nodes`.
            human->m_HumanBoneIndex[b] = h;
            rz::skeleton::Axes& ax = hs->m_AxesArray[axes];
            ax.m_PreQ = rz::math::quatNormalize(float4(d.preQ[0], d.preQ[1], d.preQ[2], d.preQ[3]));
            ax.m_PostQ = rz::math::quatNormalize(float4(d.postQ[0], d.postQ[1], d.postQ[2], d.postQ[3]));
            ax.m_Limit.m_Min = float3(d.min[0] * toRadians, d.min[1] * toRadians, d.min[2] * toRadians);
            ax.m_Limit.m_Max = float3(d.max[0] * toRadians, d.max[1] * toRadians, d.max[2] * toRadians);
            // The bone reaches its first child.
            ax.m_Length = 0;
            // Searches all the avatar's nodes, so a child that is not a human bone counts as well.
            // Children follow their parent in pre-order, hence the start at the next index. A bone
            // without children keeps length 0.
            for (uint32_t c = static_cast<uint32_t>(d.node) + 1; c < count; ++c)
                if (nodes[c].parent == d.node)
                {
                    ax.m_Length = rz::math::length(nodes[c].local.t);
                    break;
                }
            // Axes are numbered in human bone order, which can differ from node order, so the node
            // has to record which entry is its own.
            hs->m_Node[h].m_AxesId = static_cast<int32_t>(axes++);
        }
        human->m_Skeleton = hs;
        human->m_FeetSpacing = feetSpacing;
        human->m_SkeletonPose = hp;
        human->m_LeftHand = alloc.Construct<rz::human::Hand>(4);
        human->m_RightHand = alloc.Construct<rz::human::Hand>(4);
        // The root of the humanoid: the hips, in the prefab's space.
        rz::skeleton::SkeletonPose* global = rz::skeleton::SkeletonPoseCreate(*hs, alloc);
        // `hp` holds each transform relative to its parent. The hips' place below the root needs
        // the transforms above them combined, and only that one entry of `global` is read.
        rz::skeleton::SkeletonPoseLocalToGlobal(*hs, *hp, *global);
        human->m_RootX = global->m_X[human->m_HumanBoneIndex[rz::human::kHips]];
    }

    rz::skeleton::Skeleton* rootSkeleton = nullptr;
    rz::skeleton::SkeletonPose* rootPose = nullptr;
    // A separate root motion skeleton is made only for an avatar that is not humanoid. It copies
    // the full skeleton with its order, so `rootMotion` is a valid index in it too.
    if (rootMotion >= 0 && !humanoid)
    {
        rootSkeleton = rz::skeleton::SkeletonCreate(count, 0, alloc);
        rz::skeleton::SkeletonCopy(*skeleton, *rootSkeleton);
        rootPose = rz::skeleton::SkeletonPoseCreate(*rootSkeleton, alloc);
        rz::skeleton::SkeletonPoseCopy(*pose, *rootPose);
    }
    rz::animation::AvatarConstant* constant = rz::animation::CreateAvatarConstant(
        skeleton, pose, defaultPose, human, rootSkeleton, rootMotion, rootMotion >= 0 ? nodes[static_cast<size_t>(rootMotion)].local : xform(), alloc);
    if (!constant)
    {
        error = "the avatar constant cannot be made";
        return nullptr;
    }
    // The pose is not among the arguments of CreateAvatarConstant, so it is attached here; it
    // stays null when no root motion skeleton was made.
    constant->m_RootMotionSkeletonPose = rootPose;
    // Name ids: the hash of each node's own name.
    if (uint32_t* names = alloc.ConstructArray<uint32_t>(count, 4))
    {
        // These hash the last name only, unlike `m_ID`: for "Hips/Spine" the name id is that of
        // "Spine". Transforms with equal names share a name id while their path ids come from
        // different paths.
        for (uint32_t i = 0; i < count; ++i)
            names[i] = ComputeCRC32(nodes[i].name.data(), nodes[i].name.size());
        constant->m_SkeletonNameIDArray = names;
        constant->m_SkeletonNameIDCount = count;
    }
    // Runs once the constant has all its parts and before the avatar receives it. A non-null
    // result is the text of the problem.
    if (const char* problem = rz::animation::AvatarConstantCheckIndices(*constant))
    {
        error = std::string("field prefab: ") + problem;
        return nullptr;
    }
    // The size is measured from the finished constant, so anything added to it must be set before
    // this call.
    avatar->SetAvatarConstant(constant, MeasureAvatarConstantBlob(*constant, alloc));
    avatar->SetTOS(tos);
    return avatar;
}
