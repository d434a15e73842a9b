#pragma once
// Registrations of the value-type bindings, one per script class: maths, colour space, noise,
// layer names, hash text, the global random generator, script-owned animation curves, rect
// offsets and RectTransform.
void RegisterBoundsBindings();
void RegisterHash128Bindings();
void RegisterLayerMaskBindings();
void RegisterMathfBindings();
void RegisterMatrix4x4Bindings();
void RegisterQuaternionBindings();
void RegisterVector3Bindings();
// All seven above.
void RegisterMathBindings();
void RegisterRandomBindings();
void RegisterCurveBindings();
void RegisterGradientBindings();
void RegisterJsonUtilityBindings();
// RectOffset and RectTransform.
void RegisterRectBindings();
// OrvanEngine.Transform.
void RegisterTransformBindings();
