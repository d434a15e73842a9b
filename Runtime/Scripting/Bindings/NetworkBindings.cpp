// A script BitStream points at the state packer of one synchronisation; the
// engine clears the handle when that call returns, and every member then raises
// the null-reference error "CHECK_PTR".
#include "Runtime/Scripting/Bindings/NetworkBindings.h"

#include "Platform/ScriptRuntime/InternalCall.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Runtime/Network/NetworkPing.h"
#include "Runtime/Network/NetworkViewID.h"
#include "Runtime/Network/StatePacker.h"
#include "ScriptApi/Network.h"

namespace oe = OrvanEngine;

namespace netbinding
{
StatePacker& PackerOf(const oe::BitStream* self)
{
    if (!self || self->m_Ptr == 0)
        oe::RaiseNullException("%s", "CHECK_PTR");
    return *reinterpret_cast<StatePacker*>(self->m_Ptr);
}

::NetworkViewID Native(const oe::NetworkViewID& v) { return ::NetworkViewID{uint32_t(v.a), uint32_t(v.b), uint32_t(v.c)}; }

bool Stream_GetIsReading(const oe::BitStream* self) { return PackerOf(self).IsReading(); }
bool Stream_GetIsWriting(const oe::BitStream* self) { return PackerOf(self).IsWriting(); }

void Stream_Serializeb(oe::BitStream* self, int32_t* value)
{
    StatePacker& p = PackerOf(self);
    bool flag = *value != 0;
    p.SerializeBool(flag);
    *value = flag ? 1 : 0;
}

// A byte: the low byte of the script character (the high byte stays).
void Stream_Serializec(oe::BitStream* self, char16_t* value)
{
    StatePacker& p = PackerOf(self);
    char c = char(uint8_t(*value & 0xFF));
    p.SerializeChar(c);
    *value = char16_t((*value & 0xFF00) | uint8_t(c));
}

void Stream_Serializes(oe::BitStream* self, int16_t* value) { PackerOf(self).SerializeShort(*value); }
void Stream_Serializei(oe::BitStream* self, int32_t* value) { PackerOf(self).SerializeInt(*value); }
void Stream_Serializef(oe::BitStream* self, float* value, float maxDelta) { PackerOf(self).SerializeFloat(*value, maxDelta); }

void Stream_Serializeq(oe::BitStream* self, oe::Quaternion* value, float maxDelta)
{
    StatePacker& p = PackerOf(self);
    Quaternionf q(value->x, value->y, value->z, value->w);
    p.SerializeQuaternion(q, maxDelta);
    *value = oe::Quaternion(q.x, q.y, q.z, q.w);
}

void Stream_Serializev(oe::BitStream* self, oe::Vector3* value, float maxDelta)
{
    StatePacker& p = PackerOf(self);
    Vector3f v(value->x, value->y, value->z);
    p.SerializeVector3(v, maxDelta);
    *value = oe::Vector3(v.x, v.y, v.z);
}

void Stream_Serializen(oe::BitStream* self, oe::NetworkViewID* value)
{
    StatePacker& p = PackerOf(self);
    ::NetworkViewID id = Native(*value);
    p.SerializeViewID(id);
    value->a = int32_t(id.levelPrefix);
    value->b = int32_t(id.id);
    value->c = int32_t(id.type);
}

void Stream_SerializeString(oe::BitStream* self, oe::Ref<oe::String>* value)
{
    StatePacker& p = PackerOf(self);
    std::string text = value->IsNullReference() ? std::string() : (*value)->ToUTF8();
    p.SerializeString(text);
    if (p.IsReading())
        *value = oe::String::New(text);
}

void ViewID_GetUnassigned(oe::NetworkViewID* value) { *value = oe::NetworkViewID(); }

oe::Ref<oe::String> ViewID_GetString(const oe::NetworkViewID* value) { return oe::String::New(Native(*value).ToString()); }

oe::Ref<oe::String> Player_GetLocalIP() { return oe::String::New(GetLocalIP()); }

bool ViewID_Compare(const oe::NetworkViewID* a, const oe::NetworkViewID* b) { return Native(*a) == Native(*b); }
} // namespace netbinding

void RegisterNetworkBindings()
{
    RegisterNetworkViewBindings();
    using namespace netbinding;
    oe::RegisterInternalCall("OrvanEngine.BitStream::get_isReading", &Stream_GetIsReading);
    oe::RegisterInternalCall("OrvanEngine.BitStream::get_isWriting", &Stream_GetIsWriting);
    oe::RegisterInternalCall("OrvanEngine.BitStream::Serializeb", &Stream_Serializeb);
    oe::RegisterInternalCall("OrvanEngine.BitStream::Serializec", &Stream_Serializec);
    oe::RegisterInternalCall("OrvanEngine.BitStream::Serializes", &Stream_Serializes);
    oe::RegisterInternalCall("OrvanEngine.BitStream::Serializei", &Stream_Serializei);
    oe::RegisterInternalCall("OrvanEngine.BitStream::Serializef", &Stream_Serializef);
    oe::RegisterInternalCall("OrvanEngine.BitStream::INTERNAL_CALL_Serializeq", &Stream_Serializeq);
    oe::RegisterInternalCall("OrvanEngine.BitStream::INTERNAL_CALL_Serializev", &Stream_Serializev);
    oe::RegisterInternalCall("OrvanEngine.BitStream::INTERNAL_CALL_Serializen", &Stream_Serializen);
    oe::RegisterInternalCall("OrvanEngine.BitStream::Serialize", &Stream_SerializeString);
    oe::RegisterInternalCall("OrvanEngine.NetworkPlayer::Internal_GetLocalIP", &Player_GetLocalIP);
    oe::RegisterInternalCall("OrvanEngine.NetworkViewID::INTERNAL_get_unassigned", &ViewID_GetUnassigned);
    oe::RegisterInternalCall("OrvanEngine.NetworkViewID::INTERNAL_CALL_Internal_GetString", &ViewID_GetString);
    oe::RegisterInternalCall("OrvanEngine.NetworkViewID::INTERNAL_CALL_Internal_Compare", &ViewID_Compare);
}
