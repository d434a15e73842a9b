#pragma once
// The JSON back ends. JsonWriteTransfer builds a document tree from a walk's
// Transfer calls (one member per call, in call order) and prints it once;
// JsonReadTransfer parses a text and fills a walk's fields by member name.
// The document library stays inside JsonTransfer.cpp: nodes are opaque here.
#include <cstdint>
#include <cstring>
#include <limits>
#include <string_view>
#include <type_traits>

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Strings/String.h"
#include "Runtime/Serialize/PPtr.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/TransferBase.h"

// Members whose meta flags carry this bit are neither written nor read.
constexpr uint32_t kJsonIgnoreMetaFlag = 0x80000;
constexpr uint32_t kJsonUtilityTransferFlags = 0x4000;

class JsonWriteTransfer : public TransferBase
{
public:
    static constexpr bool kIsWriting = true;
    static constexpr bool kIsJson = true;

    explicit JsonWriteTransfer(uint32_t flags = kJsonUtilityTransferFlags);
    ~JsonWriteTransfer();
    JsonWriteTransfer(const JsonWriteTransfer&) = delete;
    JsonWriteTransfer& operator=(const JsonWriteTransfer&) = delete;

    template <class T>
    void Transfer(T& data, const char* name, uint32_t metaFlags = 0)
    {
        if (metaFlags & kJsonIgnoreMetaFlag)
            return;
        BeginMember(name, metaFlags);
        WriteValue(data);
        EndMember();
    }
    // A version above 1 is written first, as a string member.
    void SetVersion(int version)
    {
        if (version != 1)
            WriteSerializedVersion(version);
    }
    void Align() {}
    void WriteSerializedVersion(int version);
    // Prints the whole document; bit 0 of pretty selects four-space indenting.
    void OutputToString(core::string& output, bool pretty);

    // The member protocol: a fresh node under the name (ignored inside arrays)
    // becomes current until EndMember; it stays an empty object unless a scalar,
    // an array or members are written into it.
    void BeginMember(const char* name, uint32_t metaFlags);
    void EndMember();
    void SetBool(bool v);
    void SetInt(int64_t v);
    void SetUInt(uint64_t v);
    void SetDouble(double v);
    void SetStringValue(const char* text, size_t length);
    void SetArray();
    uint32_t GetMetaFlags() const;

    template <class T>
    void WriteValue(T& data)
    {
        typedef SerializeTraits<T> Traits;
        if constexpr (std::is_same_v<T, bool>)
            SetBool(data);
        else if constexpr (std::is_same_v<T, ColorRGBA32>)
        {
            Transfer(data.r, "r");
            Transfer(data.g, "g");
            Transfer(data.b, "b");
            Transfer(data.a, "a");
        }
        else if constexpr (std::is_integral_v<T>)
        {
            if constexpr (std::is_signed_v<T>)
                SetInt(static_cast<int64_t>(data));
            else
                SetUInt(static_cast<uint64_t>(data));
        }
        else if constexpr (std::is_floating_point_v<T>)
            SetDouble(static_cast<double>(data));
        else if constexpr (Traits::kKind == SerializeKind::String)
            SetStringValue(data.c_str(), std::strlen(data.c_str()));
        else if constexpr (Traits::kKind == SerializeKind::Array)
        {
            SetArray();
            for (auto& e : data)
                Transfer(e, "data");
        }
        else if constexpr (Traits::kKind == SerializeKind::PPtr)
        {
            int32_t fileID = data.GetInstanceID();
            int64_t pathID = 0;
            Transfer(fileID, "m_FileID");
            Transfer(pathID, "m_PathID");
        }
        else if constexpr (Traits::kKind == SerializeKind::Pair)
        {
            Transfer(data.first, "first");
            Transfer(data.second, "second");
        }
        else
            data.Transfer(*this);
    }

private:
    struct Impl;
    Impl* m_Impl;
};

class JsonReadTransfer : public TransferBase
{
public:
    static constexpr bool kIsReading = true;
    static constexpr bool kIsJson = true;

    // A text written on demand into the reader's parse buffer, so that a caller
    // holding it in another form (a script string) converts it once, straight
    // there: write puts at most capacity bytes at out and returns their count. It
    // is called once, or twice for a text nesting too deep for the fast parser.
    struct TextSource
    {
        const void* source;
        size_t capacity;
        size_t (*write)(const void* source, char* out);
    };
    // A text in memory; view must live while the reader is being made.
    static TextSource ViewSource(const std::string_view& view);

    // Parses the text (it stops at a NUL); the parse result stays for the caller.
    JsonReadTransfer(const TextSource& text, uint32_t flags, MemoryLabel label);
    JsonReadTransfer(std::string_view text, uint32_t flags, MemoryLabel label);
    ~JsonReadTransfer();
    JsonReadTransfer(const JsonReadTransfer&) = delete;
    JsonReadTransfer& operator=(const JsonReadTransfer&) = delete;

