#include "Runtime/UI/RectUtility.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Graphics/Mesh/GeometryHelpers.h"
#include "Runtime/Loading/Resources/BuiltinResourceManager.h"
#include "Runtime/Objects/Transform/RectTransform.h"
#include "Runtime/Serialize/SerializedFile/PersistentManager.h"
#include "Runtime/Serialize/PPtr.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/UI/Canvas.h"

const char* const kDefaultUIMaterialName = "Default UI Material";
const char* const kETC1UIMaterialName = "ETC1 Supported UI Material";

namespace
{
PPtr<Material> s_DefaultUIMaterial;
PPtr<Material> s_ETC1UIMaterial;

// A shader of the built-in resource file by its file name; none when the file is not there or has none of that name.
Shader* FindBuiltinUIShader(const char* fileName)
{
    PersistentManager* pm = GetPersistentManagerPtr();
    if (!pm)
        return nullptr;
    std::vector<int64_t> ids;
    std::vector<int32_t> classes;
    pm->GetLocalIdentifiersAndClassIDsInFile(kBuiltinResourcesPath, ids, classes);
    for (size_t i = 0; i < ids.size() && i < classes.size(); ++i)
        if (classes[i] == Shader::kClassID)
        {
            Shader* s = PPtr<Shader>::FromInstanceID(pm->GetInstanceIDFromPathAndLocalID(kBuiltinResourcesPath, ids[i]));
            if (s && std::strcmp(s->GetAssetName(), fileName) == 0)
                return s;
        }
    return nullptr;
}

Material* MakeUIMaterial(PPtr<Material>& cache, const char* shaderName, const char* builtinFile, const char* materialName)
{
    if (Material* m = cache)
        return m;
    Shader* shader = nullptr;
    if (ScriptMapper* mapper = GetScriptMapper())
        shader = mapper->FindShader(shaderName);
    // A player whose shader-name map does not list it (or that has none) still has
    // the shader in its built-in resource file.
    if (!shader)
        shader = FindBuiltinUIShader(builtinFile);
    if (!shader)
        shader = Shader::GetDefault();
    Material* m = Material::CreateMaterial(shader, 0x3D);
    m->SetName(materialName);
    cache = PPtr<Material>(m);
    return m;
}

float DistanceToSegment(const Vector2f& p, const Vector2f& a, const Vector2f& b)
{
    const Vector2f ab(b.x - a.x, b.y - a.y), ap(p.x - a.x, p.y - a.y);
    const float len2 = ab.x * ab.x + ab.y * ab.y;
    float t = len2 > 0.0f ? (ap.x * ab.x + ap.y * ab.y) / len2 : 0.0f;
    t = std::fmin(std::fmax(t, 0.0f), 1.0f);
    const float dx = a.x + ab.x * t - p.x, dy = a.y + ab.y * t - p.y;
    return std::sqrt(dx * dx + dy * dy);
}

// The sum of the element's ancestors' sub-pixel offsets below the canvas, over the scale.
Vector3f PixelOffset(Transform* element, Transform* canvasTransform, float scale)
{
    Vector3f sum(0, 0, 0);
    for (Transform* t = element ? element->GetParent() : nullptr; t && t != canvasTransform; t = t->GetParent())
    {
        const Vector3f p = t->GetLocalPosition();
        sum.x += std::floor(p.x * scale + 0.4999f) - p.x * scale;
        sum.y += std::floor(p.y * scale + 0.4999f) - p.y * scale;
    }
    return Vector3f(sum.x / scale, sum.y / scale, 0.0f);
}

Vector3f Project(const Matrix4x4f& m, const Vector3f& p)
{
    const float x = m.Get(0, 0) * p.x + m.Get(0, 1) * p.y + m.Get(0, 2) * p.z + m.Get(0, 3);
    const float y = m.Get(1, 0) * p.x + m.Get(1, 1) * p.y + m.Get(1, 2) * p.z + m.Get(1, 3);
    const float z = m.Get(2, 0) * p.x + m.Get(2, 1) * p.y + m.Get(2, 2) * p.z + m.Get(2, 3);
    const float w = m.Get(3, 0) * p.x + m.Get(3, 1) * p.y + m.Get(3, 2) * p.z + m.Get(3, 3);
    if (std::fabs(w) <= 1e-7f)
        return Vector3f(0, 0, 0);
    return Vector3f(x / w, y / w, z / w);
}

struct Snapper
{
    Matrix4x4f m, inverse;
    float scale = 1.0f;
    Vector2f origin;
    Vector2f Snap(const Vector3f& p) const
    {
        const Vector3f q = Project(m, p);
        const float x = (origin.x + std::floor(scale * q.x - origin.x + 0.5f)) / scale;
        const float y = (origin.y + std::floor(scale * q.y - origin.y + 0.5f)) / scale;
        const Vector3f back = Project(inverse, Vector3f(x, y, q.z));
        return Vector2f(back.x, back.y);
    }
};

// False when the point is to stay as it is.
bool MakeSnapper(Transform* element, Canvas* canvas, Snapper& s, RectTransform*& canvasRect)
{
    if (!element || !canvas || canvas->GetRenderMode() == kCanvasWorld)
        return false;
    s.scale = canvas->GetRootCanvas()->GetScaleFactor();
    if (s.scale == 0.0f)
        return false;
    GameObject* go = canvas->GetGameObjectPtr();
    canvasRect = go ? go->QueryComponent<RectTransform>() : nullptr;
    if (!canvasRect)
        return false;
    s.m = canvasRect->GetWorldToLocalMatrix() * element->GetLocalToWorldMatrix();
    if (!s.m.InvertFull(s.inverse))
        s.inverse = Matrix4x4f::identity;
    const RectTransformRect r = canvasRect->GetRect();
    s.origin = Vector2f(r.x, r.y);
    return true;
}
} // namespace

