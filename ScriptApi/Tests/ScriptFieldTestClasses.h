#pragma once
// Script classes with fields of every kind, for the script-field and JSON tests.
#include <string>
#include <vector>

#include "Platform/ScriptRuntime/ScriptArray.h"
#include "Platform/ScriptRuntime/ScriptString.h"
#include "ScriptApi/AnimationCurve.h"
#include "ScriptApi/Bounds.h"
#include "ScriptApi/Color.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Gradient.h"
#include "ScriptApi/LayerMask.h"
#include "ScriptApi/Matrix4x4.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/Quaternion.h"
#include "ScriptApi/Rect.h"
#include "ScriptApi/RectOffset.h"
#include "ScriptApi/Serialization.h"
#include "ScriptApi/Vector2.h"
#include "ScriptApi/Vector3.h"
#include "ScriptApi/Vector4.h"

namespace fieldtest
{
using namespace OrvanEngine;

std::vector<std::string>& CallbackLog();

enum class Mood : int32_t
{
    Calm = 0,
    Angry = 3
};
enum class Small : uint8_t
{
    A = 1
};
enum class Wide : int16_t
{
    A = 1
};

struct Pair
{
    int32_t a;
    float b;
};

class Item : public ScriptObject, public ISerializationCallbackReceiver
{
public:
    int32_t id = 0;
    Ref<String> label;
    void OnBeforeSerialize() override;
    void OnAfterDeserialize() override;
};

// bool, int, byte, string: the 20-byte layout.
class Basic : public ScriptObject
{
public:
    bool flag = false;
    int32_t number = 0;
    uint8_t byte = 0;
    Ref<String> text;
};

class Base : public ScriptObject
{
public:
    int32_t baseValue = 1;
};

// Every field kind, and the fields the filter leaves out.
class Everything : public Base, public ISerializationCallbackReceiver
{
public:
    bool b = false;
    char16_t c = 0;
    int8_t i8 = 0;
    uint8_t u8 = 0;
    int16_t i16 = 0;
    uint16_t u16 = 0;
    int32_t i32 = 0;
    uint32_t u32 = 0;
    int64_t i64 = 0;
    uint64_t u64 = 0;
    float f = 0;
    double d = 0;
    Ref<String> s;
    Vector2 v2{};
    Vector3 v3{};
    Vector4 v4{};
    Rect rect{};
    Quaternion q{};
    Matrix4x4 m{};
    Bounds bounds{};
    Color color{};
    Color32 color32{};
    LayerMask mask{};
    Mood mood = Mood::Calm;
    Small small = Small::A;
    Ref<OrvanEngine::AnimationCurve> curve;
    Ref<OrvanEngine::Gradient> gradient;
    Ref<RectOffset> offset;
    Ref<OrvanEngine::GameObject> target;
    Pair pair{};
    Ref<Item> item;
    Ref<Array<int32_t>> ints;
    Ref<Array<bool>> flags;
    Ref<List<Ref<String>>> names;
    Ref<List<Vector3>> points;
    Ref<Array<Ref<Item>>> items;
    Ref<Array<Color32>> colors;
    // Left out: private, static, not serialized, unsupported enum, array of arrays.
    int32_t hidden = 5;
    int32_t kept = 6;   // private with SerializeField
    int32_t notSerialized = 7;
    Wide wide = Wide::A;
    Ref<Array<Ref<Array<int32_t>>>> jagged;
    Ref<Everything> self;

    void OnBeforeSerialize() override;
    void OnAfterDeserialize() override;
};

// Nests itself through another class.
class Loop;
class LoopLink : public ScriptObject
{
public:
    Ref<Loop> loop;
};
class Loop : public ScriptObject
{
public:
    Ref<LoopLink> link;
};

// Two versions of one class (same name, in two images) for reading by stored tree.
class ShapeOld : public ScriptObject
{
public:
    int32_t count = 0;
    float ratio = 0;
    int32_t label = 0;
    int32_t removed = 0;
    Vector3 position{};
    bool flag = false;
};
class ShapeNew : public ScriptObject
{
public:
    int32_t added = 42;
    Vector3 position{};
    float count = 0;        // saved as int: converted
    int32_t ratio = 9;      // saved as float: no conversion, keeps 9
    Ref<String> label;      // saved as int: becomes ""
    bool flag = false;
};

// Counts its constructions, for the objects a class-typed field gets made.
class Counted : public ScriptObject
{
public:
    Counted() { ++Constructions(); }
    static int& Constructions();
    int32_t value = 0;
};
class CountedDerived : public Counted
{
};
class CountedHolder : public ScriptObject
{
public:
    int32_t before = 0;
    Ref<Counted> held;
};

// Serializable, without serialized fields: its elements take no stream bytes.
class Empty : public ScriptObject
{
public:
    int32_t hidden = 0;   // private
};
struct EmptyValue
{
};
class EmptyHolder : public ScriptObject
{
public:
    int32_t before = 0;
    Ref<Array<Ref<Empty>>> empties;
    Ref<List<Ref<Empty>>> emptyList;
    Ref<Array<EmptyValue>> emptyValues;
    int32_t after = 0;
};

// Nests itself through another class; each Knot also has a private link first, so
// the first field met at the depth limit is a private one.
class KnotLink;
class Knot : public ScriptObject
{
public:
    Ref<KnotLink> hidden;   // private
    Ref<KnotLink> link;
};
class KnotLink : public ScriptObject
{
public:
    Ref<Knot> knot;
};
// A script component whose fields nest too deep.
class KnotBehaviour : public OrvanEngine::MonoBehaviour
{
public:
    Ref<Knot> knot;
};

// A script component with fields of the common kinds, for files and JSON.
class FieldBehaviour : public OrvanEngine::MonoBehaviour
{
public:
    int32_t level = 1;
    Ref<String> title;
    Vector3 position{};
    Ref<Array<int32_t>> ints;
    Ref<Item> item;
    Ref<Array<Ref<Item>>> items;
    Ref<Array<Ref<Empty>>> empties;
    Ref<OrvanEngine::GameObject> target;
};

// A script component that refers to others of its class, for references between
// the components of one file.
class LinkBehaviour : public OrvanEngine::MonoBehaviour
{
public:
    int32_t number = 0;
    Ref<LinkBehaviour> next;
    Ref<LinkBehaviour> back;
};

class GradientHolder : public ScriptObject
{
public:
    Ref<OrvanEngine::Gradient> gradient;
};

void RegisterFieldTestClasses();
} // namespace fieldtest
