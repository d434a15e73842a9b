/*
 * SetUp gives each test the scene classes and an empty event log; Make and Keep note the instance
 * identifiers of game objects, and TearDown destroys those that still exist.
 */
#pragma once
// The fixture of the scene tests: game objects made through it are destroyed
// with their hierarchies after each test.
#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "Runtime/Objects/GameObject/GameObjectUtility.h"
#include "Runtime/Objects/GameObject/Tests/SceneTestClasses.h"
#include "Runtime/Objects/Transform/Transform.h"

struct SceneTestBase : ::testing::Test
{
    std::vector<InstanceID> created;
    void SetUp() override
    {
        EnsureSceneTestEnvironment();
        SceneEvents().clear();
    }
    void TearDown() override
    {
        // Identifiers are kept instead of pointers because a test, or the destruction of a parent
        // earlier in this loop, may already have removed the object; the lookup then yields null
        // and it is skipped.
        for (InstanceID id : created)
            if (Object* o = FindObjectByInstanceID(id))
                if (o->IsDerivedFrom(ClassID(GameObject)))
                    DestroyObjectChecked(o);
        // Destroying the objects can log events of its own, so the log is emptied after the loop.
        SceneEvents().clear();
    }
    GameObject* Make(const char* name, std::initializer_list<const char*> components = {})
    {
        GameObject* go = MakeGameObject(name, components);
        created.push_back(go->GetInstanceID());
        return go;
    }
    // For objects a test got by other means, such as cloning. The cast is unchecked, so o must be
    // a non-null GameObject.
    GameObject* Keep(Object* o)
    {
        GameObject* go = static_cast<GameObject*>(o);
        created.push_back(go->GetInstanceID());
        return go;
    }
    static void Parent(GameObject& child, GameObject& father) { TransformOf(child).SetParent(&TransformOf(father), false); }
};
