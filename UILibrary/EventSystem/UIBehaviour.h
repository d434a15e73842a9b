#pragma once
// The base of every component of the UI library: the lifecycle and change hooks the
// engine delivers by name, all doing nothing here, so a subclass overrides only what
// it needs and reaches its base's work by calling it.
#include "ScriptApi/MonoBehaviour.h"

namespace OrvanEngine::UI
{
class UIBehaviour : public MonoBehaviour
{
public:
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual bool IsActive() const { return get_isActiveAndEnabled(); }
    virtual void OnRectTransformDimensionsChange() {}
    virtual void OnBeforeTransformParentChanged() {}
    virtual void OnTransformParentChanged() {}
    virtual void OnDidApplyAnimationProperties() {}
    virtual void OnCanvasGroupChanged() {}
    virtual void OnCanvasHierarchyChanged() {}

    // The native object is gone.
    bool IsDestroyed() const { return Object::CompareObjects(this, nullptr); }
};
} // namespace OrvanEngine::UI
