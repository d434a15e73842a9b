#include "Runtime/Serialize/Json/JsonTransfer.h"

#include <charconv>
#include <cerrno>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <unordered_map>
#include <vector>

// NaN and the infinities are printed as NaN, Infinity and -Infinity (and parsed
// back) instead of stopping the output. Set as the default: the pretty writer of
// this library version only compiles with the default flags.
#define RAPIDJSON_WRITE_DEFAULT_FLAGS 2
#include <rapidjson/document.h>
#include <rapidjson/error/en.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/Memory.h"
#include "Runtime/Core/Strings/StringUtility.h"
#include "Runtime/Serialize/TransferRegistries.h"

namespace
{
// The document's memory: the engine's temporary allocator of the calling thread.
struct EngineTempAllocator
{
    [[maybe_unused]] static const bool kNeedFree = true; // read by the document's templates
    void* Malloc(size_t size) { return size ? ::AllocateMemory(size, 16, kMemTempAlloc, 0, "", __LINE__) : nullptr; }
    void* Realloc(void* original, size_t, size_t newSize)
    {
        if (newSize == 0)
        {
            Free(original);
            return nullptr;
        }
        return ::ReallocateMemory(original, newSize, 16, kMemTempAlloc, 0, "", __LINE__);
    }
    static void Free(void* ptr)
    {
        if (ptr)
            ::FreeMemory(ptr, kMemTempAlloc);
    }
};

typedef rapidjson::MemoryPoolAllocator<EngineTempAllocator> PoolAllocator;
typedef rapidjson::GenericValue<rapidjson::UTF8<>, PoolAllocator> Value;
typedef rapidjson::GenericDocument<rapidjson::UTF8<>, PoolAllocator, EngineTempAllocator> Document;
typedef rapidjson::GenericStringBuffer<rapidjson::UTF8<>, EngineTempAllocator> Buffer;

static_assert(RAPIDJSON_WRITE_DEFAULT_FLAGS == rapidjson::kWriteNanAndInfFlag);
// Texts are read by the recursive parser, about twice as fast as the iterative
// one, while they nest at most kRecursiveParseDepth deep; a deeper one (a tampered
// text, say) is read again by the iterative parser, so that it cannot exhaust the
// stack. The two build the same document and report the same errors, but for a
// text that opens with "]", "}", "," or ":" (see ParseText).
constexpr unsigned kParseFlags = rapidjson::kParseNanAndInfFlag;
constexpr unsigned kDeepParseFlags = rapidjson::kParseIterativeFlag | rapidjson::kParseNanAndInfFlag;
constexpr int kRecursiveParseDepth = 256;

const Value* AsValue(const void* node) { return static_cast<const Value*>(node); }
} // namespace

// ---- Writer -------------------------------------------------------------------

// Members are printed as they are written, through the compact writer, so that no
// tree is built; the pretty form reprints the finished text. A member's value kind
// is known when its first content arrives: a scalar, an array, or (members, or
// nothing at all) an object.
struct JsonWriteTransfer::Impl
{
    enum Kind : uint8_t
    {
        kUndecided,
        kObject,
        kArray,
        kScalar,
        kDropped
    };
    struct Frame
    {
        Kind kind;
        uint32_t count;
    };
    Buffer buffer;
    rapidjson::Writer<Buffer, rapidjson::UTF8<>, rapidjson::UTF8<>, EngineTempAllocator> writer{buffer};
    dynamic_array<Frame> frames{kMemTempAlloc};
    dynamic_array<uint32_t> metaFlags{kMemTempAlloc};
    bool finished = false;

