#pragma once
// The procedural module's classes: the package, the material and the texture.
void AddProceduralModuleClasses();
// The module's classes and those of the shader module they build on.
void InitializeProceduralModuleClasses();
