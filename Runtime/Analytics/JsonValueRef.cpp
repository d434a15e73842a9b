#include "Runtime/Analytics/JsonValueRef.h"

#include <cmath>
#include <cstring>

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "Runtime/Core/Memory/Memory.h"

namespace OrvanEngine::CloudWebService
{
void* CloudJsonBaseAllocator::Malloc(size_t size)
{
    return size ? ORVAN_MALLOC(kMemCloudService, size) : nullptr;
}

void* CloudJsonBaseAllocator::Realloc(void* original, size_t, size_t newSize)
{
    if (newSize == 0)
    {
        Free(original);
        return nullptr;
    }
    return original ? ORVAN_REALLOC(kMemCloudService, original, newSize) : Malloc(newSize);
}

void CloudJsonBaseAllocator::Free(void* p)
{
    if (p)
        ORVAN_FREE(kMemCloudService, p);
}

JsonValue* JsonValueRef::FindMember(const char* name) const
{
    if (!m_Value || !m_Value->IsObject() || !name)
        return nullptr;
    const size_t length = std::strlen(name);
    const auto first = m_Value->MemberBegin();
    const rapidjson::SizeType count = m_Value->MemberCount();
    for (rapidjson::SizeType i = 0; i < count; ++i)
    {
        auto& member = first[i];
        if (member.name.GetStringLength() == length && std::memcmp(member.name.GetString(), name, length) == 0)
            return &member.value;
    }
    return nullptr;
}

bool JsonValueRef::AddValue(const char* name, JsonValue& value)
{
    if (!m_Value || !m_Document || !m_Value->IsObject() || !name || FindMember(name))
        return false;
    JsonAllocator& a = m_Document->GetAllocator();
    JsonValue key(name, static_cast<rapidjson::SizeType>(std::strlen(name)), a);
    m_Value->AddMember(key, value, a);
    return true;
}

bool JsonValueRef::AddStringMember(const char* name, const char* text)
{
    if (!m_Document)
        return false;
    const char* t = text ? text : "";
    JsonValue v(t, static_cast<rapidjson::SizeType>(std::strlen(t)), m_Document->GetAllocator());
    return AddValue(name, v);
}

bool JsonValueRef::AddIntMember(const char* name, int32_t value)
{
    JsonValue v(value);
    return AddValue(name, v);
}

bool JsonValueRef::AddUIntMember(const char* name, uint32_t value)
{
    JsonValue v(value);
    return AddValue(name, v);
}

bool JsonValueRef::AddUInt64Member(const char* name, uint64_t value)
{
    JsonValue v(value);
    return AddValue(name, v);
}

bool JsonValueRef::AddInt64Member(const char* name, int64_t value)
{
    JsonValue v(value);
    return AddValue(name, v);
}

bool JsonValueRef::AddBoolMember(const char* name, bool value)
{
    JsonValue v(value);
    return AddValue(name, v);
}

bool JsonValueRef::AddDoubleMember(const char* name, double value)
{
    // JSON has no spelling for NaN or infinity; such a value is refused.
    if (!std::isfinite(value))
        return false;
    JsonValue v(value);
    return AddValue(name, v);
}

bool JsonValueRef::AddObjectMember(const char* name, const JsonValueRef& source)
{
    if (!source.m_Value || FindMember(name) || !m_Value || !m_Value->IsObject() || !name || !m_Document)
        return false;
    // A value of another document would keep pointers into that document's pool.
    if (source.m_Document != m_Document)
    {
        JsonValue copy(*source.m_Value, m_Document->GetAllocator());
        source.m_Value->SetNull();
        return AddValue(name, copy);
    }
    return AddValue(name, *source.m_Value);   // AddMember moves and leaves the source null
}

void JsonValueRef::ToString(std::string& out) const
{
    if (!m_Value)
    {
        out = "null";
        return;
    }
    // One buffer and writer per thread, kept between calls: their storage is reused.
    struct TextWriter
    {
        rapidjson::GenericStringBuffer<rapidjson::UTF8<>, rapidjson::CrtAllocator> buffer{nullptr, 256};
        rapidjson::Writer<decltype(buffer), rapidjson::UTF8<>, rapidjson::UTF8<>, rapidjson::CrtAllocator> writer{buffer, nullptr, 512};
    };
    thread_local TextWriter t;
    t.buffer.Clear();
    t.writer.Reset(t.buffer);
    m_Value->Accept(t.writer);
    out.assign(t.buffer.GetString(), t.buffer.GetSize());
}

bool JsonValueRef::TakeMember(const char* name, JsonDocumentBase& destination)
{
    JsonValue* member = FindMember(name);
    if (!member)
        return false;
    if (&destination == m_Document)
    {
        JsonValue moved;
        moved = *member;   // move; the member is left null
        static_cast<JsonValue&>(destination) = moved;
        return true;
    }
    JsonValue copy(*member, destination.GetAllocator());
    member->SetNull();
    static_cast<JsonValue&>(destination) = copy;
    return true;
}

uint32_t JsonValueRef::MemberCount() const
{
    return m_Value && m_Value->IsObject() ? m_Value->MemberCount() : 0;
}

uint32_t JsonValueRef::Size() const
{
    return m_Value && m_Value->IsArray() ? m_Value->Size() : 0;
}

bool JsonValueRef::IsValidIndex(uint32_t index) const
{
    return m_Value && m_Value->IsArray() && index < m_Value->Size();
}

bool JsonValueRef::IsEmpty() const
{
    if (!m_Value)
        return true;
    if (m_Value->IsObject())
        return m_Value->MemberCount() == 0;
    if (m_Value->IsArray())
        return m_Value->Empty();
    return true;
}

bool JsonNumberAsInt64(const JsonValue& v, int64_t& out)
{
    if (v.IsInt64())
    {
        out = v.GetInt64();
        return true;
    }
    if (v.IsUint64())
    {
        out = static_cast<int64_t>(v.GetUint64());
        return true;
    }
    if (v.IsDouble())
    {
        const double d = v.GetDouble();
        if (!std::isfinite(d) || d >= 9223372036854775808.0 || d < -9223372036854775808.0)
            return false;
        out = static_cast<int64_t>(d);
        return true;
    }
    return false;
}

bool JsonValueRef::GetBool(const char* name, bool defaultValue, bool& out) const
{
    const JsonValue* m = FindMember(name);
    if (m && m->IsBool())
    {
        out = m->GetBool();
        return true;
    }
    out = defaultValue;
    return false;
}

bool JsonValueRef::GetInt64(const char* name, int64_t defaultValue, int64_t& out) const
{
    const JsonValue* m = FindMember(name);
    int64_t v = 0;
    if (m && JsonNumberAsInt64(*m, v))
    {
        out = v;
        return true;
    }
    out = defaultValue;
    return false;
}

bool JsonValueRef::GetInt(const char* name, int32_t defaultValue, int32_t& out) const
{
    int64_t v = 0;
    if (GetInt64(name, 0, v))
    {
        out = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v)));
        return true;
    }
    out = defaultValue;
    return false;
}

bool JsonValueRef::GetUInt(const char* name, uint32_t defaultValue, uint32_t& out) const
{
    int64_t v = 0;
    if (GetInt64(name, 0, v))
    {
        out = static_cast<uint32_t>(static_cast<uint64_t>(v));
        return true;
    }
    out = defaultValue;
    return false;
}

bool JsonValueRef::GetString(const char* name, const std::string& defaultValue, std::string& out) const
{
    const JsonValue* m = FindMember(name);
    if (m && m->IsString())
    {
        out.assign(m->GetString(), m->GetStringLength());
        return true;
    }
    out = defaultValue;
    return false;
}

bool JsonValueRef::GetIntAt(uint32_t index, int32_t defaultValue, int32_t& out) const
{
    int64_t v = 0;
    if (IsValidIndex(index) && JsonNumberAsInt64((*m_Value)[index], v))
    {
        out = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v)));
        return true;
    }
    out = defaultValue;
    return false;
}

bool JsonDocument::Parse(const char* text, size_t length)
{
    JsonDocumentBase parsed;
    parsed.Parse(text ? text : "", text ? length : 0);
    if (parsed.HasParseError())
    {
        m_Storage.SetObject();
        return false;
    }
    m_Storage.Swap(parsed);
    return true;
}
}
