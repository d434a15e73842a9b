#pragma once
#include <vector>
// What script code asks of engine objects that needs no script object: delayed
// and immediate destruction, unloading, the candidate walk of the object search,
// the objects kept over scene loads and the table of foreign threads attached
// to the scripting runtime.
#include <cstdint>

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Objects/BaseObject.h"

class GameObject;

// Destroys the object of the instance ID when the delay has passed (delayed-call
// mode 67). The object stays until then.
void DestroyObjectDelayed(Object* object, float delaySeconds);
// Destroy from script code: with no delay, behaviours stop at once (a game
// object's own and those of its direct children); the destruction is delayed.
void DestroyObjectFromScripting(InstanceID instanceID, float delaySeconds);
void DestroyObjectImmediateFromScripting(Object* object);
void UnloadAssetFromScripting(Object* object);

// The object search: every loaded object deriving from the class, by instance
// ID, without those the mode leaves out (0: hidden from search; 1: those too,
// persistent ones and objects of inactive game objects; 2: none left out).
enum FindObjectsMode : int32_t
{
    kFindIncludingAssets = 0,
    kFindSceneObjectsActive = 1,
    kFindEverything = 2,
};
void CollectObjectsForSearch(int32_t classID, int32_t mode, dynamic_array<Object*>& out);

// Keeps the object's game object over scene loads; false (with the warning)
// for an object that is not a root game object or a component on one.
bool DontDestroyOnLoadFromScripting(Object* object);
const std::vector<InstanceID>& GetDontDestroyOnLoadInstanceIDs();
void ClearDontDestroyOnLoadInstanceIDs();

// Foreign threads calling into script code: at most four at a time, nested
// attaches of one thread share one slot. Attach answers null when all four are
// taken; Detach answers whether the calling thread had a slot.
struct ScriptingThreadAttachment;
ScriptingThreadAttachment* AttachScriptingThread();
bool DetachScriptingThread();