Material* GetDefaultCanvasMaterial() { return MakeUIMaterial(s_DefaultUIMaterial, "UI/Default", "UI-Default.shader", kDefaultUIMaterialName); }
Material* GetETC1SupportedCanvasMaterial()
{
    return MakeUIMaterial(s_ETC1UIMaterial, "UI/DefaultETC1", "UI-DefaultETC1.shader", kETC1UIMaterialName);
}

bool RectTransformUtility::RectangleContainsScreenPoint(RectTransform* rect, const Vector2f& point, Camera* camera)
{
    if (!rect)
        return false;
    const RectTransformRect r = rect->GetRect();
    const Vector3f local[4] = {Vector3f(r.x, r.y, 0), Vector3f(r.x, r.y + r.height, 0), Vector3f(r.x + r.width, r.y + r.height, 0),
                               Vector3f(r.x + r.width, r.y, 0)};
    const Matrix4x4f toWorld = rect->GetLocalToWorldMatrix();
    Vector3f c[4];
    for (int i = 0; i < 4; ++i)
        c[i] = toWorld.MultiplyPoint3(local[i]);
    if (camera)
    {
        const CameraRay cr = camera->ScreenPointToRay(Vector3f(point.x, point.y, 0));
        Ray ray;
        ray.origin = cr.origin;
        ray.direction = cr.direction;
        return IntersectRayTriangle(ray, c[0], c[1], c[2]) || IntersectRayTriangle(ray, c[0], c[2], c[3]);
    }
    // Beyond every corner on one side it is neither inside nor on an edge (NaN corners
    // compare false and take the full test).
    const auto beyond = [&c](auto side) { return side(c[0]) && side(c[1]) && side(c[2]) && side(c[3]); };
    if (beyond([&point](const Vector3f& k) { return point.x < k.x; }) || beyond([&point](const Vector3f& k) { return point.x > k.x; }) ||
        beyond([&point](const Vector3f& k) { return point.y < k.y; }) || beyond([&point](const Vector3f& k) { return point.y > k.y; }))
        return false;
    // Even-odd crossings over the four edges; outside, only a point on an edge counts.
    bool inside = false;
    for (int i = 0, j = 3; i < 4; j = i++)
        if ((c[i].y > point.y) != (c[j].y > point.y) && point.x < (c[j].x - c[i].x) * (point.y - c[i].y) / (c[j].y - c[i].y) + c[i].x)
            inside = !inside;
    if (inside)
        return true;
    float nearest = std::numeric_limits<float>::infinity();
    for (int i = 0, j = 3; i < 4; j = i++)
        nearest = std::fmin(nearest, DistanceToSegment(point, Vector2f(c[j].x, c[j].y), Vector2f(c[i].x, c[i].y)));
    return nearest == 0.0f;
}

Vector2f RectTransformUtility::PixelAdjustPoint(const Vector2f& point, Transform* element, Canvas* canvas)
{
    Snapper s;
    RectTransform* canvasRect = nullptr;
    if (!MakeSnapper(element, canvas, s, canvasRect))
        return point;
    const Vector3f o = PixelOffset(element, canvasRect, s.scale);
    return s.Snap(Vector3f(point.x + o.x, point.y + o.y, o.z));
}

RectTransformRect RectTransformUtility::PixelAdjustRect(RectTransform* rect, Canvas* canvas)
{
    if (!rect)
        return RectTransformRect{0, 0, 0, 0};
    const RectTransformRect r = rect->GetRect();
    Snapper s;
    RectTransform* canvasRect = nullptr;
    if (!MakeSnapper(rect, canvas, s, canvasRect))
        return r;
    const Vector3f o = PixelOffset(rect, canvasRect, s.scale);
    const Vector2f left = s.Snap(Vector3f(r.x + o.x, r.y + r.height / 2 + o.y, o.z));
    const Vector2f bottom = s.Snap(Vector3f(r.x + r.width / 2 + o.x, r.y + o.y, o.z));
    const Vector2f right = s.Snap(Vector3f(r.x + r.width + o.x, r.y + r.height / 2 + o.y, o.z));
    const Vector2f top = s.Snap(Vector3f(r.x + r.width / 2 + o.x, r.y + r.height + o.y, o.z));
    return RectTransformRect{left.x, bottom.y, right.x - left.x, top.y - bottom.y};
}