    // Whether content may go into the current node (a dropped member takes none).
    bool Open(Kind kind)
    {
        Frame& f = frames.back();
        if (f.kind == kDropped)
            return false;
        f.kind = kind;
        return true;
    }
    // The current node becomes an object (when still undecided) and gets a member name.
    bool Key(const char* name)
    {
        Frame& f = frames.back();
        if (f.kind == kDropped || f.kind == kScalar)
            return false;
        if (f.kind == kUndecided)
        {
            writer.StartObject();
            f.kind = kObject;
        }
        if (f.kind == kObject)
            writer.Key(name, static_cast<rapidjson::SizeType>(std::strlen(name)));
        ++f.count;
        return true;
    }
    void Close()
    {
        const Frame f = frames.back();
        frames.pop_back();
        if (f.kind == kUndecided)
        {
            writer.StartObject();
            writer.EndObject(0);
        }
        else if (f.kind == kObject)
            writer.EndObject(f.count);
        else if (f.kind == kArray)
            writer.EndArray(f.count);
    }
};

JsonWriteTransfer::JsonWriteTransfer(uint32_t flags) : TransferBase(flags), m_Impl(new Impl)
{
    m_Impl->frames.reserve(64);
    m_Impl->metaFlags.reserve(64);
    m_Impl->metaFlags.push_back(0);
    // The root is an object, also when nothing is written.
    m_Impl->frames.push_back({Impl::kUndecided, 0});
}

JsonWriteTransfer::~JsonWriteTransfer()
{
    delete m_Impl;
}

uint32_t JsonWriteTransfer::GetMetaFlags() const
{
    return m_Impl->metaFlags.back();
}

void JsonWriteTransfer::BeginMember(const char* name, uint32_t metaFlags)
{
    m_Impl->metaFlags.push_back(metaFlags | m_Impl->metaFlags.back());
    const Impl::Kind parent = m_Impl->frames.back().kind;
    if (parent == Impl::kDropped || !m_Impl->Key(name))
    {
        if (parent != Impl::kDropped)
            ErrorString("Unexpected node type.");
        m_Impl->frames.push_back({Impl::kDropped, 0});
        return;
    }
    m_Impl->frames.push_back({Impl::kUndecided, 0});
}

void JsonWriteTransfer::EndMember()
{
    m_Impl->Close();
    m_Impl->metaFlags.pop_back();
}

void JsonWriteTransfer::SetBool(bool v)
{
    if (m_Impl->Open(Impl::kScalar))
        m_Impl->writer.Bool(v);
}
void JsonWriteTransfer::SetInt(int64_t v)
{
    if (m_Impl->Open(Impl::kScalar))
        m_Impl->writer.Int64(v);
}
void JsonWriteTransfer::SetUInt(uint64_t v)
{
    if (m_Impl->Open(Impl::kScalar))
        m_Impl->writer.Uint64(v);
}
void JsonWriteTransfer::SetDouble(double v)
{
    if (m_Impl->Open(Impl::kScalar))
        m_Impl->writer.Double(v);
}
void JsonWriteTransfer::SetArray()
{
    if (m_Impl->Open(Impl::kArray))
        m_Impl->writer.StartArray();
}

void JsonWriteTransfer::SetStringValue(const char* text, size_t length)
{
    if (m_Impl->Open(Impl::kScalar))
        m_Impl->writer.String(text, static_cast<rapidjson::SizeType>(length));
}

void JsonWriteTransfer::WriteSerializedVersion(int version)
{
    char buffer[256];
    std::snprintf(buffer, sizeof(buffer), "%d", version);
    if (m_Impl->frames.back().kind == Impl::kArray || !m_Impl->Key("serializedVersion"))
        return;
    m_Impl->writer.String(buffer, static_cast<rapidjson::SizeType>(std::strlen(buffer)));
}

