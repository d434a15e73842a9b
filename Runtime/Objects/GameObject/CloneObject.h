#pragma once
// Copies of objects at run time; each clone is named after its source with
// "(Clone)" appended. The answer is null when the clone's Awake (or its new
// parent's children-changed message) destroyed it.
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Objects/BaseObject.h"

class Transform;

Object* CloneObject(Object& source);
Object* CloneObjectWithParent(Object& source, Transform& parent, bool worldPositionStays);
Object* InstantiateObject(Object& source, const Vector3f& position, const Quaternionf& rotation);
// The same, with `ready(clone, context)` run on the placed clone before anything
// of it awakes (network instantiation hands out view IDs there).
typedef void (*CloneReadyFunction)(Object& clone, void* context);
Object* InstantiateObject(Object& source, const Vector3f& position, const Quaternionf& rotation, CloneReadyFunction ready, void* context);
Object* InstantiateObjectWithParent(Object& source, Transform& parent, const Vector3f& position, const Quaternionf& rotation);
Transform* GetTransformOfObjectForClone(Object* object);
