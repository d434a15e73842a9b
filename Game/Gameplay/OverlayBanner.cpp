#include "Game/Gameplay/OverlayBanner.h"

#include <cmath>
#include <vector>

#include "ScriptApi/Canvas.h"
#include "ScriptApi/Debug.h"
#include "ScriptApi/Font.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Mesh.h"
#include "ScriptApi/RectTransform.h"
#include "ScriptApi/Resources.h"
#include "ScriptApi/Screen.h"
#include "ScriptApi/Shader.h"
#include "ScriptApi/System.h"
#include "ScriptApi/TextGenerator.h"
#include "ScriptApi/Texture.h"
#include "ScriptApi/TypeOf.h"

namespace Game
{
using namespace OrvanEngine;

namespace
{
Ref<GameObject> NewCanvasChild(const char* name, const Ref<GameObject>& canvas)
{
    Ref<GameObject> go = New<GameObject>(name);
    go->AddComponent(TypeOf<RectTransform>());
    go->get_transform()->SetParent(canvas->get_transform(), false);
    return go;
}

// Quads of four vertices each, drawn as two triangles.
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
} // namespace

void OverlayBanner::Start()
{
    Ref<GameObject> canvasObject = New<GameObject>("Overlay Canvas");
    canvasObject->AddComponent(TypeOf<RectTransform>());
    Ref<Canvas> canvas = canvasObject->AddComponent<Canvas>();
    if (!canvas)
        return;
    canvas->set_renderMode(RenderMode::ScreenSpaceOverlay);
    // The overlay's space has its origin at the screen's centre, one unit a pixel.
    const Vector2 centre(float(Screen::get_width() / 2), float(Screen::get_height() / 2));
    const Ref<Material> material = Canvas::GetDefaultCanvasMaterial();

    Ref<Texture2D> texture = Resources::Load<Texture2D>("Textures/Checker");
    if (texture)
    {
        Ref<CanvasRenderer> image = NewCanvasChild("Image", canvasObject)->AddComponent<CanvasRenderer>();
        const float x0 = imageCorner.x - centre.x, y0 = imageCorner.y - centre.y;
        const float x1 = x0 + imageSize, y1 = y0 + imageSize;
        Ref<Mesh> quad = New<Mesh>();
        quad->set_vertices(Array<Vector3>::From({Vector3(x0, y0, 0), Vector3(x0, y1, 0), Vector3(x1, y1, 0), Vector3(x1, y0, 0)}));
        quad->set_uv(Array<Vector2>::From({Vector2(0, 0), Vector2(0, 1), Vector2(1, 1), Vector2(1, 0)}));
        const Color32 white(255, 255, 255, 255);
        quad->set_colors32(Array<Color32>::From({white, white, white, white}));
        quad->set_triangles(QuadTriangles(1));
        image->SetMesh(quad);
        image->SetMaterial(material, texture);
    }
    else
        Debug::LogError("OverlayBanner: no texture at Textures/Checker");

    Ref<Font> font = Resources::GetBuiltinResource<Font>("Arial.ttf");
    if (!font)
    {
        Debug::LogError("OverlayBanner: no built-in font");
        return;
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
    if (!generator.Populate(String::New(kText), settings))
    {
        Debug::LogError("OverlayBanner: the text did not lay out");
        return;
    }
    // The generator's origin is the box's top left, here the text corner.
    const Vector3 offset(textCorner.x - centre.x, textCorner.y - centre.y, 0);
    Ref<List<UIVertex>> verts = generator.get_verts();
    Ref<List<Vector3>> positions = New<List<Vector3>>(), normals = New<List<Vector3>>();
    Ref<List<Color32>> colors = New<List<Color32>>();
    Ref<List<Vector2>> uv0 = New<List<Vector2>>(), uv1 = New<List<Vector2>>();
    Ref<List<Vector4>> tangents = New<List<Vector4>>();
    CanvasRenderer::SplitUIVertexChannels(verts, positions, colors, uv0, uv1, normals, tangents);
    for (Vector3& p : *positions)
        p = p + offset;
    Ref<Mesh> textMesh = New<Mesh>();
    textMesh->SetVertices(positions);
    textMesh->SetColors(colors);
    textMesh->SetUVs(0, uv0);
    textMesh->set_triangles(QuadTriangles(positions->Count() / 4));
    Ref<CanvasRenderer> label = NewCanvasChild("Label", canvasObject)->AddComponent<CanvasRenderer>();
    Ref<Material> fontMaterial = font->get_material().As<Material>();
    label->SetMesh(textMesh);
    label->SetMaterial(material, fontMaterial ? fontMaterial->get_mainTexture() : Ref<Texture>());

    std::vector<float> pens;
    Ref<List<UICharInfo>> characters = generator.get_characters();
    const int32_t visible = static_cast<int32_t>(std::char_traits<char>::length(kText));
    for (int32_t i = 0; i < characters->Count() && i < visible; ++i)
        pens.push_back((*characters)[i].cursorPos.x + textCorner.x);
    const float lineTop = characters->Count() > 0 ? (*characters)[0].cursorPos.y + textCorner.y : textCorner.y;
    Debug::Log(PenText(lineTop, pens));
}

std::string OverlayBanner::PenText(float lineTop, const std::vector<float>& pens)
{
    std::string s = "OverlayBanner: line top " + std::to_string(int(std::lround(lineTop))) + ", pens";
    for (float x : pens)
        s += " " + std::to_string(int(std::lround(x)));
    return s;
}
} // namespace Game
