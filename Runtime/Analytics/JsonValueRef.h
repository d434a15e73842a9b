#pragma once
// A reference to one value inside a RapidJSON document; all analytics JSON is built and read
// through it. Adds never replace: the first value of a name wins.
#include <cstdint>
#include <string>

#include <rapidjson/document.h>

namespace OrvanEngine::CloudWebService
{
// Document storage takes its memory from the "CloudService" label.
struct CloudJsonBaseAllocator
{
    static const bool kNeedFree = true;
    void* Malloc(size_t size);
    void* Realloc(void* original, size_t originalSize, size_t newSize);
    static void Free(void* p);
    bool operator==(const CloudJsonBaseAllocator&) const { return true; }
    bool operator!=(const CloudJsonBaseAllocator&) const { return false; }
};

using JsonAllocator = rapidjson::MemoryPoolAllocator<CloudJsonBaseAllocator>;
using JsonValue = rapidjson::GenericValue<rapidjson::UTF8<>, JsonAllocator>;
using JsonDocumentBase = rapidjson::GenericDocument<rapidjson::UTF8<>, JsonAllocator, CloudJsonBaseAllocator>;

class JsonValueRef
{
public:
    JsonValueRef(JsonDocumentBase* document, JsonValue* value) : m_Document(document), m_Value(value) {}
    JsonValueRef(const JsonValueRef& parent, JsonValue* value) : m_Document(parent.m_Document), m_Value(value) {}

    JsonDocumentBase* GetDocument() const { return m_Document; }
    JsonValue* GetValue() const { return m_Value; }

    // Typed adds: only when this is an object without a member of that name.
    bool AddStringMember(const char* name, const char* text);
    bool AddStringMember(const char* name, const std::string& text) { return AddStringMember(name, text.c_str()); }
    bool AddIntMember(const char* name, int32_t value);
    bool AddUIntMember(const char* name, uint32_t value);
    bool AddUInt64Member(const char* name, uint64_t value);
    bool AddInt64Member(const char* name, int64_t value);
    bool AddBoolMember(const char* name, bool value);
    bool AddDoubleMember(const char* name, double value);
    // Moves source's value in (source is left null).
    bool AddObjectMember(const char* name, const JsonValueRef& source);

    // The member's value, or null when absent or when this is not an object.
    JsonValue* FindMember(const char* name) const;
    JsonValueRef Child(const char* name) const { return JsonValueRef(*this, FindMember(name)); }
    bool IsValid() const { return m_Value != nullptr; }
    bool IsObject() const { return m_Value && m_Value->IsObject(); }
    bool IsArray() const { return m_Value && m_Value->IsArray(); }

    void ToString(std::string& out) const;
    bool TakeMember(const char* name, JsonDocumentBase& destination);
    uint32_t MemberCount() const;
    uint32_t Size() const;
    bool IsValidIndex(uint32_t index) const;
    bool IsEmpty() const;

    // Typed readers: out = the member when present and of the right type, else the default.
    bool GetBool(const char* name, bool defaultValue, bool& out) const;
    bool GetInt(const char* name, int32_t defaultValue, int32_t& out) const;
    bool GetUInt(const char* name, uint32_t defaultValue, uint32_t& out) const;
    bool GetInt64(const char* name, int64_t defaultValue, int64_t& out) const;
    bool GetString(const char* name, const std::string& defaultValue, std::string& out) const;
    bool GetIntAt(uint32_t index, int32_t defaultValue, int32_t& out) const;

private:
    bool AddValue(const char* name, JsonValue& value);

    JsonDocumentBase* m_Document;
    JsonValue* m_Value;
};

// A number as 64 bits: integers as stored (unsigned ones wrap), finite doubles in range
// truncated; false for anything else.
bool JsonNumberAsInt64(const JsonValue& v, int64_t& out);

namespace detail
{
// An event's document fits in the first block it owns: the pool starts in place and
// grows by small chunks, so a typical event allocates nothing for its values.
struct JsonDocumentStorage
{
    static constexpr size_t kInlineBytes = 4096;
    static constexpr size_t kChunkBytes = 4096;
    alignas(16) char m_Inline[kInlineBytes];
    JsonAllocator m_Pool{m_Inline, kInlineBytes, kChunkBytes};
    JsonDocumentBase m_Storage{&m_Pool, 256};
};
}

// A document that is also the reference to its own root.
class JsonDocument : private detail::JsonDocumentStorage, public JsonValueRef
{
public:
    JsonDocument() : JsonValueRef(&m_Storage, &m_Storage) { m_Storage.SetObject(); }
    JsonDocument(const JsonDocument&) = delete;
    JsonDocument& operator=(const JsonDocument&) = delete;

    JsonDocumentBase& Doc() { return m_Storage; }
    // False (and an empty object root) when the text does not parse.
    bool Parse(const char* text, size_t length);
    bool Parse(const std::string& text) { return Parse(text.data(), text.size()); }
};
}
