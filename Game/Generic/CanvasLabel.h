#pragma once
// Drawing on an overlay canvas from code: child objects, quad triangles and a text label in the
// built-in font, whose pen positions the samples report so a check outside the engine can find them.
#include <cstdint>
#include <vector>

#include "ScriptApi/GameObject.h"
#include "ScriptApi/Mesh.h"
#include "ScriptApi/Shader.h"
#include "ScriptApi/System.h"
#include "ScriptApi/TextGenerator.h"
#include "ScriptApi/Vector3.h"
#include "ScriptApi/Vector2.h"

namespace Game
{
// A child of the canvas with a rectangle transform.
OrvanEngine::Ref<OrvanEngine::GameObject> NewCanvasChild(const char* name, const OrvanEngine::Ref<OrvanEngine::GameObject>& canvas);

// Quads of four vertices each, drawn as two triangles.
OrvanEngine::Ref<OrvanEngine::Array<int32_t>> QuadTriangles(int32_t quads);

// The mesh of a laid-out text: the generator's quads moved by `offset` (its origin is the box's top
// left), with their colours and first texture coordinates.
OrvanEngine::Ref<OrvanEngine::Mesh> TextQuadMesh(OrvanEngine::TextGenerator& generator, OrvanEngine::Vector3 offset);

// Where a label's text landed, in screen pixels.
struct CanvasLabelLine
{
    float lineTop = 0;
    std::vector<float> pens;   // the visible characters' pen x
};

// Lays `text` out in the built-in font, its top left at `corner` (screen pixels, the canvas' origin
// at `centre`), and draws it as the canvas child `name`. False, with an error naming `owner`, when
// there is no built-in font or the text does not lay out.
bool AddCanvasLabel(const OrvanEngine::Ref<OrvanEngine::GameObject>& canvas, const char* name, const char* text, int32_t fontSize,
                    OrvanEngine::Vector2 corner, OrvanEngine::Vector2 centre, const OrvanEngine::Ref<OrvanEngine::Material>& material,
                    const char* owner, CanvasLabelLine& line);
} // namespace Game
