#pragma once
// Registrations of the value-type bindings: maths, colour space, noise, layer names, hash
// text and the global random generator.
void RegisterMathBindings();
void RegisterRandomBindings();
