/*
 * Start builds the whole picture in one pass: a coloured cube in the world, then an overlay canvas
 * with a textured quad and a text label, and last one log line saying where they landed. The
 * camera comes first because the label is placed by projecting the cube's centre through it. Each
 * step uses objects made before it, so a failed check ends the pass there, and what was already
 * built stays in the scene. The mesh helper and the report text work from their arguments alone.
 */
#include "Game/Samples/ScriptApiSample.h"

#include "Game/Generic/CanvasLabel.h"

#include <cmath>
#include <cstdio>

#include "ScriptApi/Camera.h"
#include "ScriptApi/Canvas.h"
#include "ScriptApi/Debug.h"
#include "ScriptApi/Font.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Mesh.h"
#include "ScriptApi/RectTransform.h"
#include "ScriptApi/Renderer.h"
#include "ScriptApi/Resources.h"
#include "ScriptApi/Screen.h"
#include "ScriptApi/Shader.h"
#include "ScriptApi/TextGenerator.h"
#include "ScriptApi/Texture.h"
#include "ScriptApi/TypeOf.h"

namespace Game
{
using namespace OrvanEngine;

namespace
{
// A cube of six faces of four vertices, each face wound clockwise seen from outside.
Ref<Mesh> BuildCube(float h)
{
    // Per face: normal, then the four corners from the bottom left, clockwise from outside.
    const Vector3 faces[6][5] = {
        {{0, 0, -1}, {-h, -h, -h}, {-h, h, -h}, {h, h, -h}, {h, -h, -h}},
        {{0, 0, 1}, {h, -h, h}, {h, h, h}, {-h, h, h}, {-h, -h, h}},
        {{-1, 0, 0}, {-h, -h, h}, {-h, h, h}, {-h, h, -h}, {-h, -h, -h}},
        {{1, 0, 0}, {h, -h, -h}, {h, h, -h}, {h, h, h}, {h, -h, h}},
        {{0, 1, 0}, {-h, h, -h}, {-h, h, h}, {h, h, h}, {h, h, -h}},
        {{0, -1, 0}, {-h, -h, h}, {-h, -h, -h}, {h, -h, -h}, {h, -h, h}},
    };
    // Six faces of four vertices make 24, not the cube's 8 corners: a corner belongs to three
    // faces and needs a different normal for each, so it is stored three times.
    Ref<Array<Vector3>> positions = New<Array<Vector3>>(24), normals = New<Array<Vector3>>(24);
    Ref<Array<Vector2>> uv = New<Array<Vector2>>(24);
    Ref<Array<Color32>> colors = New<Array<Color32>>(24);
    // Same corner order as the table above: bottom left, top left, top right, bottom right.
    // Changing one without the other would turn or mirror the texture on the faces.
    const Vector2 corners[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    // Corner k of face f lands at f * 4 + k, so corner 1 of face 2 is vertex 9. All four channels
    // use the same index and so stay in step.
    for (int32_t f = 0; f < 6; ++f)
        for (int32_t k = 0; k < 4; ++k)
        {
            (*positions)[f * 4 + k] = faces[f][1 + k];
            (*normals)[f * 4 + k] = faces[f][0];
            (*uv)[f * 4 + k] = corners[k];
            (*colors)[f * 4 + k] = Color32(255, 255, 255, 255);
        }
    Ref<Mesh> mesh = New<Mesh>();
    mesh->set_name("ScriptApiSample Cube");
    mesh->set_vertices(positions);
    mesh->set_normals(normals);
    mesh->set_uv(uv);
    mesh->set_colors32(colors);
    // The indices refer to the 24 vertices, so they go in after the positions. QuadTriangles gets
    // just the face count, which is why each face's four corners must lie together.
    mesh->set_triangles(QuadTriangles(6));
    return mesh;
}

} // namespace

void ScriptApiSample::Start()
{
    // Fetched before anything is created, so a scene without a main camera gets the error and no
    // half-built objects.
    const Ref<Camera> camera = Camera::get_main();
    if (!camera)
    {
        Debug::LogError("ScriptApiSample: no main camera");
        return;
    }

    // The cube: a mesh filter and a mesh renderer with a material of its own colour.
    Ref<GameObject> cube = New<GameObject>("Sample Cube");
    cube->get_transform()->set_position(cubeCentre);
    Ref<MeshFilter> filter = cube->AddComponent<MeshFilter>();
    Ref<MeshRenderer> renderer = cube->AddComponent<MeshRenderer>();
    // The unlit material asset's shader (a material names its shader, so the data keeps it).
    const Ref<Material> unlit = Resources::Load<Material>("Materials/SampleUnlit");
    if (!filter || !renderer || !unlit || !unlit->get_shader())
    {
        Debug::LogError("ScriptApiSample: no cube components or no unlit material");
        return;
    }
    // The vertices lie around the object's own origin, with the transform supplying the centre.
    // With the defaults the cube is 2 units wide and its near face is at z = 4 - 1 = 3.
    filter->set_sharedMesh(BuildCube(cubeHalfSize));
    // A new material takes just the asset's shader, so the colour set next belongs to this cube
    // and not to the loaded asset.
    Ref<Material> material = New<Material>(unlit->get_shader());
    material->set_color(cubeColor);
    renderer->set_sharedMaterial(material);

    // The overlay canvas; its space has its origin at the screen's centre, a unit a pixel.
    Ref<GameObject> canvasObject = New<GameObject>("Sample Canvas");
    canvasObject->AddComponent(TypeOf<RectTransform>());
    Ref<Canvas> canvas = canvasObject->AddComponent<Canvas>();
    if (!canvas)
        return;
    canvas->set_renderMode(RenderMode::ScreenSpaceOverlay);
    // The division is done on integers: a width of 1025 gives 512, not 512.5. Whole-pixel corners
    // therefore stay whole after the centre is subtracted.
    const Vector2 centre(float(Screen::get_width() / 2), float(Screen::get_height() / 2));
    const Ref<Material> canvasMaterial = Canvas::GetDefaultCanvasMaterial();

    // A 2 x 2 texture: red, green along the bottom row; blue, yellow above.
    Ref<Texture2D> texture = New<Texture2D>(2, 2, TextureFormat::RGBA32, false);
    texture->SetPixels(Array<Color>::From({Color(1, 0, 0, 1), Color(0, 1, 0, 1), Color(0, 0, 1, 1), Color(1, 1, 0, 1)}));
    // Point sampling keeps the four texels as hard-edged blocks, 32 pixels wide at the default
    // size of 64, where blending would smear them together.
    texture->set_filterMode(FilterMode::Point);
    texture->set_wrapMode(TextureWrapMode::Clamp);
    texture->Apply(false, false);
    Ref<CanvasRenderer> image = NewCanvasChild("Sample Image", canvasObject)->AddComponent<CanvasRenderer>();
    // From pixels counted from the bottom left to canvas units counted from the centre. On an 800
    // x 600 screen the corner (40, 40) becomes (-360, -260), and the opposite corner is (-296,
    // -196).
    const float x0 = imageCorner.x - centre.x, y0 = imageCorner.y - centre.y, x1 = x0 + imageSize, y1 = y0 + imageSize;
    Ref<Mesh> quad = New<Mesh>();
    quad->set_vertices(Array<Vector3>::From({Vector3(x0, y0, 0), Vector3(x0, y1, 0), Vector3(x1, y1, 0), Vector3(x1, y0, 0)}));
    quad->set_uv(Array<Vector2>::From({Vector2(0, 0), Vector2(0, 1), Vector2(1, 1), Vector2(1, 0)}));
    const Color32 white(255, 255, 255, 255);
    quad->set_colors32(Array<Color32>::From({white, white, white, white}));
    quad->set_triangles(QuadTriangles(1));
    image->SetMesh(quad);
    image->SetMaterial(canvasMaterial, texture);

    // The label, its top left at the cube's centre on the screen.
    const Vector3 screenPoint = camera->WorldToScreenPoint(cubeCentre);
    // The label starts on a whole pixel, while the report below keeps the unrounded projection.
    const Vector2 labelCorner(std::round(screenPoint.x), std::round(screenPoint.y));
    CanvasLabelLine line;
    // The line's top and pens are read after success alone; a failed label ends Start without a
    // report.
    if (!AddCanvasLabel(canvasObject, "Sample Label", kLabel, fontSize, labelCorner, centre, canvasMaterial, "ScriptApiSample", line))
        return;
    Debug::Log(ReportText(screenPoint, line.lineTop, line.pens));
}

std::string ScriptApiSample::ReportText(Vector3 screenPoint, float lineTop, const std::vector<float>& pens)
{
    // A float printed with two decimals takes at most 43 characters, so two of them, the space and
    // the terminator fit in 96.
    char point[96];
    std::snprintf(point, sizeof(point), "%.2f %.2f", double(screenPoint.x), double(screenPoint.y));
    // A point (400, 300), a line top of 299.6 and pens 400.2 and 415.7 give "cube at 400.00
    // 300.00, line top 300, pens 400 416". With no pens the text ends at the word "pens".
    std::string s = std::string("ScriptApiSample: cube at ") + point + ", line top " + std::to_string(int(std::lround(lineTop))) + ", pens";
    for (float x : pens)
        s += " " + std::to_string(int(std::lround(x)));
    return s;
}
} // namespace Game
