/*
 * Turns calls into text so that event tests can compare what ran. Each method appends one line to
 * the list behind EventProbe::Calls(), which the plain targets and the Amount classes share, so
 * the order of lines is the order of calls across objects. RegisterEventTestClasses makes the
 * classes, their methods and their event fields known to the script runtime by name.
 */
#include "ScriptApi/Tests/EventTestClasses.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/GameObject.h"

namespace OrvanEngine::scripttest
{
std::vector<std::string>& EventProbe::Calls()
{
    // Built on the first call and kept until the process ends. Lines stay until a caller clears
    // them through the returned reference.
    static std::vector<std::string> s_Calls;
    return s_Calls;
}

namespace
{
std::string ProbeOwner(const Component& c)
{
    Ref<GameObject> go = c.get_gameObject();
    return go ? ToUTF8(go->get_name()) : std::string("?");
}
std::string ProbeText(const Ref<String>& s) { return s.IsNullReference() ? std::string("null") : ToUTF8(s); }
// A reference can test false without being null, as one to a destroyed object does.
// ReferenceEquals tells the two apart: "null" for no reference, "dead" for one whose object is
// gone.
std::string ProbeText(const Ref<Object>& o) { return o ? ToUTF8(o->get_name()) : ReferenceEquals(o, nullptr) ? std::string("null") : std::string("dead"); }
} // namespace

void EventProbe::OnPing() { Calls().push_back(ProbeOwner(*this) + ".OnPing"); }
void EventProbe::OnValue(int32_t v) { Calls().push_back(ProbeOwner(*this) + ".OnValue " + std::to_string(v)); }
// std::to_string prints six decimals, so 1.5 is recorded as "OnFloat 1.500000".
void EventProbe::OnFloat(float v) { Calls().push_back(ProbeOwner(*this) + ".OnFloat " + std::to_string(v)); }
void EventProbe::OnText(Ref<String> s) { Calls().push_back(ProbeOwner(*this) + ".OnText " + ProbeText(s)); }
void EventProbe::OnFlag(bool b) { Calls().push_back(ProbeOwner(*this) + ".OnFlag " + (b ? "true" : "false")); }
void EventProbe::OnObject(Ref<Object> o) { Calls().push_back(ProbeOwner(*this) + ".OnObject " + ProbeText(o)); }
void EventProbe::OnTransform(Ref<Transform> t) { Calls().push_back(ProbeOwner(*this) + ".OnTransform " + ProbeText(Ref<Object>(t.Get()))); }
// Just the red channel is recorded; the other three do not show in the line.
void EventProbe::OnColor(Color c) { Calls().push_back(ProbeOwner(*this) + ".OnColor " + std::to_string(c.r)); }
// The fixed prefix names the class instead of the game object, which shows which OnAmount ran.
void AmountBase::OnAmount(int32_t v) { EventProbe::Calls().push_back("base.OnAmount " + std::to_string(v)); }
void AmountDerived::OnAmount(Ref<String> s) { EventProbe::Calls().push_back("derived.OnAmount " + ProbeText(s)); }
void PlainTarget::Ping() { EventProbe::Calls().push_back(name + ".Ping"); }
void PlainTarget::Pong() { EventProbe::Calls().push_back(name + ".Pong"); }

void RegisterEventTestClasses()
{
    // EventProbe stands for the whole set: once it has a script class, a repeated call returns
    // before registering the image again.
    if (ScriptClassOf<EventProbe>())
        return;
    ScriptImageBuilder img = RegisterScriptImage("EventTest.dll");
    img.Class<EventProbe>("Test", "EventProbe")
        .Base<MonoBehaviour>()
        .Method("OnPing", &EventProbe::OnPing)
        .Method("OnValue", &EventProbe::OnValue)
        .Method("OnFloat", &EventProbe::OnFloat)
        .Method("OnText", &EventProbe::OnText)
        .Method("OnFlag", &EventProbe::OnFlag)
        .Method("OnObject", &EventProbe::OnObject)
        .Method("OnTransform", &EventProbe::OnTransform)
        .Method("OnColor", &EventProbe::OnColor);
    img.Class<AmountBase>("Test", "AmountBase").Base<MonoBehaviour>().Method("OnAmount", &AmountBase::OnAmount);
    // OnAmount is bound on base and subclass with different parameter types, so the name alone
    // does not identify a method.
    img.Class<AmountDerived>("Test", "AmountDerived").Base<AmountBase>().Method("OnAmount", &AmountDerived::OnAmount);
    img.Class<PlainTarget>("Test", "PlainTarget").Method("Ping", &PlainTarget::Ping).Method("Pong", &PlainTarget::Pong);
    img.Class<DerivedTarget>("Test", "DerivedTarget").Base<PlainTarget>();
    img.Class<EventHolder>("Test", "EventHolder").Base<MonoBehaviour>().Field("onHit", &EventHolder::onHit);
    img.Class<EventOwner>("Test", "EventOwner").Field("onHit", &EventOwner::onHit).Field("onClick", &EventOwner::onClick);
}
} // namespace OrvanEngine::scripttest
