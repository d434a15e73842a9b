/*
 * Builds, edits and writes out a JSON tree in which every scalar is held as text and converted on
 * request. Parse scans characters into a token and a key and hands finished nodes to StoreParsed,
 * taking their memory from a counted arena that can outlive the call. Lookups that find nothing in
 * an array or object by key return a placeholder, and writing through it creates the missing
 * containers on the way back to the real parent. Output goes either through AppendJson as text or
 * through WriteBinary as tagged bytes, which ReadBinaryAt turns back into nodes by recursion.
 */
#include "Game/Utilities/Json/JsonNode.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <istream>
#include <limits>
#include <ostream>
#include <random>
#include <sstream>
#include <tuple>

#include "Game/Base/Errors.h"
#include "Game/Base/Text.h"
#include "ScriptApi/Cryptography.h"

namespace Game::JsonTree
{
namespace
{
// Callers rely on this never returning: ReadBinaryAt, for one, ends with it and has no return
// statement after its switch.
[[noreturn]] void JsonTreeError(std::string_view message)
{
    OrvanEngine::RaiseScriptException(nullptr, "System", "Exception", message);
}

[[noreturn]] void JsonTreeEndOfStream()
{
    OrvanEngine::RaiseScriptException(nullptr, "System.IO", "EndOfStreamException", "Unable to read beyond the end of the stream.");
}

// Makes a key in the 8-4-4-4-12 layout for entries added to an object without one. Every digit is
// random, with no digit reserved for a version mark.
std::string JsonTreeGuid()
{
    static std::mt19937_64 engine{std::random_device{}()};
    static const char* digits = "0123456789abcdef";
    std::string guid;
    guid.reserve(36);
    // One 64-bit draw covers 16 hex digits at four bits each, so the 32 digits take exactly two
    // draws.
    uint64_t bits = engine();
    int left = 16;
    for (int i = 0; i < 32; ++i)
    {
        if (i == 8 || i == 12 || i == 16 || i == 20)
            guid.push_back('-');
        if (left == 0)
        {
            bits = engine();
            left = 16;
        }
        guid.push_back(digits[bits & 15]);
        bits >>= 4;
        --left;
    }
    return guid;
}

// Encodes one code point in one to four bytes: 0xE9 becomes 0xC3 0xA9. A lone surrogate is not
// refused but encoded in three bytes, and Parse counts on that length when it joins a surrogate
// pair.
void JsonTreeAppendUtf8(std::string& out, uint32_t code)
{
    if (code < 0x80)
        out.push_back(static_cast<char>(code));
    else if (code < 0x800)
    {
        out.push_back(static_cast<char>(0xC0 | (code >> 6)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
    else if (code < 0x10000)
    {
        out.push_back(static_cast<char>(0xE0 | (code >> 12)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
    else
    {
        out.push_back(static_cast<char>(0xF0 | (code >> 18)));
        out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
}

// Inside quotation marks only these end a run of literal characters.
bool JsonTreeEndsQuotedRun(char c) { return c == '"' || c == '\\' || c == '\n' || c == '\r'; }

// Has to name every character that has its own case in Parse's switch. One left out would be
// swallowed by the run of ordinary characters and never reach its case.
bool JsonTreeIsParseSpecial(char c)
{
    switch (c)
    {
    case '"': case '\n': case '\r': case ' ': case '\t': case '{': case '[': case '}': case ']': case ':': case ',': case '\\': return true;
    default: return false;
    }
}

int JsonTreeHexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Only `a` is folded, and only for ASCII letters, so `b` must be passed in lower case.
bool JsonTreeEqualsIgnoreCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
    {
        const char x = (a[i] >= 'A' && a[i] <= 'Z') ? static_cast<char>(a[i] + 32) : a[i];
        if (x != b[i])
            return false;
    }
    return true;
}

// The G format drops trailing zeros and switches to an exponent for large values: with 7 digits,
// 1.50 gives 1.5 and 12345678 gives 1.234568E+07. JsonValue::WriteBinary compares text against
// this output, so a change here also changes which binary tag a value gets.
std::string JsonTreeFormatGeneral(double value, int digits)
{
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value > 0 ? "Infinity" : "-Infinity";
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*G", digits, value);
    return buffer;
}

// Escapes just these seven characters; other control characters and all bytes above ASCII go out
// unchanged. Parse turns each of these escapes back into its character.
void JsonTreeAppendEscaped(std::string& out, std::string_view text)
{
    for (const char c : text)
    {
        switch (c)
        {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\f': out += "\\f"; break;
        case '\r': out += "\\r"; break;
        default: out.push_back(c); break;
        }
    }
}

} // namespace

// Stores a finished token (or container) in the open container by the parse rules.
void StoreParsed(JsonNode* container, std::string_view key, JsonNodePtr node)
{
    // An array takes the node whatever the key says, while an object silently drops one whose key
    // is empty. So {1,"a":2} keeps only the entry a.
    if (container && container->m_Container == JsonNode::ContainerKind::Array)
    {
        JsonNodeList& items = static_cast<JsonArray*>(container)->m_Items;
        if (items.empty())
            items.reserve(4);
        items.push_back(std::move(node));
    }
    else if (!key.empty())
    {
        // A key and value before any bracket has nowhere to go.
        if (!container)
            ThrowNullReference();
        if (container->m_Container == JsonNode::ContainerKind::Object)
            static_cast<JsonObject*>(container)->Put(key, std::move(node));
        else
            container->Add(std::string(key), node);
    }
}

namespace
{
// Holds nothing but the stream reference and reads no byte ahead, so ReadBinaryAt can make a new
// reader at every level and each continues where the last one stopped.
class JsonTreeReader
{
public:
    explicit JsonTreeReader(std::istream& in) : m_In(in) {}
    void Read(void* data, size_t size)
    {
        // A short read raises the end-of-stream exception instead of handing back a partly filled
        // buffer.
        m_In.read(static_cast<char*>(data), static_cast<std::streamsize>(size));
        if (static_cast<size_t>(m_In.gcount()) != size)
            JsonTreeEndOfStream();
    }
    uint8_t Byte()
    {
        uint8_t b;
        Read(&b, 1);
        return b;
    }
    int32_t Int32()
    {
        uint8_t b[4];
        Read(b, 4);
        // The bytes are put together lowest first, which gives the same number on machines of
        // either byte order.
        return static_cast<int32_t>(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
    }
    uint64_t UInt64()
    {
        uint8_t b[8];
        Read(b, 8);
        uint64_t v = 0;
        for (int i = 7; i >= 0; --i)
            v = (v << 8) | b[i];
        return v;
    }
    std::string String()
    {
        // The length comes in groups of seven bits, lowest first, with the high bit set on all but
        // the last byte. 0xAC 0x02 reads as 0x2C + (2 << 7) = 300.
        uint32_t length = 0;
        for (int shift = 0;; shift += 7)
        {
            // Shifts 0, 7, 14, 21 and 28 allow five bytes, enough for 32 bits; a sixth is an
            // error.
            if (shift > 28)
                ThrowFormat("Too many bytes in what should have been a 7-bit encoded integer.");
            const uint8_t b = Byte();
            length |= uint32_t(b & 0x7F) << shift;
            if (!(b & 0x80))
                break;
        }
        if (length > static_cast<uint32_t>(std::numeric_limits<int32_t>::max()))
            ThrowFormat("The string length of the binary form is negative.");
        // The length is not trusted: the text grows only as its bytes arrive.
        std::string text;
        constexpr size_t chunk = 64 * 1024;
        while (text.size() < length)
        {
            const size_t n = std::min<size_t>(chunk, length - text.size());
            const size_t at = text.size();
            text.resize(at + n);
            Read(text.data() + at, n);
        }
        return text;
    }

private:
    std::istream& m_In;
};
} // namespace

// ---- writer ------------------------------------------------------------------

void JsonBinaryWriter::Raw(const void* data, size_t size) { m_Out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size)); }
void JsonBinaryWriter::Byte(uint8_t value) { Raw(&value, 1); }
void JsonBinaryWriter::Int32(int32_t value)
{
    // Going through the unsigned type lets negative numbers be split by plain shifts. The lowest
    // byte comes first, as JsonTreeReader::Int32 expects.
    const uint32_t v = static_cast<uint32_t>(value);
    const uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
    Raw(b, 4);
}
// The bit pattern is written, not a rounded number, so NaN and negative zero come back as they
// were.
void JsonBinaryWriter::Float(float value) { Int32(static_cast<int32_t>(std::bit_cast<uint32_t>(value))); }
void JsonBinaryWriter::Double(double value)
{
    const uint64_t v = std::bit_cast<uint64_t>(value);
    uint8_t b[8];
    for (int i = 0; i < 8; ++i)
        b[i] = uint8_t(v >> (8 * i));
    Raw(b, 8);
}
void JsonBinaryWriter::String(std::string_view text)
{
    uint32_t length = static_cast<uint32_t>(text.size());
    // The loop body runs at least once, so an empty text still writes its single zero length byte.
    // A length of 300 writes 0xAC and then 0x02.
    do
    {
        uint8_t b = length & 0x7F;
        length >>= 7;
        if (length)
            b |= 0x80;
        Byte(b);
    } while (length);
    Raw(text.data(), text.size());
}

// ---- base --------------------------------------------------------------------

void JsonNode::Add(const std::optional<std::string>&, const JsonNodePtr&) {}
// The base answers are those of a node that holds nothing: lookups give null, counts give 0 and
// changes are ignored. A node type overrides just what it supports.
JsonNodePtr JsonNode::At(int32_t) { return nullptr; }
void JsonNode::SetAt(int32_t, const JsonNodePtr&) {}
JsonNodePtr JsonNode::Get(const std::optional<std::string>&) { return nullptr; }
void JsonNode::Set(const std::optional<std::string>&, const JsonNodePtr&) {}
std::string JsonNode::Text() const { return {}; }
void JsonNode::SetText(const std::string&) {}
int32_t JsonNode::Count() const { return 0; }
// The empty key means something different to each container: an array ignores it and appends,
// while an object makes up a random key.
void JsonNode::Add(const JsonNodePtr& node) { Add(std::string(), node); }
JsonNodePtr JsonNode::Remove(const std::optional<std::string>&) { return nullptr; }
JsonNodePtr JsonNode::RemoveAt(int32_t) { return nullptr; }
// Hands the argument back although nothing was removed, so the result is no proof that the node
// was a child.
JsonNodePtr JsonNode::RemoveNode(const JsonNodePtr& node) { return node; }
std::vector<JsonNodePtr> JsonNode::ChildNodes() const { return {}; }
// The whole tree appends to this one string. A null prefix asks for the compact form; a given
// prefix is the indentation already in force, which goes before the closing bracket.
std::string JsonNode::ToJson() const
{
    std::string out;
    AppendJson(out, nullptr);
    return out;
}
std::string JsonNode::ToJson(const std::string& prefix) const
{
    std::string out;
    AppendJson(out, &prefix);
    return out;
}
void JsonNode::AppendJson(std::string& out, const std::string*) const { out += "JsonNode"; }
// The typed getters and setters all go through the text, so they work for any type that provides
// Text and SetText. GetInt on the text 4.2 gives 0, not 4, because ReadInt takes nothing but
// digits and a sign.
int32_t JsonNode::GetInt() { return ReadInt(Text()); }
void JsonNode::SetInt(int32_t value) { SetText(std::to_string(value)); }
float JsonNode::GetFloat() { return static_cast<float>(ReadNumber(Text(), true)); }
void JsonNode::SetFloat(float value) { SetText(FormatFloat(value)); }
double JsonNode::GetDouble() { return ReadNumber(Text(), false); }
void JsonNode::SetDouble(double value) { SetText(FormatDouble(value)); }
bool JsonNode::GetBool() { return ReadBool(Text()); }
void JsonNode::SetBool(bool value) { SetText(BoolText(value)); }
std::shared_ptr<JsonArray> JsonNode::GetArray() { return nullptr; }
std::shared_ptr<JsonObject> JsonNode::GetObject() { return nullptr; }
void JsonNode::WriteBinary(JsonBinaryWriter&) const {}

// Compares identity, not content: two separate values with the same text are unequal. The
// exception is absence, where a null pointer also equals a placeholder.
bool JsonNode::Equals(const JsonNodePtr& a, const JsonNodePtr& b)
{
    if (!a)
        return IsNull(b);
    if (!b)
        return a->IsPlaceholder();
    return a == b;
}

// Lists all nodes below this one, each parent before its children and siblings in order, without
// recursion.
std::vector<JsonNodePtr> JsonNode::Descendants() const
{
    std::vector<JsonNodePtr> out;
    std::vector<JsonNodePtr> pending = ChildNodes();
    // Nodes are taken from the back of the pending list, so children go in reversed for the first
    // child to come out first. For [[a,b],c] the result is [a,b], a, b, c.
    std::reverse(pending.begin(), pending.end());
    while (!pending.empty())
    {
        JsonNodePtr node = std::move(pending.back());
        pending.pop_back();
        out.push_back(node);
        std::vector<JsonNodePtr> children = node->ChildNodes();
        pending.insert(pending.end(), children.rbegin(), children.rend());
    }
    return out;
}

JsonNodePtr JsonNode::FromText(const std::string& text) { return std::make_shared<JsonValue>(text); }

std::optional<std::string> JsonNode::TextOf(const JsonNodePtr& node)
{
    if (IsNull(node))
        return std::nullopt;
    return node->Text();
}

std::string JsonNode::Escape(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    JsonTreeAppendEscaped(out, text);
    return out;
}

// ---- conversions -------------------------------------------------------------

int32_t JsonNode::ReadInt(std::string_view text)
{
    std::string_view t = Trim(text);
    bool negative = false;
    if (!t.empty() && (t[0] == '-' || t[0] == '+'))
    {
        negative = t[0] == '-';
        t.remove_prefix(1);
    }
    if (t.empty())
        return 0;
    int64_t value = 0;
    for (const char c : t)
    {
        if (c < '0' || c > '9')
            return 0;
        value = value * 10 + (c - '0');
        // The bound is one above the largest int32 so that the digits of -2147483648 pass before
        // the sign is applied. Checking at each digit also keeps the 64-bit sum from overflowing
        // on long input.
        if (value > int64_t(std::numeric_limits<int32_t>::max()) + 1)
            return 0;
    }
    if (negative)
        value = -value;
    // Refuses 2147483648 without a minus sign, which the check in the loop let through.
    if (value > std::numeric_limits<int32_t>::max() || value < std::numeric_limits<int32_t>::min())
        return 0;
    return static_cast<int32_t>(value);
}

// Reads a number written with parentheses, a currency sign, a leading or trailing sign, group
// commas, a fraction and an exponent. It first rebuilds the text in plain form for the library
// conversion: (1,234.5) becomes -1234.5. Whatever does not fit the pattern to its last character
// gives 0.
double JsonNode::ReadNumber(std::string_view text, bool single)
{
    std::string_view t = Trim(text);
    bool negative = false;
    if (t.size() >= 2 && t.front() == '(' && t.back() == ')')
    {
        negative = true;
        t = Trim(t.substr(1, t.size() - 2));
    }
    // The invariant currency sign may lead or trail.
    constexpr std::string_view currency = "\xC2\xA4";
    if (t.starts_with(currency))
        t = Trim(t.substr(currency.size()));
    if (t.ends_with(currency))
        t = Trim(t.substr(0, t.size() - currency.size()));
    if (!t.empty() && (t.front() == '-' || t.front() == '+'))
    {
        // A minus sign flips what the parentheses set, so (-5) reads as 5.
        negative = negative != (t.front() == '-');
        t.remove_prefix(1);
    }
    else if (!t.empty() && (t.back() == '-' || t.back() == '+'))
    {
        negative = negative != (t.back() == '-');
        t.remove_suffix(1);
    }
    if (t == "NaN")
        return std::numeric_limits<double>::quiet_NaN();
    if (t == "Infinity" || t == "\xE2\x88\x9E")
        return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    // Digits with group separators before the point, an optional fraction and exponent.
    std::string clean;
    clean.reserve(t.size() + 1);
    if (negative)
        clean.push_back('-');
    size_t i = 0;
    size_t digits = 0;
    // Commas are skipped once a digit has been seen, and their spacing is not checked: 1,2,3 reads
    // as 123. A comma at the front ends the loop at once and the result is 0.
    while (i < t.size() && ((t[i] >= '0' && t[i] <= '9') || (t[i] == ',' && digits > 0)))
    {
        if (t[i] != ',')
        {
            clean.push_back(t[i]);
            ++digits;
        }
        ++i;
    }
    if (i < t.size() && t[i] == '.')
    {
        clean.push_back('.');
        ++i;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9')
        {
            clean.push_back(t[i++]);
            ++digits;
        }
    }
    // Digits on either side of the point suffice, so both .5 and 5. are numbers while a lone point
    // is not.
    if (digits == 0)
        return 0;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E'))
    {
        clean.push_back('e');
        ++i;
        if (i < t.size() && (t[i] == '-' || t[i] == '+'))
            clean.push_back(t[i++]);
        // An exponent mark needs at least one digit after it. Without this check 1e would be read
        // as 1 by the library function.
        const size_t start = i;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9')
            clean.push_back(t[i++]);
        if (i == start)
            return 0;
    }
    if (i != t.size())
        return 0;
    // A single-precision result is rounded once, straight from the text; going through double
    // first could round twice and end on a neighbouring float.
    return single ? static_cast<double>(std::strtof(clean.c_str(), nullptr)) : std::strtod(clean.c_str(), nullptr);
}

// Text other than the two words counts as true when it is not empty, so 0 and no are both true.
// The last test looks at the untrimmed text, which makes a single blank true as well.
bool JsonNode::ReadBool(std::string_view text)
{
    const std::string_view t = Trim(text);
    if (JsonTreeEqualsIgnoreCase(t, "true"))
        return true;
    if (JsonTreeEqualsIgnoreCase(t, "false"))
        return false;
    return !text.empty();
}

std::string JsonNode::FormatFloat(float value) { return JsonTreeFormatGeneral(static_cast<double>(value), 7); }
std::string JsonNode::FormatDouble(double value) { return JsonTreeFormatGeneral(value, 15); }

// ---- parse -------------------------------------------------------------------

// The parse's nodes come from blocks of one arena that counts its live nodes:
// a node a caller still holds keeps the blocks, freeing a node returns nothing,
// and the last node to go (or the parse, if it made none) frees the arena.
// While the parse runs it holds a count far above any node count, so that a
// node needs no atomic step when it is made: the parse's end trades that hold
// for the number of nodes it made.
class JsonTreeArena
{
public:
    friend void* JsonTreeStorageAllocate(JsonTreeArena* arena, size_t bytes);
    friend void JsonTreeStorageFree(JsonTreeArena* arena, void* storage);
    JsonTreeArena(const JsonTreeArena&) = delete;
    JsonTreeArena& operator=(const JsonTreeArena&) = delete;
    static JsonTreeArena* Create() { return new JsonTreeArena(); }
    // Counts one node per call, whereas storage taken through JsonTreeStorageAllocate goes to Take
    // directly and is left uncounted. EndParse depends on this: it must know the number of nodes,
    // not of allocations.
    void* Allocate(size_t size, size_t align)
    {
        ++m_Made;
        return Take(size, align);
    }
    // A node's count.
    void Release() { Drop(1); }
    // The parse's own count, once no node is made any more.
    void EndParse()
    {
        // Closing and sorting have to come before the drop, because the drop may delete the arena,
        // and other threads may free storage as soon as the nodes are handed out.
        m_Closed = true;
        std::sort(m_Blocks.begin(), m_Blocks.end(), [](const auto& x, const auto& y) { return std::less<const char*>()(x.first, y.first); });
        // Leaves exactly the nodes still alive in the count. With 10 made and 3 already released,
        // the count goes from hold - 3 to hold - 3 - (hold - 10) = 7. With none made, the whole
        // hold is dropped and the arena goes at once.
        Drop(kParseHold - m_Made);
    }

private:
    static constexpr size_t kParseHold = size_t{1} << 62;
    void Drop(size_t count)
    {
        // fetch_sub returns the value before the subtraction, so equality means that this call
        // took the count to zero. The memory order makes the work of other threads on their nodes
        // visible before the blocks are deleted.
        if (m_Live.fetch_sub(count, std::memory_order_acq_rel) == count)
            delete this;
    }
    JsonTreeArena() = default;
    ~JsonTreeArena()
    {
        for (const auto& [block, size] : m_Blocks)
            ::operator delete(block);
    }
    // Hands out the next aligned piece of the newest block; what is left of an older block is
    // never used again.
    void* Take(size_t size, size_t align)
    {
        // Rounds up to the alignment, which must be a power of two for the mask to work: with 13
        // bytes used and an alignment of 8, the piece starts at 16.
        size_t at = (m_Used + align - 1) & ~(align - 1);
        if (m_Blocks.empty() || at + size > m_Size)
        {
            // A request larger than the usual block gets a block of its own size, so no request is
            // too big for the arena.
            m_Size = std::max(kBlockSize, size + align);
            m_Blocks.emplace_back(static_cast<char*>(::operator new(m_Size)), m_Size);
            at = 0;
        }
        m_Used = at + size;
        return m_Blocks.back().first + at;
    }
    bool Holds(const void* storage) const
    {
        // Sorted by address once the parse ended.
        const char* p = static_cast<const char*>(storage);
        // Finds the first block that starts after the address; only the block before it can
        // contain the address. std::less is used because plain comparison of pointers into
        // separate blocks has no guaranteed order.
        auto it = std::upper_bound(m_Blocks.begin(), m_Blocks.end(), p, [](const char* q, const auto& block) { return std::less<const char*>()(q, block.first); });
        if (it == m_Blocks.begin())
            return false;
        --it;
        return !std::less<const char*>()(p, it->first) && std::less<const char*>()(p, it->first + it->second);
    }
    static constexpr size_t kBlockSize = size_t{64} << 10;
    std::vector<std::pair<char*, size_t>> m_Blocks;
    size_t m_Size = 0;
    size_t m_Used = 0;
    size_t m_Made = 0;
    // Set at the parse's end; the blocks are then read only, from any thread.
    bool m_Closed = false;
    // Starts at the hold, so nodes released during the parse can never bring it to zero while more
    // are still being made.
    std::atomic<size_t> m_Live{kParseHold};
};

// Storage taken while the parse runs stays in the blocks until the arena goes.
void* JsonTreeStorageAllocate(JsonTreeArena* arena, size_t bytes)
{
    // Once the parse has ended, containers that grow get ordinary heap memory. The blocks are then
    // no longer written to, and the storage is freed singly instead of waiting for the whole
    // arena.
    if (arena && !arena->m_Closed)
        return arena->Take(bytes, alignof(std::max_align_t));
    return ::operator new(bytes);
}

void JsonTreeStorageFree(JsonTreeArena* arena, void* storage)
{
    // During the parse all arena storage comes from the blocks, so nothing is freed and the
    // unsorted block list is not searched. Afterwards Holds tells block storage, which must stay,
    // from heap storage. The arena is still alive here when a node's destructor frees its storage,
    // since the node's own count drops only after that.
    if (arena && (!arena->m_Closed || arena->Holds(storage)))
        return;
    ::operator delete(storage);
}

namespace
{

template <class T>
struct JsonTreeArenaAllocator
{
    using value_type = T;
    explicit JsonTreeArenaAllocator(JsonTreeArena* arena) : arena(arena) {}
    // std::allocate_shared converts the allocator to its own internal type, and this constructor
    // carries the arena over to it.
    template <class U>
    JsonTreeArenaAllocator(const JsonTreeArenaAllocator<U>& other) : arena(other.arena) {}
    T* allocate(size_t n)
    {
        static_assert(alignof(T) <= alignof(std::max_align_t));
        return static_cast<T*>(arena->Allocate(n * sizeof(T), alignof(T)));
    }
    // Gives back a count, not memory. It runs once both the node and its last weak reference are
    // gone, because they share one allocation.
    void deallocate(T*, size_t) { arena->Release(); }
    template <class U>
    bool operator==(const JsonTreeArenaAllocator<U>& other) const { return arena == other.arena; }
    JsonTreeArena* arena;
};

template <class T, class... A>
JsonNodePtr JsonTreeMake(JsonTreeArena* arena, A&&... args)
{
    return std::allocate_shared<T>(JsonTreeArenaAllocator<T>(arena), std::forward<A>(args)...);
}

// The parse's own count, released however the parse ends.
struct JsonTreeArenaHold
{
    JsonTreeArena* arena = JsonTreeArena::Create();
    JsonTreeArenaHold() = default;
    JsonTreeArenaHold(const JsonTreeArenaHold&) = delete;
    JsonTreeArenaHold& operator=(const JsonTreeArenaHold&) = delete;
    ~JsonTreeArenaHold() { arena->EndParse(); }
};
} // namespace

JsonNodePtr JsonNode::Parse(std::string_view text)
{
    // Declared first so that it is destroyed last, after the node pointers below. It also runs
    // when the parse throws, which then frees the arena together with the half-built tree.
    const JsonTreeArenaHold hold;
    JsonTreeArena* const arena = hold.arena;
    // The open containers own themselves here (an entry under an empty key is
    // kept nowhere else); `current` is the innermost, or the last one closed.
    std::vector<JsonNodePtr> stack;
    JsonNode* current = nullptr;
    JsonNodePtr closed;
    std::string token;
    std::string key;
    bool quoted = false;
    // A \u high surrogate just appended, so that a following low one makes one character.
    uint32_t pendingHigh = 0;
    size_t pendingEnd = std::string::npos;
    const size_t length = text.size();
    for (size_t i = 0; i < length; ++i)
    {
        const char c = text[i];
        // Copies a whole run of quoted characters at once; brackets, colons, commas and blanks in
        // it are plain text. Multi-byte characters pass through untouched, as none of their bytes
        // can equal one of the ending characters.
        if (quoted && !JsonTreeEndsQuotedRun(c))
        {
            size_t end = i + 1;
            while (end < length && !JsonTreeEndsQuotedRun(text[end]))
                ++end;
            token.append(text.data() + i, end - i);
            i = end - 1;
            continue;
        }
        switch (c)
        {
        // A quotation mark only switches the mode and leaves no trace in the token, so 1 and "1"
        // make the same value.
        case '"': quoted = !quoted; break;
        // A raw line break is dropped inside quotation marks too; it takes the escape to put one
        // in a value.
        case '\n':
        case '\r': break;
        case ' ':
        case '\t':
            if (quoted)
                token.push_back(c);
            break;
        case '{':
        case '[':
        {
            if (quoted)
            {
                token.push_back(c);
                break;
            }
            // AppendJson, WriteBinary and the reading of the binary form recurse once per level,
            // so this limit also bounds the stack that a parsed tree needs later.
            if (stack.size() >= static_cast<size_t>(kJsonNodeMaxDepth))
                JsonTreeError("JSON parse: nesting deeper than 1000 levels");
            // The first arena argument provides the memory of the node itself; the second goes to
            // the container's constructor.
            JsonNodePtr container = c == '{' ? JsonTreeMake<JsonObject>(arena, arena) : JsonTreeMake<JsonArray>(arena, arena);
            // Taken before the pointer is moved into the stack, as `container` is empty
            // afterwards.
            JsonNode* const opened = container.get();
            // The new container is linked to its parent when it opens, not when it closes, so the
            // closing bracket has only the last pending token left to store.
            if (current)
                StoreParsed(current, Trim(key), container);
            stack.push_back(std::move(container));
            key.clear();
            token.clear();
            current = opened;
            break;
        }
        case '}':
        case ']':
            if (quoted)
            {
                token.push_back(c);
                break;
            }
        {
            if (stack.empty())
                JsonTreeError("JSON parse: too many closing brackets");
            // Keeps the container alive for the store below, since the stack may have been its
            // only owner.
            JsonNodePtr done = std::move(stack.back());
            stack.pop_back();
            if (!token.empty())
                StoreParsed(current, Trim(key), JsonTreeMake<JsonValue>(arena, JsonValue::Copied{token}));
            key.clear();
            token.clear();
            // When the outermost container closes, `current` goes on pointing to it, so `closed`
            // has to own it or the pointer would dangle.
            if (!stack.empty())
                current = stack.back().get();
            else
                closed = std::move(done);
            break;
        }
        case ':':
            if (quoted)
            {
                token.push_back(c);
                break;
            }
            // The text before the colon turns out to be the key; copying and clearing lets both
            // strings reuse their memory for the next entry.
            key.assign(token);
            token.clear();
            break;
        case ',':
            if (quoted)
            {
                token.push_back(c);
                break;
            }
            // An empty token stores nothing. That is what keeps the comma after a nested
            // container, which is already linked, from adding a second entry.
            if (!token.empty())
                StoreParsed(current, key, JsonTreeMake<JsonValue>(arena, JsonValue::Copied{token}));
            key.clear();
            token.clear();
            break;
        case '\\':
        {
            // Outside quotation marks the backslash and the character after it are both skipped.
            if (!quoted)
            {
                ++i;
                break;
            }
            if (i + 1 >= length)
                ThrowIndexOutOfRange();
            ++i;
            const char e = text[i];
            switch (e)
            {
            case 't': token.push_back('\t'); break;
            case 'r': token.push_back('\r'); break;
            case 'n': token.push_back('\n'); break;
            case 'b': token.push_back('\b'); break;
            case 'f': token.push_back('\f'); break;
            case 'u':
            {
                // Four characters must follow the u, which i points to here. Since i is below the
                // length, the subtraction cannot wrap.
                if (length - (i + 1) < 4)
                    ThrowArgumentOutOfRange("Index and length must refer to a location within the string.");
                uint32_t code = 0;
                for (size_t k = 1; k <= 4; ++k)
                {
                    const int d = JsonTreeHexDigit(text[i + k]);
                    if (d < 0)
                        ThrowFormat("Could not find any recognizable digits.");
                    code = code * 16 + static_cast<uint32_t>(d);
                }
                // Stops on the last hex digit; the loop's own step moves past it.
                i += 4;
                if (code >= 0xDC00 && code <= 0xDFFF && pendingEnd == token.size())
                {
                    // Takes back the three bytes written for the high surrogate and writes the
                    // joined character instead. D83D and DE00 give 0x10000 + (0x3D << 10) + 0x200
                    // = 0x1F600, which takes four bytes.
                    token.resize(token.size() - 3);
                    JsonTreeAppendUtf8(token, 0x10000 + ((pendingHigh - 0xD800) << 10) + (code - 0xDC00));
                    pendingEnd = std::string::npos;
                    break;
                }
                JsonTreeAppendUtf8(token, code);
                if (code >= 0xD800 && code <= 0xDBFF)
                {
                    pendingHigh = code;
                    pendingEnd = token.size();
                }
                break;
            }
            // Any other escaped character stands for itself, which covers the quotation mark, the
            // backslash and the slash.
            default: token.push_back(e); break;
            }
            break;
        }
        default:
        {
            // A run of ordinary characters goes in at once.
            size_t end = i + 1;
            while (end < length && !JsonTreeIsParseSpecial(text[end]))
                ++end;
            token.append(text.data() + i, end - i);
            // The loop's step then lands on the special character that ended the run.
            i = end - 1;
            break;
        }
        }
    }
    if (quoted)
        JsonTreeError("JSON parse: unbalanced quotation marks");
    // Text without any bracket gives null, even if it holds a scalar. If containers are still open
    // at the end, the innermost of them is returned.
    return stack.empty() ? closed : stack.back();
}

// ---- array -------------------------------------------------------------------

void JsonArray::Add(const std::optional<std::string>&, const JsonNodePtr& node) { m_Items.push_back(node); }

// An index out of range gives a placeholder without a key, so a value written through it is
// appended at the end, whatever the index was.
JsonNodePtr JsonArray::At(int32_t index)
{
    if (index < 0 || index >= Count())
        return std::make_shared<JsonPlaceholder>(shared_from_this(), std::nullopt);
    return m_Items[static_cast<size_t>(index)];
}

void JsonArray::SetAt(int32_t index, const JsonNodePtr& node)
{
    if (index < 0 || index >= Count())
        m_Items.push_back(node);
    else
        m_Items[static_cast<size_t>(index)] = node;
}

// An array has no keys, so any key leads to a placeholder that appends, and Set appends directly.
// Like At, this needs the array to be owned by a shared pointer.
JsonNodePtr JsonArray::Get(const std::optional<std::string>&) { return std::make_shared<JsonPlaceholder>(shared_from_this(), std::nullopt); }
void JsonArray::Set(const std::optional<std::string>&, const JsonNodePtr& node) { m_Items.push_back(node); }

JsonNodePtr JsonArray::RemoveAt(int32_t index)
{
    if (index < 0 || index >= Count())
        return nullptr;
    JsonNodePtr node = m_Items[static_cast<size_t>(index)];
    m_Items.erase(m_Items.begin() + index);
    return node;
}

// Removes the first entry that is this very node, and returns the argument whether or not it was
// found. JsonObject::RemoveNode differs: it returns null when nothing matches.
JsonNodePtr JsonArray::RemoveNode(const JsonNodePtr& node)
{
    const auto it = std::find(m_Items.begin(), m_Items.end(), node);
    if (it != m_Items.end())
        m_Items.erase(it);
    return node;
}

void JsonArray::AppendJson(std::string& out, const std::string* prefix) const
{
    const size_t start = out.size();
    out.push_back('[');
    std::string childPrefix;
    if (prefix)
        childPrefix = *prefix + "  ";
    for (const JsonNodePtr& item : m_Items)
    {
        if (!prefix)
        {
            // The length written so far tells whether this is the first item. Only the bracket
            // stands before the first, which is 1 character, and even the shortest item, "" or [],
            // brings it to 3.
            if (out.size() - start > 2)
                out.push_back(',');
            item->AppendJson(out, nullptr);
        }
        else
        {
            // The first item again sees a length of 1. After it there are at least 6 characters:
            // the bracket, the line break, two of indentation and two for the item.
            if (out.size() - start > 3)
                out.push_back(',');
            out.push_back('\n');
            out += childPrefix;
            item->AppendJson(out, &childPrefix);
        }
    }
    if (prefix)
    {
        out.push_back('\n');
        out += *prefix;
    }
    out.push_back(']');
}

std::shared_ptr<JsonArray> JsonArray::GetArray() { return shared_from_this(); }

void JsonArray::WriteBinary(JsonBinaryWriter& writer) const
{
    writer.Byte(static_cast<uint8_t>(JsonNodeTag::TagArray));
    writer.Int32(Count());
    for (const JsonNodePtr& item : m_Items)
        item->WriteBinary(writer);
}

// ---- object ------------------------------------------------------------------

size_t JsonObject::Find(std::string_view key) const
{
    if (!m_Index.empty())
    {
        const auto it = m_Index.find(key);
        return it == m_Index.end() ? m_Entries.size() : it->second;
    }
    for (size_t i = 0; i < m_Entries.size(); ++i)
        if (m_Entries[i].first == key)
            return i;
    return m_Entries.size();
}

void JsonObject::Put(std::string_view key, JsonNodePtr node)
{
    const size_t at = Find(key);
    // An existing key keeps its position and gets the new value, so with duplicate keys in a text
    // the last one wins.
    if (at != m_Entries.size())
    {
        m_Entries[at].second = std::move(node);
        return;
    }
    // The index holds views of the keys, so it is rebuilt whenever the entries move.
    if (m_Entries.empty())
        m_Entries.reserve(4);
    // Has to be worked out before the emplace, which changes both numbers. With 4 entries in room
    // for 4, the fifth moves them all, and views into short keys stored inside the strings would
    // dangle.
    const bool moves = m_Entries.size() == m_Entries.capacity();
    m_Entries.emplace_back(std::piecewise_construct, std::forward_as_tuple(key), std::forward_as_tuple(std::move(node)));
    if (m_Entries.size() > kIndexFrom)
    {
        // An empty index at this point means the object has just grown past kIndexFrom, so all
        // earlier keys have to be entered too, not only the new one.
        if (moves || m_Index.empty())
        {
            m_Index.clear();
            for (size_t i = 0; i < m_Entries.size(); ++i)
                m_Index.emplace(m_Entries[i].first, i);
        }
        else
            m_Index.emplace(m_Entries.back().first, m_Entries.size() - 1);
    }
}

// Fills the gap with the last entry instead of shifting the rest, so the order changes: removing b
// from a, b, c, d leaves a, d, c. A loop that removes by position must look at the same position
// again.
void JsonObject::EraseAt(size_t position)
{
    // Index entries go before the strings they view are overwritten or moved; afterwards their
    // keys could not be looked up reliably.
    if (!m_Index.empty())
        m_Index.erase(m_Entries[position].first);
    if (position + 1 != m_Entries.size())
    {
        if (!m_Index.empty())
            m_Index.erase(m_Entries.back().first);
        m_Entries[position] = std::move(m_Entries.back());
        if (!m_Index.empty())
            m_Index.emplace(m_Entries[position].first, position);
    }
    m_Entries.pop_back();
    // Back at or below the limit the index is emptied, which returns Find to scanning.
    if (m_Entries.size() <= kIndexFrom)
        m_Index.clear();
}

// A null or empty key gets a random one here, so the node is kept under a name the caller does not
// learn. Set behaves differently: null raises an exception, and an empty key is stored as it is.
void JsonObject::Add(const std::optional<std::string>& key, const JsonNodePtr& node)
{
    if (!key || key->empty())
        Put(JsonTreeGuid(), node);
    else
        Put(*key, node);
}

// Unlike an array, an object gives null for an index out of range, and SetAt ignores one, as there
// is no key to add an entry under.
JsonNodePtr JsonObject::At(int32_t index)
{
    if (index < 0 || index >= Count())
        return nullptr;
    return m_Entries[static_cast<size_t>(index)].second;
}

void JsonObject::SetAt(int32_t index, const JsonNodePtr& node)
{
    if (index >= 0 && index < Count())
        m_Entries[static_cast<size_t>(index)].second = node;
}

JsonNodePtr JsonObject::Get(const std::optional<std::string>& key)
{
    if (!key)
        ThrowArgumentNull("key");
    const size_t at = Find(*key);
    if (at != m_Entries.size())
        return m_Entries[at].second;
    // The placeholder remembers this object and the key, so a later write through it adds the
    // entry. Nothing is added by the lookup itself.
    return std::make_shared<JsonPlaceholder>(shared_from_this(), key);
}

void JsonObject::Set(const std::optional<std::string>& key, const JsonNodePtr& node)
{
    if (!key)
        ThrowArgumentNull("key");
    Put(*key, node);
}

JsonNodePtr JsonObject::Remove(const std::optional<std::string>& key)
{
    if (!key)
        ThrowArgumentNull("key");
    const size_t at = Find(*key);
    if (at == m_Entries.size())
        return nullptr;
    // Copied out first, because EraseAt overwrites the entry.
    JsonNodePtr node = m_Entries[at].second;
    EraseAt(at);
    return node;
}

JsonNodePtr JsonObject::RemoveAt(int32_t index)
{
    if (index < 0 || index >= Count())
        return nullptr;
    JsonNodePtr node = m_Entries[static_cast<size_t>(index)].second;
    EraseAt(static_cast<size_t>(index));
    return node;
}

JsonNodePtr JsonObject::RemoveNode(const JsonNodePtr& node)
{
    for (size_t i = 0; i < m_Entries.size(); ++i)
    {
        // Matches through Equals, so a null argument also finds an entry that is a placeholder.
        if (Equals(m_Entries[i].second, node))
        {
            EraseAt(i);
            return node;
        }
    }
    return nullptr;
}

std::vector<JsonNodePtr> JsonObject::ChildNodes() const
{
    std::vector<JsonNodePtr> out;
    out.reserve(m_Entries.size());
    for (const auto& entry : m_Entries)
        out.push_back(entry.second);
    return out;
}

void JsonObject::AppendJson(std::string& out, const std::string* prefix) const
{
    const size_t start = out.size();
    out.push_back('{');
    std::string childPrefix;
    if (prefix)
        childPrefix = *prefix + "  ";
    for (const auto& [key, value] : m_Entries)
    {
        if (!prefix)
        {
            // The same length test as in JsonArray::AppendJson; an entry is longer still, having
            // quotation marks and a colon besides its value.
            if (out.size() - start > 2)
                out.push_back(',');
            out.push_back('"');
            JsonTreeAppendEscaped(out, key);
            out += "\":";
            value->AppendJson(out, nullptr);
        }
        else
        {
            if (out.size() - start > 3)
                out.push_back(',');
            out.push_back('\n');
            out += childPrefix;
            out.push_back('"');
            JsonTreeAppendEscaped(out, key);
            out += "\": ";
            value->AppendJson(out, &childPrefix);
        }
    }
    if (prefix)
    {
        out.push_back('\n');
        out += *prefix;
    }
    out.push_back('}');
}

std::shared_ptr<JsonObject> JsonObject::GetObject() { return shared_from_this(); }

void JsonObject::WriteBinary(JsonBinaryWriter& writer) const
{
    // The layout is a tag, the count, then each key followed by its value. ReadBinaryAt reads in
    // this order, so the two must change together.
    writer.Byte(static_cast<uint8_t>(JsonNodeTag::TagObject));
    writer.Int32(Count());
    for (const auto& [key, value] : m_Entries)
    {
        writer.String(key);
        value->WriteBinary(writer);
    }
}

// ---- value -------------------------------------------------------------------

void JsonValue::AppendJson(std::string& out, const std::string*) const
{
    out.push_back('"');
    JsonTreeAppendEscaped(out, m_Text);
    out.push_back('"');
}

void JsonValue::WriteBinary(JsonBinaryWriter& writer) const
{
    // The first typed form that gives this exact text back wins.
    const int32_t asInt = ReadInt(m_Text);
    if (std::to_string(asInt) == m_Text)
    {
        writer.Byte(static_cast<uint8_t>(JsonNodeTag::TagInt));
        writer.Int32(asInt);
        return;
    }
    const float asFloat = static_cast<float>(ReadNumber(m_Text, true));
    if (FormatFloat(asFloat) == m_Text)
    {
        writer.Byte(static_cast<uint8_t>(JsonNodeTag::TagFloat));
        writer.Float(asFloat);
        return;
    }
    const double asDouble = ReadNumber(m_Text, false);
    if (FormatDouble(asDouble) == m_Text)
    {
        writer.Byte(static_cast<uint8_t>(JsonNodeTag::TagDouble));
        writer.Double(asDouble);
        return;
    }
    const bool asBool = ReadBool(m_Text);
    if (m_Text == BoolText(asBool))
    {
        writer.Byte(static_cast<uint8_t>(JsonNodeTag::TagBool));
        writer.Byte(asBool ? 1 : 0);
        return;
    }
    writer.Byte(static_cast<uint8_t>(JsonNodeTag::TagText));
    writer.String(m_Text);
}

// ---- placeholder -------------------------------------------------------------

void JsonPlaceholder::Attach(const JsonNodePtr& node)
{
    // A placeholder works once: the target is given up on the first attach, and a second write
    // through the same placeholder raises a null reference.
    if (!m_Target)
        ThrowNullReference();
    const JsonNodePtr target = std::move(m_Target);
    m_Target.reset();
    if (m_Key)
        target->Add(m_Key, node);
    else
        target->Add(node);
}

// Writing with a key settles that the missing node is an object; the overload without a key makes
// it an array. The new container is filled before it is attached.
void JsonPlaceholder::Add(const std::optional<std::string>& key, const JsonNodePtr& node)
{
    auto object = std::make_shared<JsonObject>();
    object->Add(key, node);
    Attach(object);
}

void JsonPlaceholder::Add(const JsonNodePtr& node)
{
    auto array = std::make_shared<JsonArray>();
    array->Add(node);
    Attach(array);
}

// Looking further into a missing node only chains another placeholder to this one. The tree stays
// unchanged until something is written or read as a typed value.
JsonNodePtr JsonPlaceholder::At(int32_t) { return std::make_shared<JsonPlaceholder>(shared_from_this(), std::nullopt); }
void JsonPlaceholder::SetAt(int32_t, const JsonNodePtr& node) { Add(node); }
JsonNodePtr JsonPlaceholder::Get(const std::optional<std::string>& key) { return std::make_shared<JsonPlaceholder>(shared_from_this(), key); }
void JsonPlaceholder::Set(const std::optional<std::string>& key, const JsonNodePtr& node) { Add(key, node); }

// Reading a number or boolean from a missing entry also creates it, with zero or false, and uses
// the placeholder up.
int32_t JsonPlaceholder::GetInt()
{
    Attach(std::make_shared<JsonValue>(int32_t{0}));
    return 0;
}
void JsonPlaceholder::SetInt(int32_t value) { Attach(std::make_shared<JsonValue>(value)); }
float JsonPlaceholder::GetFloat()
{
    Attach(std::make_shared<JsonValue>(0.0f));
    return 0.0f;
}
void JsonPlaceholder::SetFloat(float value) { Attach(std::make_shared<JsonValue>(value)); }
double JsonPlaceholder::GetDouble()
{
    Attach(std::make_shared<JsonValue>(0.0));
    return 0.0;
}
void JsonPlaceholder::SetDouble(double value) { Attach(std::make_shared<JsonValue>(value)); }
bool JsonPlaceholder::GetBool()
{
    Attach(std::make_shared<JsonValue>(false));
    return false;
}
void JsonPlaceholder::SetBool(bool value) { Attach(std::make_shared<JsonValue>(value)); }
// The array returned is the one attached, so items added to it later show up in the tree.
// GetObject works the same way.
std::shared_ptr<JsonArray> JsonPlaceholder::GetArray()
{
    auto array = std::make_shared<JsonArray>();
    Attach(array);
    return array;
}
std::shared_ptr<JsonObject> JsonPlaceholder::GetObject()
{
    auto object = std::make_shared<JsonObject>();
    Attach(object);
    return object;
}

// ---- binary form -------------------------------------------------------------

JsonNodePtr JsonNode::ReadBinary(std::istream& in) { return ReadBinaryAt(in, 0); }

JsonNodePtr JsonNode::ReadBinaryAt(std::istream& in, int32_t depth)
{
    JsonTreeReader reader(in);
    const uint8_t tag = reader.Byte();
    const bool container = tag == static_cast<uint8_t>(JsonNodeTag::TagArray) || tag == static_cast<uint8_t>(JsonNodeTag::TagObject);
    // Only containers are held to the limit; a scalar inside the deepest allowed container is
    // still read.
    if (container && depth >= kJsonNodeMaxDepth)
        JsonTreeError("JSON binary form: nesting deeper than 1000 levels");
    switch (static_cast<JsonNodeTag>(tag))
    {
    case JsonNodeTag::TagArray:
    {
        auto array = std::make_shared<JsonArray>();
        const int32_t count = reader.Int32();
        // A count of zero or below reads no items. Nothing is reserved from the count, so a huge
        // one costs no memory up front and fails when the stream runs out.
        for (int32_t i = 0; i < count; ++i)
            array->Add(ReadBinaryAt(in, depth + 1));
        return array;
    }
    case JsonNodeTag::TagObject:
    {
        auto object = std::make_shared<JsonObject>();
        const int32_t count = reader.Int32();
        for (int32_t i = 0; i < count; ++i)
        {
            // Read in its own statement because the key comes before the value in the stream, and
            // the order in which call arguments are evaluated is not fixed.
            std::string key = reader.String();
            object->Add(key, ReadBinaryAt(in, depth + 1));
        }
        return object;
    }
    case JsonNodeTag::TagText: return std::make_shared<JsonValue>(reader.String());
    case JsonNodeTag::TagInt: return std::make_shared<JsonValue>(reader.Int32());
    case JsonNodeTag::TagDouble: return std::make_shared<JsonValue>(std::bit_cast<double>(reader.UInt64()));
    case JsonNodeTag::TagBool: return std::make_shared<JsonValue>(reader.Byte() != 0);
    case JsonNodeTag::TagFloat: return std::make_shared<JsonValue>(std::bit_cast<float>(static_cast<uint32_t>(reader.Int32())));
    }
    JsonTreeError("JSON binary form: unknown node tag " + std::to_string(tag));
}

void JsonNode::WriteToStream(std::ostream& out) const
{
    JsonBinaryWriter writer(out);
    WriteBinary(writer);
    out.flush();
}

void JsonNode::WriteToFile(const std::string& path) const
{
    const std::filesystem::path p(path);
    if (p.has_parent_path())
        std::filesystem::create_directories(p.parent_path());
    // Open without truncating: a longer earlier file keeps its tail, which the
    // self-delimiting form never reads.
    std::fstream file(p, std::ios::binary | std::ios::in | std::ios::out);
    // Opening for both reading and writing fails when the file does not exist; opening for output
    // alone creates it.
    if (!file.is_open())
        file.open(p, std::ios::binary | std::ios::out);
    if (!file.is_open())
        JsonTreeError("JSON binary form: cannot open " + path + " for writing");
    WriteToStream(file);
    // The writer itself checks nothing. WriteToStream has flushed by now, so the stream's state
    // shows any failure among the writes before it.
    if (!file)
        JsonTreeError("JSON binary form: cannot write " + path);
}

std::string JsonNode::WriteToBase64() const
{
    std::ostringstream out(std::ios::binary);
    WriteToStream(out);
    const std::string bytes = out.str();
    return OrvanEngine::Base64Encode(std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

JsonNodePtr JsonNode::ReadFromStream(std::istream& in) { return ReadBinary(in); }

JsonNodePtr JsonNode::ReadFromFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file.is_open())
        JsonTreeError("JSON binary form: cannot open " + path + " for reading");
    return ReadBinary(file);
}

JsonNodePtr JsonNode::ReadFromBase64(std::string_view text)
{
    std::vector<uint8_t> bytes;
    try
    {
        bytes = OrvanEngine::Base64Decode(text);
    }
    catch (const OrvanEngine::Base64Error& e)
    {
        ThrowFormat(e.what());
    }
    std::istringstream in(std::string(bytes.begin(), bytes.end()), std::ios::binary);
    return ReadBinary(in);
}

namespace
{
// The six compressed variants all end here. As this never returns, those with a result type need
// no return statement.
[[noreturn]] void JsonTreeNoCompression() { JsonTreeError("JSON binary form: compression is not available"); }
} // namespace

void JsonNode::WriteCompressedToStream(std::ostream&) const { JsonTreeNoCompression(); }
void JsonNode::WriteCompressedToFile(const std::string&) const { JsonTreeNoCompression(); }
std::string JsonNode::WriteCompressedToBase64() const { JsonTreeNoCompression(); }
JsonNodePtr JsonNode::ReadCompressedFromStream(std::istream&) { JsonTreeNoCompression(); }
JsonNodePtr JsonNode::ReadCompressedFromFile(const std::string&) { JsonTreeNoCompression(); }
JsonNodePtr JsonNode::ReadCompressedFromBase64(std::string_view) { JsonTreeNoCompression(); }
} // namespace Game::JsonTree