void JsonWriteTransfer::OutputToString(core::string& output, bool pretty)
{
    if (!m_Impl->finished)
    {
        while (!m_Impl->frames.empty())
            m_Impl->Close();
        m_Impl->finished = true;
    }
    if (!pretty)
    {
        output.assign(m_Impl->buffer.GetString(), m_Impl->buffer.GetSize());
        return;
    }
    // Doubles print in their shortest round-trip form, so the reprint is exact.
    Document document;
    document.Parse<kDeepParseFlags>(m_Impl->buffer.GetString(), m_Impl->buffer.GetSize());
    Buffer prettyBuffer;
    rapidjson::PrettyWriter<Buffer, rapidjson::UTF8<>, rapidjson::UTF8<>, EngineTempAllocator> writer(prettyBuffer);
    writer.SetIndent(' ', 4);
    document.Accept(writer);
    output.assign(prettyBuffer.GetString(), prettyBuffer.GetSize());
}

// ---- Reader -------------------------------------------------------------------

struct JsonReadTransfer::Impl
{
    Document document;
    struct Level
    {
        int32_t version;
        uint32_t metaFlags;
    };
    dynamic_array<Level> levels{kMemTempAlloc};
    // Name look-ups in an array node take its elements in turn, one counter per node
    // (hashed: a text can hold any number of array nodes where objects are read).
    std::unordered_map<const void*, uint32_t> counters;
    core::string text;
    dynamic_array<char> buffer{kMemTempAlloc};
    int parseError = 0;
    // Where the last member look-up found its member.
    const Value* lastObject = nullptr;
    rapidjson::SizeType lastMember = 0;
};

namespace
{
// The document's own handler, stopping the parse where it would nest too deep.
struct DepthLimitedHandler
{
    typedef char Ch;
    Document& document;
    int depth = 0;
    bool tooDeep = false;

    bool Null() { return document.Null(); }
    bool Bool(bool b) { return document.Bool(b); }
    bool Int(int i) { return document.Int(i); }
    bool Uint(unsigned u) { return document.Uint(u); }
    bool Int64(int64_t i) { return document.Int64(i); }
    bool Uint64(uint64_t u) { return document.Uint64(u); }
    bool Double(double d) { return document.Double(d); }
    bool RawNumber(const Ch* str, rapidjson::SizeType length, bool copy) { return document.RawNumber(str, length, copy); }
    bool String(const Ch* str, rapidjson::SizeType length, bool copy) { return document.String(str, length, copy); }
    bool Key(const Ch* str, rapidjson::SizeType length, bool copy) { return document.Key(str, length, copy); }
    bool Enter()
    {
        tooDeep = ++depth > kRecursiveParseDepth;
        return !tooDeep;
    }
    bool StartObject() { return Enter() && document.StartObject(); }
    bool EndObject(rapidjson::SizeType members)
    {
        --depth;
        return document.EndObject(members);
    }
    bool StartArray() { return Enter() && document.StartArray(); }
    bool EndArray(rapidjson::SizeType elements)
    {
        --depth;
        return document.EndArray(elements);
    }
};

struct ShallowParse
{
    char* text;
    rapidjson::ParseResult result;
    bool tooDeep = false;

