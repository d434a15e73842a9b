#pragma once
// What the line renderer bindings ask of the module that draws lines: the position
// list and the two widths of a line renderer component. Until a module installs
// itself no line renderer exists and the bindings do nothing.
#include <cstdint>

#include "Runtime/Core/Math/Vector3.h"

class Object;

class ILineRendererModule
{
public:
    virtual ~ILineRendererModule() = default;
    virtual int32_t GetPositionCount(Object& line) = 0;
    // Each marks the line for a rebuild.
    virtual void SetWidths(Object& line, float start, float end) = 0;
    virtual void SetPositionCount(Object& line, int32_t count) = 0;
    virtual void SetPosition(Object& line, int32_t index, const Vector3f& position) = 0;
};

void SetLineRendererModule(ILineRendererModule* module);
ILineRendererModule* GetLineRendererModule();
