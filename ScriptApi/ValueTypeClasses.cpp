/*
 * Fills the script class table with the API's value types, handle classes, attributes and a
 * serialization interface. One function walks through them in a single pass, tying each C++ type
 * to its namespace and script name on the builder it is given. Chained calls then add what scripts
 * or the engine look up by name: fields, a base class, flags and methods. No state is kept here;
 * everything goes into the builder.
 */
#include "ScriptApi/ValueTypeClasses.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/AnimationCurve.h"
#include "ScriptApi/Attributes.h"
#include "ScriptApi/Bounds.h"
#include "ScriptApi/Color.h"
#include "ScriptApi/Gradient.h"
#include "ScriptApi/JsonUtility.h"
#include "ScriptApi/Serialization.h"
#include "ScriptApi/Hash128.h"
#include "ScriptApi/Keyframe.h"
#include "ScriptApi/LayerMask.h"
#include "ScriptApi/Matrix4x4.h"
#include "ScriptApi/Quaternion.h"
#include "ScriptApi/Ray.h"
#include "ScriptApi/SmallHelpers.h"
#include "ScriptApi/Rect.h"
#include "ScriptApi/RectOffset.h"
#include "ScriptApi/RectTransform.h"
#include "ScriptApi/Touch.h"
#include "ScriptApi/TreeInstance.h"
#include "ScriptApi/UIVertex.h"

namespace OrvanEngine
{
// The header merely forward-declares the builder, and the member pointers below need complete
// types, so a type added here also needs its own header included above.
void RegisterValueTypeScriptClasses(ScriptImageBuilder& img)
{
    // The components are public fields, so member paths reach into these values
    // ("Transform.position.x"); serialization knows the types by class, not by fields.
    img.ValueType<Vector2>("OrvanEngine", "Vector2").Field("x", &Vector2::x).Field("y", &Vector2::y);
    img.ValueType<Vector3>("OrvanEngine", "Vector3").Field("x", &Vector3::x).Field("y", &Vector3::y).Field("z", &Vector3::z);
    img.ValueType<Vector4>("OrvanEngine", "Vector4").Field("x", &Vector4::x).Field("y", &Vector4::y).Field("z", &Vector4::z).Field("w", &Vector4::w);
    img.ValueType<Quaternion>("OrvanEngine", "Quaternion")
        .Field("x", &Quaternion::x)
        .Field("y", &Quaternion::y)
        .Field("z", &Quaternion::z)
        .Field("w", &Quaternion::w);
    // Entered by name alone: without Field calls, the member paths described above have no
    // components to find in this type. The same goes for Color32, Ray and the other bare entries
    // below.
    img.ValueType<Matrix4x4>("OrvanEngine", "Matrix4x4");
    img.ValueType<Color>("OrvanEngine", "Color").Field("r", &Color::r).Field("g", &Color::g).Field("b", &Color::b).Field("a", &Color::a);
    img.ValueType<Color32>("OrvanEngine", "Color32");
    img.ValueType<Rect>("OrvanEngine", "Rect").Field("x", &Rect::x).Field("y", &Rect::y).Field("width", &Rect::width).Field("height", &Rect::height);
    // Both fields are Vector3 values, whose own components are registered above, so a path can
    // continue from center or extents to x, y or z.
    img.ValueType<Bounds>("OrvanEngine", "Bounds").Field("center", &Bounds::center).Field("extents", &Bounds::extents);
    img.ValueType<Ray>("OrvanEngine", "Ray");
    img.ValueType<LayerMask>("OrvanEngine", "LayerMask");
    img.ValueType<Keyframe>("OrvanEngine", "Keyframe");
    img.ValueType<Touch>("OrvanEngine", "Touch");
    img.ValueType<TouchPhase>("OrvanEngine", "TouchPhase");
    img.ValueType<TouchType>("OrvanEngine", "TouchType");
    img.ValueType<Hash128>("OrvanEngine", "Hash128");
    // This record and the next two are copied as bytes, and their layout is pinned by the
    // assertions beside their declarations.
    img.ValueType<UIVertex>("OrvanEngine", "UIVertex");
    img.ValueType<UICharInfo>("OrvanEngine", "UICharInfo");
    img.ValueType<UILineInfo>("OrvanEngine", "UILineInfo");
    img.ValueType<TreeInstance>("OrvanEngine", "TreeInstance");
    // Sealed is set through Flags here, whereas AssemblyIsEditorAssembly and JsonUtility further
    // down pass their flags as an argument of Class.
    img.Class<AnimationCurve>("OrvanEngine", "AnimationCurve").Flags(kScriptClassSealed);
    img.Class<RectOffset>("OrvanEngine", "RectOffset").Flags(kScriptClassSealed);
    // Base ties this class to Transform. The two getters are entered as instance methods, while
    // SendReapplyDrivenProperties goes through StaticMethod because it is called without an
    // object. The strings are the lookup names, so renaming a C++ method does not rename its
    // entry.
    img.Class<RectTransform>("OrvanEngine", "RectTransform")
        .Base<Transform>()
        .Method("get_anchoredPosition", &RectTransform::get_anchoredPosition)
        .Method("get_sizeDelta", &RectTransform::get_sizeDelta)
        .StaticMethod("SendReapplyDrivenProperties", &RectTransform::SendReapplyDrivenProperties);
    img.ValueType<DrivenRectTransformTracker>("OrvanEngine", "DrivenRectTransformTracker");
    img.ValueType<DrivenTransformProperties>("OrvanEngine", "DrivenTransformProperties");
    img.Class<ImageEffectOpaque>("OrvanEngine", "ImageEffectOpaque");
    img.Class<ImageEffectTransformsToLDR>("OrvanEngine", "ImageEffectTransformsToLDR");
    img.Class<AssemblyIsEditorAssembly>("OrvanEngine", "AssemblyIsEditorAssembly", kScriptClassSealed);
    img.Class<AssetMenuEntryAttribute>("OrvanEngine", "AssetMenuEntryAttribute");
    img.Class<FieldHintAttribute>("OrvanEngine", "FieldHintAttribute");
    img.Class<PropertyAttribute>("OrvanEngine", "PropertyAttribute");
    img.Class<DefaultValueAttribute>("OrvanEngine", "DefaultValueAttribute");
    img.Class<Gradient>("OrvanEngine", "Gradient").Flags(kScriptClassSealed);
    img.Class<SerializeField>("OrvanEngine", "SerializeField");
    img.Class<SerializePrivateVariables>("OrvanEngine", "SerializePrivateVariables");
    // Both callbacks are entered on the interface itself, through pointers to its members, and not
    // on the classes that implement it.
    img.InterfaceClass<ISerializationCallbackReceiver>("OrvanEngine", "ISerializationCallbackReceiver")
        .Method("OnBeforeSerialize", &ISerializationCallbackReceiver::OnBeforeSerialize)
        .Method("OnAfterDeserialize", &ISerializationCallbackReceiver::OnAfterDeserialize);
    // Abstract together with sealed is how .NET metadata describes a static class: it can be
    // neither instantiated nor derived from.
    img.Class<JsonUtility>("OrvanEngine", "JsonUtility", kScriptClassAbstract | kScriptClassSealed);
}
}