    bool operator()(Document& document)
    {
        rapidjson::GenericReader<rapidjson::UTF8<>, rapidjson::UTF8<>, EngineTempAllocator> reader;
        rapidjson::InsituStringStream stream(text);
        DepthLimitedHandler handler{document};
        result = reader.Parse<kParseFlags | rapidjson::kParseInsituFlag>(stream, handler);
        tooDeep = handler.tooDeep;
        return !result.IsError();
    }
};

inline bool IsJsonSpace(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

// Writes the text into buffer, NUL-terminated.
void WriteText(const JsonReadTransfer::TextSource& text, dynamic_array<char>& buffer)
{
    buffer.resize_uninitialized(text.capacity + 1);
    const size_t length = text.write(text.source, buffer.data());
    buffer.data()[length] = 0;
}

// Parses the text; the parse error code, as the iterative parser reports it. The
// text is written once into buffer and parsed there in place: the document's
// strings point into it. A text that nests too deep is written again (the parse
// changed the buffer) and read by the iterative parser.
int ParseText(Document& document, const JsonReadTransfer::TextSource& text, dynamic_array<char>& buffer)
{
    WriteText(text, buffer);
    size_t first = 0;
    while (IsJsonSpace(buffer[first]))
        ++first;
    const char opening = buffer[first];
    ShallowParse shallow{buffer.data(), {}};
    document.Populate(shallow);
    if (shallow.tooDeep)
    {
        WriteText(text, buffer);
        document.Parse<kDeepParseFlags>(buffer.data());
        return document.GetParseError();
    }
    if (!shallow.result.IsError())
        return rapidjson::kParseErrorNone;
    // A closing or separating character where the text's value should begin: the
    // iterative parser finds no document, the recursive one an invalid value.
    if (shallow.result.Code() == rapidjson::kParseErrorValueInvalid && shallow.result.Offset() == first &&
        (opening == ']' || opening == '}' || opening == ',' || opening == ':'))
        return rapidjson::kParseErrorDocumentEmpty;
    return shallow.result.Code();
}

size_t WriteView(const void* source, char* out)
{
    const std::string_view& text = *static_cast<const std::string_view*>(source);
    std::memcpy(out, text.data(), text.size());
    return text.size();
}
} // namespace

JsonReadTransfer::JsonReadTransfer(const TextSource& text, uint32_t flags, MemoryLabel label) : TransferBase(flags, label), m_Impl(new Impl)
{
    m_Impl->levels.reserve(64);
    m_Impl->levels.push_back({-1, 0});
    m_Impl->parseError = ParseText(m_Impl->document, text, m_Impl->buffer);
    m_Current = m_Impl->parseError ? nullptr : static_cast<const void*>(&m_Impl->document);
}

JsonReadTransfer::TextSource JsonReadTransfer::ViewSource(const std::string_view& view)
{
    return TextSource{&view, view.size(), &WriteView};
}

JsonReadTransfer::JsonReadTransfer(std::string_view text, uint32_t flags, MemoryLabel label) : JsonReadTransfer(ViewSource(text), flags, label)
{
}

JsonReadTransfer::~JsonReadTransfer()
{
    delete m_Impl;
}

int JsonReadTransfer::GetParseErrorCode() const
{
    return m_Impl->parseError;
}

bool JsonReadTransfer::RootIsObject() const
{
    return !m_Impl->parseError && m_Impl->document.IsObject();
}

void JsonReadTransfer::PushMetaFlags(uint32_t flags)
{
    m_Impl->levels.push_back({-1, flags | m_Impl->levels.back().metaFlags});
}

void JsonReadTransfer::PopMetaFlags()
{
    m_Impl->levels.pop_back();
}

namespace
{
// True when the key (keyLength bytes, NULs allowed) is the NUL-terminated name.
// The name's length is not taken first (a call per look-up): the compare stops
// at its end.
inline bool IsName(const char* key, size_t keyLength, const char* name)
{
    for (size_t i = 0; i < keyLength; ++i)
        if (name[i] != key[i] || name[i] == 0)
            return false;
    return name[keyLength] == 0;
}
} // namespace

const void* JsonReadTransfer::FindChild(const void* node, const char* name)
{
    const Value* v = AsValue(node);
    if (!v)
        return nullptr;
    if (v->IsObject())
    {
        if (name[0] == 0)
        {
            for (auto it = v->MemberBegin(); it != v->MemberEnd(); ++it)
                if (it->name.GetStringLength() == 0)
                    return &it->value;
            return nullptr;
        }
        // Members mostly come in the order of the fields: the search starts after
        // the last one found in the same object.
        const auto begin = v->MemberBegin();
        const rapidjson::SizeType count = v->MemberCount();
        rapidjson::SizeType start = 0;
        if (v == m_Impl->lastObject && m_Impl->lastMember + 1 < count)
            start = m_Impl->lastMember + 1;
        for (rapidjson::SizeType k = 0; k < count; ++k)
        {
            const rapidjson::SizeType i = start + k < count ? start + k : start + k - count;
            const auto it = begin + i;
            if (IsName(it->name.GetString(), it->name.GetStringLength(), name))
            {
                m_Impl->lastObject = v;
                m_Impl->lastMember = i;
                return &it->value;
            }
        }
        return nullptr;
    }
    if (v->IsArray())
    {
        uint32_t& next = m_Impl->counters[node];
        return next < v->Size() ? &(*v)[next++] : nullptr;
    }
    return nullptr;
}

const void* JsonReadTransfer::FindMember(const void* node, const char* name)
{
    if (const void* found = FindChild(node, name))
        return found;
    if (!m_TypeName || !node)
        return nullptr;
    if (const dynamic_array<const char*>* renames = GetAllowedFieldRenames(m_TypeName, name))
        for (const char* old : *renames)
            if (const void* found = FindChild(node, old))
                return found;
    return nullptr;
}

bool JsonReadTransfer::EnterMember(const char* name, const char* typeName, uint32_t metaFlags, Saved& saved)
{
    m_DidReadLastField = false;
    saved = {m_Current, m_TypeName};
    if (metaFlags & kJsonIgnoreMetaFlag)
        return false;
    const void* found = FindMember(m_Current, name);
    if (!found)
        return false;
    m_Current = found;
    m_TypeName = typeName;
    PushMetaFlags(metaFlags);
    return true;
}

void JsonReadTransfer::LeaveMember(const Saved& saved, bool found)
{
    if (found)
        PopMetaFlags();
    m_Current = saved.node;
    m_TypeName = saved.typeName;
    m_DidReadLastField = found;
}

int64_t JsonReadTransfer::CurrentArraySize() const
{
    const Value* v = AsValue(m_Current);
    if (!v || v->IsNull())
        return -1;
    if (!v->IsArray())
    {
        ErrorString("Unexpected node type.");
        return -2;
    }
    return static_cast<int64_t>(v->Size());
}

void JsonReadTransfer::EnterElement(int64_t index, const char* typeName, Saved& saved)
{
    saved = {m_Current, m_TypeName};
    m_Current = &(*AsValue(m_Current))[static_cast<rapidjson::SizeType>(index)];
    m_TypeName = typeName;
}

void JsonReadTransfer::LeaveElement(const Saved& saved)
{
    m_Current = saved.node;
    m_TypeName = saved.typeName;
}

int JsonReadTransfer::StoredVersion()
{
    Impl::Level& top = m_Impl->levels.back();
    if (top.version != -1)
        return top.version;
    int version = 1;
    const Value* v = AsValue(m_Current);
    if (v && v->IsObject())
    {
        auto it = v->FindMember("serializedVersion");
        if (it != v->MemberEnd())
        {
            if (it->value.IsInt())
                version = it->value.GetInt();
            else if (it->value.IsString())
                version = std::atoi(it->value.GetString());
        }
    }
    top.version = version;
    return version;
}

namespace
{
// A double truncated toward zero and saturated to [min, max]; NaN gives 0.
int64_t SaturateDouble(double d, int64_t min, int64_t max)
{
    if (std::isnan(d))
        return 0;
    d = std::trunc(d);
    if (d <= static_cast<double>(min))
        return min;
    if (d >= static_cast<double>(max))
        return max;
    return static_cast<int64_t>(d);
}

// Decimal text as the C library's atol reads it (white space, sign, digits),
// saturated to [min, max].
int64_t ParseDecimal(const char* s, int64_t min, int64_t max)
{
    errno = 0;
    const long long v = std::strtoll(s, nullptr, 10);
    if (v < min)
        return min;
    if (v > max)
        return max;
    return v;
}

// Sign, digits, optionally '.' and digits; no exponent; stops at anything else.
double ParseFixedDouble(const char* s)
{
    bool negative = false;
    if (*s == '+' || *s == '-')
        negative = *s++ == '-';
    const char* end = s;
    while (*end >= '0' && *end <= '9')
        ++end;
    if (*end == '.')
    {
        ++end;
        while (*end >= '0' && *end <= '9')
            ++end;
    }
    double value = 0.0;
    if (end != s)
        std::from_chars(s, end, value, std::chars_format::fixed);
    return negative ? -value : value;
}
} // namespace

bool JsonReadTransfer::ReadBool() const
{
    const Value* v = AsValue(m_Current);
    if (v->IsBool())
        return v->GetBool();
    if (v->IsString())
        return CompareIgnoreCase(v->GetString(), "true") == 0;
    if (v->IsNumber())
        return v->GetDouble() != 0.0;
    return false;
}

int64_t JsonReadTransfer::ReadInteger(int64_t min, int64_t max) const
{
    const Value* v = AsValue(m_Current);
    if (v->IsInt64())
    {
        const int64_t i = v->GetInt64();
        return i < min ? min : i > max ? max : i;
    }
    if (v->IsUint64())
        return max;
    if (v->IsNumber())
        return SaturateDouble(v->GetDouble(), min, max);
    if (v->IsString())
        return ParseDecimal(v->GetString(), min, max);
    return 0;
}

uint64_t JsonReadTransfer::ReadUInt64() const
{
    const Value* v = AsValue(m_Current);
    if (v->IsUint64())
        return v->GetUint64();
    if (v->IsInt64())
        return 0;   // negative
    if (v->IsNumber())
    {
        const double d = std::trunc(v->GetDouble());
        if (std::isnan(d) || d <= 0.0)
            return 0;
        if (d >= 18446744073709551615.0)
            return UINT64_MAX;
        return static_cast<uint64_t>(d);
    }
    if (v->IsString())
    {
        const char* s = v->GetString();
        while (*s == ' ' || (*s >= '\t' && *s <= '\r'))
            ++s;
        if (*s == '-')
            return 0;
        return std::strtoull(s, nullptr, 10);
    }
    return 0;
}

float JsonReadTransfer::ReadFloat() const
{
    const Value* v = AsValue(m_Current);
    if (v->IsNumber())
        return static_cast<float>(v->GetDouble());
    if (v->IsString())
        return StringToFloat(v->GetString());
    return 0.0f;
}

double JsonReadTransfer::ReadDouble() const
{
    const Value* v = AsValue(m_Current);
    if (v->IsNumber())
        return v->GetDouble();
    if (v->IsString())
        return ParseFixedDouble(v->GetString());
    return 0.0;
}

const char* JsonReadTransfer::ReadStringValue(size_t& length)
{
    const Value* v = AsValue(m_Current);
    core::string& text = m_Impl->text;
    char buffer[400];
    if (v->IsString())
    {
        length = std::strlen(v->GetString());
        return v->GetString();
    }
    if (v->IsBool())
        std::snprintf(buffer, sizeof(buffer), "%s", v->GetBool() ? "true" : "false");
    else if (v->IsInt())
        std::snprintf(buffer, sizeof(buffer), "%i", v->GetInt());
    else if (v->IsUint())
        std::snprintf(buffer, sizeof(buffer), "%u", v->GetUint());
    else if (v->IsInt64())
        std::snprintf(buffer, sizeof(buffer), "%lli", static_cast<long long>(v->GetInt64()));
    else if (v->IsUint64())
        std::snprintf(buffer, sizeof(buffer), "%llu", static_cast<unsigned long long>(v->GetUint64()));
    else if (v->IsNumber())
        std::snprintf(buffer, sizeof(buffer), "%f", v->GetDouble());
    else
        buffer[0] = 0;
    text = buffer;
    length = text.size();
    return text.c_str();
}

// The parser's English message for an error code; "Unknown error." beyond the last.
const char* JsonParseErrorMessage(int code)
{
    if (code < 0 || code > 17)
        return "Unknown error.";
    return rapidjson::GetParseError_En(static_cast<rapidjson::ParseErrorCode>(code));
}
