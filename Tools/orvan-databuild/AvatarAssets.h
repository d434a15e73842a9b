#pragma once
// Avatars described in the assets: "<Name>.avatar.json" under Assets/Resources
// becomes an Avatar asset named after the file:
//   {"prefab": "Assets/Resources/Samples/Mannequin.prefab.json",
//    "rootMotionBone": "Pelvis",                       (optional: a transform path)
//    "human": {"Hips": {"path": "Pelvis", "min": [-40, -40, -40], "max": [40, 40, 40],
//                       "preQ": [0, 0, 0, 1], "postQ": [0, 0, 0, 1]}, ...},   (optional)
//    "leaves": ["Crest"]}                              (optional: transform paths)
// The avatar skeleton holds every transform of the prefab in pre-order, named by
// the hash of its path below the prefab's root; poses come from the prefab. The
// transforms it leaves, and all below them, are no nodes: an animator posing the
// skeleton itself never writes them, so another player (legacy clips) may.
// Limits are in degrees; a humanoid maps each bone to one transform.
#include <cstdint>
#include <set>
#include <string>

class Avatar;
class SerializedFileBuilder;

bool IsAvatarDescription(const std::string& relativePath);
// Null with the reason ("field human.LeftUpperArm: ...") in `error` when the
// description cannot make an avatar. The prefab file is read from the assets folder.
Avatar* BuildAvatarFromDescription(SerializedFileBuilder& file, int64_t localIdentifier, const std::string& name, const std::string& json,
                                   const std::string& assetsFolder, std::string& error);
// The own names of the skeleton's nodes the description makes (those an animator posing its
// skeleton itself follows with its root's children of the same names); false with the reason.
bool AvatarSkeletonNames(const std::string& json, const std::string& assetsFolder, std::set<std::string>& names, std::string& error);
