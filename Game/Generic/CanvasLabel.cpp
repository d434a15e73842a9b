/*
 * Builds a text label on a canvas by hand: AddCanvasLabel lays the text out with a TextGenerator,
 * TextQuadMesh turns the result into a mesh with the indices from QuadTriangles, and a
 * CanvasRenderer on a new child draws it. The same layout also yields the pen positions reported
 * to the caller.
 */
#include "Game/Generic/CanvasLabel.h"

#include <string>

#include "ScriptApi/Canvas.h"
#include "ScriptApi/Debug.h"
#include "ScriptApi/Font.h"
#include "ScriptApi/Mesh.h"
#include "ScriptApi/RectTransform.h"
#include "ScriptApi/Resources.h"
#include "ScriptApi/Screen.h"
#include "ScriptApi/TextGenerator.h"
#include "ScriptApi/Texture.h"
#include "ScriptApi/TypeOf.h"

namespace Game
{
using namespace OrvanEngine;

Ref<GameObject> NewCanvasChild(const char* name, const Ref<GameObject>& canvas)
{
    Ref<GameObject> go = New<GameObject>(name);
    go->AddComponent(TypeOf<RectTransform>());
    // False keeps the child's local values instead of its world placement, so it sits relative to
    // the canvas.
    go->get_transform()->SetParent(canvas->get_transform(), false);
    return go;
}

Ref<Mesh> TextQuadMesh(TextGenerator& generator, Vector3 offset)
{
    Ref<List<Vector3>> positions = New<List<Vector3>>(), normals = New<List<Vector3>>();
    Ref<List<Color32>> colors = New<List<Color32>>();
    Ref<List<Vector2>> uv0 = New<List<Vector2>>(), uv1 = New<List<Vector2>>();
    Ref<List<Vector4>> tangents = New<List<Vector4>>();
    // The split fills all the lists, but only positions, colours and the first texture coordinates
    // go into the mesh.
    CanvasRenderer::SplitUIVertexChannels(generator.get_verts(), positions, colors, uv0, uv1, normals, tangents);
    for (Vector3& p : *positions)
        p = p + offset;
    Ref<Mesh> mesh = New<Mesh>();
    mesh->SetVertices(positions);
    mesh->SetColors(colors);
    mesh->SetUVs(0, uv0);
    mesh->set_triangles(QuadTriangles(positions->Count() / 4));
    return mesh;
}

// Quad 1 starts at vertex 4 and gives 4, 5, 6 and 6, 7, 4: two triangles with the same winding
// that share the diagonal 4 to 6.
Ref<Array<int32_t>> QuadTriangles(int32_t quads)
{
    Ref<Array<int32_t>> t = New<Array<int32_t>>(quads * 6);
    for (int32_t q = 0; q < quads; ++q)
    {
        const int32_t b = q * 4;
        const int32_t corners[6] = {b, b + 1, b + 2, b + 2, b + 3, b};
        for (int32_t k = 0; k < 6; ++k)
            (*t)[q * 6 + k] = corners[k];
    }
    return t;
}

// Both failures return before the child is created, so they leave the canvas and `line` untouched.
// The mesh is placed relative to the centre, the pens in screen pixels: with corner (100, 500) and
// centre (640, 360) the mesh moves by (-540, 140), while a cursor x of 12 is reported as 112.
bool AddCanvasLabel(const Ref<GameObject>& canvas, const char* name, const char* text, int32_t fontSize, Vector2 corner, Vector2 centre,
                    const Ref<Material>& material, const char* owner, CanvasLabelLine& line)
{
    Ref<Font> font = Resources::GetBuiltinResource<Font>("Arial.ttf");
    if (!font)
    {
        Debug::LogError(std::string(owner) + ": no built-in font");
        return false;
    }
    TextGenerationSettings settings;
    settings.font = font;
    settings.fontSize = fontSize;
    settings.color = Color(1, 1, 1, 1);
    settings.textAnchor = 0;   // upper left
    settings.pivot = Vector2(0, 1);
    settings.generationExtents = Vector2(float(Screen::get_width()), float(fontSize * 2));
    settings.horizontalOverflow = 1;
    settings.verticalOverflow = 1;
    TextGenerator generator;
    if (!generator.Populate(String::New(text), settings))
    {
        Debug::LogError(std::string(owner) + ": the text did not lay out");
        return false;
    }
    // The generator's origin is the box's top left, here the text corner.
    Ref<Mesh> textMesh = TextQuadMesh(generator, Vector3(corner.x - centre.x, corner.y - centre.y, 0));
    Ref<CanvasRenderer> label = NewCanvasChild(name, canvas)->AddComponent<CanvasRenderer>();
    Ref<Material> fontMaterial = font->get_material().As<Material>();
    label->SetMesh(textMesh);
    // The glyphs live in the font's own texture, so the caller's material is drawn with that
    // texture.
    label->SetMaterial(material, fontMaterial ? fontMaterial->get_mainTexture() : Ref<Texture>());

    line.pens.clear();
    Ref<List<UICharInfo>> characters = generator.get_characters();
    // Limits the pens to the text's length, so further entries the generator may report get none.
    const int32_t visible = static_cast<int32_t>(std::char_traits<char>::length(text));
    for (int32_t i = 0; i < characters->Count() && i < visible; ++i)
        line.pens.push_back((*characters)[i].cursorPos.x + corner.x);
    // A text without characters reports the corner itself as its top.
    line.lineTop = characters->Count() > 0 ? (*characters)[0].cursorPos.y + corner.y : corner.y;
    return true;
}
} // namespace Game
