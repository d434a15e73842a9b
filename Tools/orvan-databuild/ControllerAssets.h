#pragma once
// Animator controllers described in the assets: "<Name>.controller.json" under
// Assets/Resources becomes an AnimatorController named after the file, its
// controller constant compiled here (nothing at run time builds one):
//   {"parameters": [{"name": "Speed", "type": "Float", "default": 0}, ...],   Float, Int, Bool, Trigger
//    "layers": [{"name": "Base", "weight": 1, "blending": "Override",        or "Additive"
//                "mask": ["Body/Arm", ...],                                   (optional transform paths)
//                "humanMask": ["Left Arm Down-Up", "Left Hand", "Root", ...],  (optional human parts; none: all)
//                "ikPass": false, "sync": "Base", "syncedTiming": false,     (optional)
//                "motions": {"Idle": <motion>},                               (a synced layer's own motions; a state
//                                                                             it does not name has none there)
//                "stateMachine": <machine>}]}
//   <machine>: {"defaultState": "Idle", "states": [<state>], "anyStateTransitions": [<transition>],
//               "stateMachines": [{"name": "Sub", <machine>}],               nested machines, flattened
//               "behaviours": [<behaviour>],                                 told the machine was entered or left
//               "exitTransitions": [{"to": "Land", "conditions": [...]}]}    a nested machine's ways out
//   A transition "to" a nested machine goes through that machine's entry to its "defaultState"; one
//   "to" "Exit" leaves its machine by the first passing exit transition, else re-enters the machine around.
//   <state>: {"name": "Idle", "motion": <motion>, "speed": 1, "speedParameter": "Speed", "tag": "",
//             "writeDefaults": true, "loop": false, "footIK": false, "behaviours": [<behaviour>],
//             "mirror": false, "mirrorParameter": "Flip", "cycleOffset": 0, "cycleOffsetParameter": "Phase",
//             "transitions": [<transition>]}
//   <behaviour>: "Game.X", or {"class": "Game.X", "fields": {"delay": 0.1, ...}} with the fields' values
//   <motion>: "Assets/Resources/Animations/X.anim.json", or a blend tree
//             {"blendTree": "1D" | "SimpleDirectional2D" | "FreeformDirectional2D" | "FreeformCartesian2D" | "Direct",
//              "parameter": "Speed", "parameterY": "...",
//              "children": [{"motion": ..., "threshold": 0 | "position": [x, y] | "parameter": "W"}]}
//   <transition>: {"to": "Move", "conditions": [{"mode": "Greater", "parameter": "Speed", "threshold": 0.1}],
//                  "hasExitTime": false, "exitTime": 0.9, "duration": 0.1, "fixedDuration": false, "offset": 0,
//                  "interruption": "None", "orderedInterruption": true, "canTransitionToSelf": false}
// Every id is the CRC-32 of its name (a state's path is "<layer>.<machine>....<state>");
// the names go to the string table. Condition modes: "If", "IfNot" (Bool, Trigger),
// "Greater", "Less" (Float, Int), "Equals", "NotEqual" (Int).
#include <cstdint>
#include <functional>
#include <string>

#include "Runtime/Objects/BaseObject.h"

class AnimatorController;
class SerializedFileBuilder;
namespace rozezaz::animation
{
struct Blend2dDataConstant;
}

bool IsControllerDescription(const std::string& relativePath);
// Looks up a clip by its asset path.
using ControllerClipLookup = std::function<bool(const std::string& path, InstanceID& id)>;
// Makes the behaviour asset of a state machine behaviour class, its fields set from `fields` (a JSON
// object's text; "{}" for none); false with the reason ("field delay: ..." for a refused field).
using ControllerBehaviourMaker = std::function<bool(const std::string& className, const std::string& fields, InstanceID& id, std::string& reason)>;
// Null with the reason ("field layers[0].stateMachine.states[1].motion: ...") in `error`.
AnimatorController* BuildAnimatorControllerFromDescription(SerializedFileBuilder& file, int64_t localIdentifier, const std::string& name,
                                                           const std::string& json, const ControllerClipLookup& findClip,
                                                           const ControllerBehaviourMaker& makeBehaviour, std::string& error);

// The weight of child i of a freeform cartesian blend at a point, from the pair
// tables the builder writes: the least of 1 - (p - p_i)·v_ij / |v_ij|² over j, at least 0.
float FreeformCartesianChildWeight(const rozezaz::animation::Blend2dDataConstant& data, uint32_t child, float x, float y);
