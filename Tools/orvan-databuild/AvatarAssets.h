#pragma once
// Avatars described in the assets: "<Name>.avatar.json" under Assets/Resources
// becomes an Avatar asset named after the file:
//   {"prefab": "Assets/Resources/Samples/Mannequin.prefab.json",
//    "rootMotionBone": "Pelvis",                       (optional: a transform path)
//    "human": {"Hips": {"path": "Pelvis", "min": [-40, -40, -40], "max": [40, 40, 40],
//                       "preQ": [0, 0, 0, 1], "postQ": [0, 0, 0, 1]}, ...}}   (optional)
// The avatar skeleton holds every transform of the prefab in pre-order, named by
// the hash of its path below the prefab's root; poses come from the prefab.
// Limits are in degrees; a humanoid maps each bone to one transform.
#include <cstdint>
#include <string>

class Avatar;
class SerializedFileBuilder;

bool IsAvatarDescription(const std::string& relativePath);
// Null with the reason ("field human.LeftUpperArm: ...") in `error` when the
// description cannot make an avatar. The prefab file is read from the assets folder.
Avatar* BuildAvatarFromDescription(SerializedFileBuilder& file, int64_t localIdentifier, const std::string& name, const std::string& json,
                                   const std::string& assetsFolder, std::string& error);
