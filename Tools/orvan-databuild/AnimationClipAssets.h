#pragma once
// Clips described in the assets: "<Name>.anim.json" under Assets/Resources
// becomes an AnimationClip named after the file:
//   {"legacy": true, "sampleRate": 60, "wrapMode": "loop",      (default, once, loop, pingpong, clampforever)
//    "curves": [{"kind": "position", "path": "Child",            (rotation, euler, position, scale, float)
//                "keys": [{"time": 0, "value": [0, 0, 0], "tangents": "linear"},   (linear, flat, smooth)
//                         {"time": 1, "value": [1, 0, 0], "inSlope": [1, 0, 0], "outSlope": [1, 0, 0]}]},
//               {"kind": "float", "path": "", "class": "Renderer", "attribute": "material._Color.r", "keys": [...]},
//               {"kind": "float", "class": "MonoBehaviour", "script": "Game.Glow", "attribute": "level", "keys": [...]},
//               {"kind": "float", "class": "Animator", "attribute": "Glow", "parameter": true, "keys": [...]},   (animator clips)
//               {"kind": "object", "class": "SpriteRenderer", "attribute": "m_Sprite",       (legacy clips; "script" as above)
//                "keys": [{"time": 0, "object": "Assets/Resources/Sprites/A.png"}, {"time": 1, "object": null}]}],
//    "events": [{"time": 0.5, "function": "OnBeat", "data": "", "float": 0, "int": 0,
//                "object": "Assets/Resources/Textures/Checker.png"}],   (optional: an asset built before clips)
//    "target": "Assets/Resources/Samples/Mannequin.prefab.json"}   (optional: every curve path names one of its transforms)
// "legacy": false makes a clip for the animator: it also gets its muscle clip (MuscleClipBuild.h),
// looping by "loopTime" (by default when the wrap mode loops); its float curves may be
// "dense": true; its rotations are "rotation" curves (no "euler"); its animator curves name
// channels, or with "parameter": true a float parameter of each controller that plays it.
// A key's value is a number for float curves, 3 numbers (euler degrees, position,
// scale) or 4 (a rotation quaternion, x y z w). Keys must be in increasing time.
#include <cstdint>
#include <functional>
#include <string>

#include "Runtime/Objects/BaseObject.h"

class AnimationClip;
class SerializedFileBuilder;

bool IsAnimationClipDescription(const std::string& relativePath);
// An asset by its path under Assets/ (already built), for the events' object arguments.
using ClipAssetLookup = std::function<bool(const std::string& path, InstanceID& id)>;
// The script asset of a script component class by its full name ("Game.Glow").
using ClipScriptLookup = std::function<bool(const std::string& className, InstanceID& id)>;
// Null with the reason ("field curves[0].keys[1].time: ...") in `error`.
AnimationClip* BuildAnimationClipFromDescription(SerializedFileBuilder& file, int64_t localIdentifier, const std::string& name,
                                                 const std::string& json, const std::string& assetsFolder, std::string& error,
                                                 const ClipAssetLookup& findAsset = {}, const ClipScriptLookup& findScript = {});
