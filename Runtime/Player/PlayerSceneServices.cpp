// The object model's side of start-up and shutdown: messages to every active
// game object and the destruction the cleanup passes use; and its side of the
// frame: the update lists, the delayed calls and the native plugin messages.
// Installed when the engine starts unless something else filled those entries first.
#include "Runtime/Objects/Behaviour/BehaviourManager.h"
#include "Runtime/Objects/DelayedCall/DelayedCallManager.h"
#include "Runtime/Objects/GameObject/GameObject.h"
#include "Runtime/Objects/GameObject/GameObjectUtility.h"
#include "Runtime/Objects/GameObject/SceneMessages.h"
#include "Runtime/Objects/NativeMessages/NativeMessages.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Player/PlayerEngineServices.h"
#include "Runtime/Player/PlayerLoop.h"

#include <cstring>

namespace
{
    const MessageIdentifier* MessageNamed(const char* name)
    {
        for (const MessageIdentifier* m : {&kMessageOnApplicationPause, &kMessageOnApplicationFocus, &kMessageOnApplicationQuit})
            if (std::strcmp(m->messageName, name) == 0)
                return m;
        return nullptr;
    }

    void SendToAllActiveGameObjects(const char* name, const bool* argument)
    {
        const MessageIdentifier* message = MessageNamed(name);
        if (!message)
            return;
        MessageData data;
        if (argument)
        {
            data.type = MessageIdentifier::kBool;
            data.boolValue = *argument;
        }
        SendMessageToAllActiveGameObjects(*message, data);
    }

    int RootGameObjectKind(Object* o)
    {
        if (!o->IsDerivedFrom(ClassID(GameObject)))
            return 0;
        Transform* t = static_cast<GameObject*>(o)->GetTransform();
        if (!t)
            return 1;
        return t->GetParent() ? 0 : 2;
    }

    // Components leave their game object, and a game object takes its hierarchy along. A
    // transform is never destroyed alone: it goes with its game object, in this pass or a
    // later one (a kept game object's transform is not kept by a mark of its own).
    void DestroyForCleanup(Object* o)
    {
        if (o->IsDerivedFrom(ClassID(Transform)) && static_cast<Transform*>(o)->GetGameObjectPtr())
            return;
        DestroyObjectChecked(o, true);
    }

    void RunDelayedCalls(int mode)
    {
        if (DelayedCallManager* m = GetDelayedCallManagerPtr())
            m->Update(mode);
    }
    void FixedBehaviourUpdate() { GetFixedBehaviourManager().Update(); }
    void BehaviourUpdate() { GetBehaviourManager().Update(); }
    void LateBehaviourUpdate() { GetLateBehaviourManager().Update(); }
    void UpdateManagerUpdate() { GetUpdateManager().Update(); }
    void DeliverPluginMessages() { DeliverNativeMessages(); }
}

void InstallSceneEngineServices()
{
    PlayerEngineServices& e = GetPlayerEngineServices();
    if (!e.sendMessageToEveryone)
        e.sendMessageToEveryone = &SendToAllActiveGameObjects;
    if (!e.rootGameObjectKind)
        e.rootGameObjectKind = &RootGameObjectKind;
    if (!e.destroyObjectForCleanup)
        e.destroyObjectForCleanup = &DestroyForCleanup;

    PlayerLoopServices& loop = GetPlayerLoopServices();
    if (!loop.delayedCalls)
        loop.delayedCalls = &RunDelayedCalls;
    if (!loop.fixedBehaviourUpdate)
        loop.fixedBehaviourUpdate = &FixedBehaviourUpdate;
    if (!loop.behaviourUpdate)
        loop.behaviourUpdate = &BehaviourUpdate;
    if (!loop.lateBehaviourUpdate)
        loop.lateBehaviourUpdate = &LateBehaviourUpdate;
    if (!loop.deliverPluginMessages)
        loop.deliverPluginMessages = &DeliverPluginMessages;
    if (!loop.updateManagerUpdate)
        loop.updateManagerUpdate = &UpdateManagerUpdate;
}