    // 0 when the text parsed; else the parser's error code.
    int GetParseErrorCode() const;
    bool RootIsObject() const;

    template <class T>
    void Transfer(T& data, const char* name, uint32_t metaFlags = 0)
    {
        m_DidReadLastField = false;
        if (metaFlags & kJsonIgnoreMetaFlag)
            return;
        const void* node = m_Current;
        const char* typeName = m_TypeName;
        const void* found = FindMember(m_Current, name);
        m_Current = found;
        m_TypeName = SerializeTraits<T>::GetTypeString();
        if (found)
        {
            // A number or a text reads neither the flags nor a stored version.
            constexpr bool kPlain = std::is_arithmetic_v<T> || SerializeTraits<T>::kKind == SerializeKind::String;
            if constexpr (!kPlain)
                PushMetaFlags(metaFlags);
            ReadValue(data);
            if constexpr (!kPlain)
                PopMetaFlags();
        }
        m_Current = node;
        m_TypeName = typeName;
        m_DidReadLastField = found != nullptr;
    }
    // Enters the member `name` (with renames) as an object node: false when absent.
    // Close with LeaveMember(saved) where saved is what EnterMember gave back.
    struct Saved
    {
        const void* node;
        const char* typeName;
    };
    bool EnterMember(const char* name, const char* typeName, uint32_t metaFlags, Saved& saved);
    void LeaveMember(const Saved& saved, bool found);
    // Array nodes: -1 for null, -2 for a node of another kind (logged), else the count.
    int64_t CurrentArraySize() const;
    void EnterElement(int64_t index, const char* typeName, Saved& saved);
    void LeaveElement(const Saved& saved);

    void SetVersion(int) {}
    void Align() {}
    int StoredVersion();
    bool DidReadLastField() const { return m_DidReadLastField; }
    void PushMetaFlags(uint32_t flags);
    void PopMetaFlags();

    const void* FindChild(const void* node, const char* name);
    const void* FindMember(const void* node, const char* name);

    template <class T>
    void ReadValue(T& data)
    {
        typedef SerializeTraits<T> Traits;
        if constexpr (std::is_same_v<T, bool>)
            data = ReadBool();
        else if constexpr (std::is_same_v<T, ColorRGBA32>)
        {
            Transfer(data.r, "r");
            Transfer(data.g, "g");
            Transfer(data.b, "b");
            Transfer(data.a, "a");
        }
        else if constexpr (std::is_integral_v<T> && std::is_unsigned_v<T> && sizeof(T) == 8)
            data = ReadUInt64();
        else if constexpr (std::is_integral_v<T>)
            data = static_cast<T>(ReadInteger(static_cast<int64_t>(std::numeric_limits<T>::min()), static_cast<int64_t>(std::numeric_limits<T>::max())));
        else if constexpr (std::is_same_v<T, float>)
            data = ReadFloat();
        else if constexpr (std::is_same_v<T, double>)
            data = ReadDouble();
        else if constexpr (Traits::kKind == SerializeKind::String)
        {
            size_t length = 0;
            const char* text = ReadStringValue(length);
            data.assign(text, length);
        }
        else if constexpr (Traits::kKind == SerializeKind::Array)
            TransferArray(data);
        else if constexpr (Traits::kKind == SerializeKind::PPtr)
        {
            int32_t id = data.GetInstanceID();
            int64_t pathID = 0;
            Transfer(id, "m_FileID");
            Transfer(pathID, "m_PathID");
            data.SetInstanceID(id);
        }
        else if constexpr (Traits::kKind == SerializeKind::Pair)
        {
            Transfer(data.first, "first");
            Transfer(data.second, "second");
        }
        else
            data.Transfer(*this);
    }

    template <class C>
    void TransferArray(C& container)
    {
        typedef SerializeTraits<C> Traits;
        typedef typename Traits::value_type Element;
        const int64_t n = CurrentArraySize();
        if (n == -2)
            return;
        if (n == -1)
        {
            container.clear();
            return;
        }
        Traits::ResizeForRead(container, static_cast<size_t>(n), GetMemoryLabel());
        for (int64_t i = 0; i < n; ++i)
        {
            Saved saved;
            EnterElement(i, SerializeTraits<Element>::GetTypeString(), saved);
            ReadValue(container[static_cast<size_t>(i)]);
            LeaveElement(saved);
        }
    }

private:
    bool ReadBool() const;
    int64_t ReadInteger(int64_t min, int64_t max) const;
    uint64_t ReadUInt64() const;
    float ReadFloat() const;
    double ReadDouble() const;
    // Text of the current node by the string rules; valid until the next read.
    const char* ReadStringValue(size_t& length);

    struct Impl;
    Impl* m_Impl;
    const void* m_Current = nullptr;
    const char* m_TypeName = nullptr;
    bool m_DidReadLastField = false;
};

// The parser's English message for a parse error code ("Unknown error." beyond 17).
const char* JsonParseErrorMessage(int code);
