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
// The parser's store of a finished value or container (not for callers).
void StoreParsed(const JsonNodePtr& container, std::string_view key, const JsonNodePtr& node);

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

class JsonNode : public std::enable_shared_from_this<JsonNode>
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
    friend void StoreParsed(const JsonNodePtr& container, std::string_view key, const JsonNodePtr& node);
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

class JsonArray final : public JsonNode
{
public:
    JsonArray() : JsonNode(ContainerKind::Array) {}
    void Add(const std::optional<std::string>& key, const JsonNodePtr& node) override;
    using JsonNode::Add;
    JsonNodePtr At(int32_t index) override;
    void SetAt(int32_t index, const JsonNodePtr& node) override;
    JsonNodePtr Get(const std::optional<std::string>& key) override;
    void Set(const std::optional<std::string>& key, const JsonNodePtr& node) override;
    int32_t Count() const override { return static_cast<int32_t>(m_Items.size()); }
    JsonNodePtr RemoveAt(int32_t index) override;
    JsonNodePtr RemoveNode(const JsonNodePtr& node) override;
    std::vector<JsonNodePtr> ChildNodes() const override { return m_Items; }
    std::shared_ptr<JsonArray> GetArray() override;
    void WriteBinary(JsonBinaryWriter& writer) const override;
    const std::vector<JsonNodePtr>& Items() const { return m_Items; }

protected:
    void AppendJson(std::string& out, const std::string* prefix) const override;

private:
    friend void StoreParsed(const JsonNodePtr& container, std::string_view key, const JsonNodePtr& node);
    std::vector<JsonNodePtr> m_Items;
};

class JsonObject final : public JsonNode
{
public:
    JsonObject() : JsonNode(ContainerKind::Object) {}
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
    const std::vector<std::pair<std::string, JsonNodePtr>>& Entries() const { return m_Entries; }

protected:
    void AppendJson(std::string& out, const std::string* prefix) const override;

private:
    friend void StoreParsed(const JsonNodePtr& container, std::string_view key, const JsonNodePtr& node);
    static constexpr size_t kIndexFrom = 8;   // small objects are searched, larger ones hashed
    size_t Find(std::string_view key) const;
    void Put(std::string key, const JsonNodePtr& node);
    void EraseAt(size_t position);
    std::vector<std::pair<std::string, JsonNodePtr>> m_Entries;
    std::unordered_map<std::string_view, size_t> m_Index;   // views of the entries' keys
};

class JsonValue final : public JsonNode
{
public:
    explicit JsonValue(std::string text) : m_Text(std::move(text)) {}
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

class JsonPlaceholder final : public JsonNode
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
