#pragma once
// A JSON document as a tree of nodes that keeps every value as text.
//
// Lookups never fail: a missing entry is a JsonPlaceholder that adds the entry
// once something is written (or a number read) through it. Numbers and booleans
// are conversions of the value text. The tree also has a tagged binary form
// (stream, file or Base64). Not for game data: typed records go through
// Game/Generic/JsonHelper (hence a namespace of its own beside Game::JsonValue).
//
// Parsing is lenient in the tree's own way: empty-string values and entries
// under empty keys are dropped, the token before an unclosed end is lost, and
// either closing bracket closes any container. Nesting deeper than
// kJsonNodeMaxDepth fails (text and binary) so that no input can exhaust the
// stack of the recursive writers.
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Game::JsonTree
{
class JsonNode;
class JsonArray;
class JsonObject;
using JsonNodePtr = std::shared_ptr<JsonNode>;

// The blocks a parse takes its nodes from (JsonNode.cpp). A parsed container's
// element storage comes from them too while the parse runs; later growth, and
// every container made in code, uses the general heap.
class JsonTreeArena;
void* JsonTreeStorageAllocate(JsonTreeArena* arena, size_t bytes);
void JsonTreeStorageFree(JsonTreeArena* arena, void* storage);

template <class T>
struct JsonTreeStorage
{
    using value_type = T;
    JsonTreeStorage() = default;
    explicit JsonTreeStorage(JsonTreeArena* arena) : arena(arena) {}
    template <class U>
    JsonTreeStorage(const JsonTreeStorage<U>& other) : arena(other.arena) {}
    T* allocate(size_t n)
    {
        static_assert(alignof(T) <= alignof(std::max_align_t));
        return static_cast<T*>(JsonTreeStorageAllocate(arena, n * sizeof(T)));
    }
    void deallocate(T* storage, size_t) { JsonTreeStorageFree(arena, storage); }
    // A copy holds no count on the arena, so it must not reach it.
    JsonTreeStorage select_on_container_copy_construction() const { return {}; }
    template <class U>
    bool operator==(const JsonTreeStorage<U>& other) const { return arena == other.arena; }
    JsonTreeArena* arena = nullptr;
};
using JsonNodeList = std::vector<JsonNodePtr, JsonTreeStorage<JsonNodePtr>>;
using JsonEntryList = std::vector<std::pair<std::string, JsonNodePtr>, JsonTreeStorage<std::pair<std::string, JsonNodePtr>>>;
// The parser's store of a finished value or container (not for callers).
void StoreParsed(JsonNode* container, std::string_view key, JsonNodePtr node);

constexpr int32_t kJsonNodeMaxDepth = 1000;

enum class JsonNodeTag : uint8_t
{
    TagArray = 1,
    TagObject = 2,
    TagText = 3,
    TagInt = 4,
    TagDouble = 5,
    TagBool = 6,
    TagFloat = 7,
};

// The little-endian writer of the binary form.
class JsonBinaryWriter
{
public:
    explicit JsonBinaryWriter(std::ostream& out) : m_Out(out) {}
    void Byte(uint8_t value);
    void Int32(int32_t value);
    void Float(float value);
    void Double(double value);
    void String(std::string_view text);

private:
    void Raw(const void* data, size_t size);
    std::ostream& m_Out;
};

// Only containers and placeholders know their own owner: a plain value then has one
// weak count less, which lets its last release skip two atomic steps.
class JsonNode
{
public:
    JsonNode() = default;
    virtual ~JsonNode() = default;

    virtual void Add(const std::optional<std::string>& key, const JsonNodePtr& node);
    virtual JsonNodePtr At(int32_t index);
    virtual void SetAt(int32_t index, const JsonNodePtr& node);
    virtual JsonNodePtr Get(const std::optional<std::string>& key);
    virtual void Set(const std::optional<std::string>& key, const JsonNodePtr& node);
    virtual std::string Text() const;
    virtual void SetText(const std::string& text);
    virtual int32_t Count() const;
    virtual void Add(const JsonNodePtr& node);
    virtual JsonNodePtr Remove(const std::optional<std::string>& key);
    virtual JsonNodePtr RemoveAt(int32_t index);
    virtual JsonNodePtr RemoveNode(const JsonNodePtr& node);
    virtual std::vector<JsonNodePtr> ChildNodes() const;
    virtual std::string ToJson() const;
    virtual std::string ToJson(const std::string& prefix) const;
    virtual int32_t GetInt();
    virtual void SetInt(int32_t value);
    virtual float GetFloat();
    virtual void SetFloat(float value);
    virtual double GetDouble();
    virtual void SetDouble(double value);
    virtual bool GetBool();
    virtual void SetBool(bool value);
    virtual std::shared_ptr<JsonArray> GetArray();
    virtual std::shared_ptr<JsonObject> GetObject();
    virtual void WriteBinary(JsonBinaryWriter& writer) const;

    // Placeholders compare equal to null; everything else by identity.
    virtual bool IsPlaceholder() const { return false; }
    static bool IsNull(const JsonNodePtr& node) { return !node || node->IsPlaceholder(); }
    static bool Equals(const JsonNodePtr& a, const JsonNodePtr& b);

    // Every node below this one, depth first (children before their own children).
    std::vector<JsonNodePtr> Descendants() const;

    static JsonNodePtr Parse(std::string_view text);
    static std::string Escape(std::string_view text);
    static JsonNodePtr FromText(const std::string& text);
    static std::optional<std::string> TextOf(const JsonNodePtr& node);

    // Binary form.
    static JsonNodePtr ReadBinary(std::istream& in);
    void WriteToStream(std::ostream& out) const;
    void WriteToFile(const std::string& path) const;
    std::string WriteToBase64() const;
    static JsonNodePtr ReadFromStream(std::istream& in);
    static JsonNodePtr ReadFromFile(const std::string& path);
    static JsonNodePtr ReadFromBase64(std::string_view text);
    [[noreturn]] void WriteCompressedToStream(std::ostream& out) const;
    [[noreturn]] void WriteCompressedToFile(const std::string& path) const;
    [[noreturn]] std::string WriteCompressedToBase64() const;
    [[noreturn]] static JsonNodePtr ReadCompressedFromStream(std::istream& in);
    [[noreturn]] static JsonNodePtr ReadCompressedFromFile(const std::string& path);
    [[noreturn]] static JsonNodePtr ReadCompressedFromBase64(std::string_view text);

    // The number and truth texts the setters write.
    static int32_t ReadInt(std::string_view text);
    static double ReadNumber(std::string_view text, bool single);
    static bool ReadBool(std::string_view text);
    static std::string FormatFloat(float value);
    static std::string FormatDouble(double value);
    static const char* BoolText(bool value) { return value ? "true" : "false"; }

protected:
    static JsonNodePtr ReadBinaryAt(std::istream& in, int32_t depth);
    friend class JsonArray;
    friend class JsonObject;
    friend void StoreParsed(JsonNode* container, std::string_view key, JsonNodePtr node);
    // The container kind, so that the parser needs no type test per value.
    enum class ContainerKind : uint8_t
    {
        None,
        Array,
        Object,
    };
    explicit JsonNode(ContainerKind kind) : m_Container(kind) {}
    ContainerKind m_Container = ContainerKind::None;
    // Appends the compact form (no prefix) or the indented one under the prefix.
    virtual void AppendJson(std::string& out, const std::string* prefix) const;
};

class JsonArray final : public JsonNode, public std::enable_shared_from_this<JsonArray>
{
public:
    JsonArray() : JsonNode(ContainerKind::Array) {}
    // The parser's containers keep their elements in its blocks.
    explicit JsonArray(JsonTreeArena* arena) : JsonNode(ContainerKind::Array), m_Items(JsonTreeStorage<JsonNodePtr>(arena)) {}
    void Add(const std::optional<std::string>& key, const JsonNodePtr& node) override;
    using JsonNode::Add;
    JsonNodePtr At(int32_t index) override;
    void SetAt(int32_t index, const JsonNodePtr& node) override;
    JsonNodePtr Get(const std::optional<std::string>& key) override;
    void Set(const std::optional<std::string>& key, const JsonNodePtr& node) override;
    int32_t Count() const override { return static_cast<int32_t>(m_Items.size()); }
    JsonNodePtr RemoveAt(int32_t index) override;
    JsonNodePtr RemoveNode(const JsonNodePtr& node) override;
    std::vector<JsonNodePtr> ChildNodes() const override { return {m_Items.begin(), m_Items.end()}; }
    std::shared_ptr<JsonArray> GetArray() override;
    void WriteBinary(JsonBinaryWriter& writer) const override;
    const JsonNodeList& Items() const { return m_Items; }

protected:
    void AppendJson(std::string& out, const std::string* prefix) const override;

private:
    friend void StoreParsed(JsonNode* container, std::string_view key, JsonNodePtr node);
    JsonNodeList m_Items;
};

class JsonObject final : public JsonNode, public std::enable_shared_from_this<JsonObject>
{
public:
    JsonObject() : JsonNode(ContainerKind::Object) {}
    explicit JsonObject(JsonTreeArena* arena) : JsonNode(ContainerKind::Object), m_Entries(JsonEntryList::allocator_type(arena)) {}
    void Add(const std::optional<std::string>& key, const JsonNodePtr& node) override;
    using JsonNode::Add;
    JsonNodePtr At(int32_t index) override;
    void SetAt(int32_t index, const JsonNodePtr& node) override;
    JsonNodePtr Get(const std::optional<std::string>& key) override;
    void Set(const std::optional<std::string>& key, const JsonNodePtr& node) override;
    int32_t Count() const override { return static_cast<int32_t>(m_Entries.size()); }
    JsonNodePtr Remove(const std::optional<std::string>& key) override;
    JsonNodePtr RemoveAt(int32_t index) override;
    JsonNodePtr RemoveNode(const JsonNodePtr& node) override;
    std::vector<JsonNodePtr> ChildNodes() const override;
    std::shared_ptr<JsonObject> GetObject() override;
    void WriteBinary(JsonBinaryWriter& writer) const override;
    // Insertion order while nothing is removed; a removal moves the last entry into the gap.
    const JsonEntryList& Entries() const { return m_Entries; }

protected:
    void AppendJson(std::string& out, const std::string* prefix) const override;

private:
    friend void StoreParsed(JsonNode* container, std::string_view key, JsonNodePtr node);
    static constexpr size_t kIndexFrom = 8;   // small objects are searched, larger ones hashed
    size_t Find(std::string_view key) const;
    void Put(std::string_view key, JsonNodePtr node);
    void EraseAt(size_t position);
    JsonEntryList m_Entries;
    std::unordered_map<std::string_view, size_t> m_Index;   // views of the entries' keys
};

class JsonValue final : public JsonNode
{
public:
    explicit JsonValue(std::string text) : m_Text(std::move(text)) {}
    // A copy of text that stays with its owner (the parser's token).
    struct Copied
    {
        std::string_view text;
    };
    explicit JsonValue(Copied text) : m_Text(text.text) {}
    explicit JsonValue(float value) { SetFloat(value); }
    explicit JsonValue(double value) { SetDouble(value); }
    explicit JsonValue(bool value) { SetBool(value); }
    explicit JsonValue(int32_t value) { SetInt(value); }
    std::string Text() const override { return m_Text; }
    void SetText(const std::string& text) override { m_Text = text; }
    std::shared_ptr<JsonArray> GetArray() override { return nullptr; }
    std::shared_ptr<JsonObject> GetObject() override { return nullptr; }
    void WriteBinary(JsonBinaryWriter& writer) const override;

protected:
    void AppendJson(std::string& out, const std::string* prefix) const override;

private:
    std::string m_Text;
};

class JsonPlaceholder final : public JsonNode, public std::enable_shared_from_this<JsonPlaceholder>
{
public:
    JsonPlaceholder(JsonNodePtr target, std::optional<std::string> key) : m_Target(std::move(target)), m_Key(std::move(key)) {}
    void Add(const std::optional<std::string>& key, const JsonNodePtr& node) override;
    void Add(const JsonNodePtr& node) override;
    JsonNodePtr At(int32_t index) override;
    void SetAt(int32_t index, const JsonNodePtr& node) override;
    JsonNodePtr Get(const std::optional<std::string>& key) override;
    void Set(const std::optional<std::string>& key, const JsonNodePtr& node) override;
    int32_t GetInt() override;
    void SetInt(int32_t value) override;
    float GetFloat() override;
    void SetFloat(float value) override;
    double GetDouble() override;
    void SetDouble(double value) override;
    bool GetBool() override;
    void SetBool(bool value) override;
    std::shared_ptr<JsonArray> GetArray() override;
    std::shared_ptr<JsonObject> GetObject() override;
    bool IsPlaceholder() const override { return true; }
    void Attach(const JsonNodePtr& node);

protected:
    void AppendJson(std::string&, const std::string*) const override {}

private:
    JsonNodePtr m_Target;
    std::optional<std::string> m_Key;
};

namespace Json
{
inline JsonNodePtr Parse(std::string_view text) { return JsonNode::Parse(text); }
} // namespace Json
} // namespace Game::JsonTree
