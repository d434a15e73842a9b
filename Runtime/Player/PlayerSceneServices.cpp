// The object model's side of start-up and shutdown: messages to every active
// game object and the destruction the cleanup passes use. Installed when the
// engine starts unless something else filled those entries first.
#include "Runtime/Objects/GameObject/GameObject.h"
#include "Runtime/Objects/GameObject/GameObjectUtility.h"
#include "Runtime/Objects/GameObject/SceneMessages.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Player/PlayerEngineServices.h"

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

    // Components leave their game object, and a game object takes its hierarchy along.
    void DestroyForCleanup(Object* o) { DestroyObjectChecked(o, true); }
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
}
