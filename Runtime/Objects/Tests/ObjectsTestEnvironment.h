#pragma once
// Test doubles for producible classes, registered under class identifiers the
// module does not implement, and the one-time class start-up of the test program.
#include "Runtime/Objects/EditorExtension.h"
#include "Runtime/Objects/NamedObject.h"

// Registered as "TextAsset" (49, listed under NamedObject).
class TestAsset : public EditorExtension
{
    ORVAN_DECLARE_OBJECT_AS(TestAsset, EditorExtension, TextAsset)
public:
    static int s_Destroyed;
    int cleanups = 0;
    void CleanupBeforeDestroy() override { ++cleanups; }

protected:
    TestAsset(MemoryLabel label, ObjectCreationMode mode) : EditorExtension(label, mode) {}
    ~TestAsset() override { ++s_Destroyed; }
};

// A producible named object, registered as "Material" (21, listed under NamedObject).
class TestMaterial : public NamedObject
{
    ORVAN_DECLARE_OBJECT_AS(TestMaterial, NamedObject, Material)
protected:
    TestMaterial(MemoryLabel label, ObjectCreationMode mode) : NamedObject(label, mode) {}
    ~TestMaterial() override {}
};

void EnsureObjectsTestClasses();

// The scene graph tests' component doubles (GameObject/Tests/SceneTestClasses.cpp).
void AddSceneTestClassImplementations();
