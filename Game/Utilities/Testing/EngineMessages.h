#pragma once
// The 22 engine messages the test framework's components can react to, by
// number: X(number, message name). Components declare a handler per row.
#define GAME_TEST_ENGINE_MESSAGES(X)                                                                                    \
    X(5, OnDestroy) X(4, FixedUpdate) X(3, LateUpdate) X(1, OnEnable) X(2, OnDisable) X(6, OnBecameVisible)              \
    X(7, OnBecameInvisible) X(8, OnApplicationQuit) X(9, OnPreCull) X(10, OnPreRender) X(11, OnPostRender)              \
    X(12, OnWillRenderObject) X(13, OnRenderObject) X(14, OnTransformParentChanged) X(15, OnTransformChildrenChanged)   \
    X(16, OnMouseDown) X(17, OnMouseUp) X(18, OnMouseUpAsButton) X(19, OnMouseEnter) X(20, OnMouseExit)                 \
    X(21, OnMouseOver) X(22, OnMouseDrag)
