#pragma once
// Registrations of the value-type bindings: maths, colour space, noise, layer names, hash
// text, the global random generator and script-owned animation curves.
void RegisterMathBindings();
void RegisterRandomBindings();
void RegisterCurveBindings();
void RegisterRectBindings();
