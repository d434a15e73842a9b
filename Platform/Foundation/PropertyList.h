#pragma once
// A small value tree (the platform's property lists): information dictionary,
// device profile, preferences, provisioning profiles.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace pal
{
    class PropertyValue
    {
    public:
        enum Kind { kNull, kBool, kInteger, kReal, kString, kArray, kDictionary, kData };

        PropertyValue() = default;
        static PropertyValue Bool(bool v) { PropertyValue p; p.m_Kind = kBool; p.m_Int = v ? 1 : 0; return p; }
        static PropertyValue Integer(int64_t v) { PropertyValue p; p.m_Kind = kInteger; p.m_Int = v; return p; }
        static PropertyValue Real(double v) { PropertyValue p; p.m_Kind = kReal; p.m_Real = v; return p; }
        static PropertyValue String(std::string v) { PropertyValue p; p.m_Kind = kString; p.m_String = std::move(v); return p; }
        static PropertyValue Data(std::string bytes) { PropertyValue p; p.m_Kind = kData; p.m_String = std::move(bytes); return p; }
        static PropertyValue Array() { PropertyValue p; p.m_Kind = kArray; return p; }
        static PropertyValue Dictionary() { PropertyValue p; p.m_Kind = kDictionary; return p; }

        Kind GetKind() const { return m_Kind; }
        bool IsNull() const { return m_Kind == kNull; }
        bool AsBool() const { return m_Kind == kBool || m_Kind == kInteger ? m_Int != 0 : (m_Kind == kReal ? m_Real != 0 : false); }
        int64_t AsInteger() const { return m_Kind == kReal ? static_cast<int64_t>(m_Real) : m_Int; }
        double AsReal() const { return m_Kind == kReal ? m_Real : static_cast<double>(m_Int); }
        const std::string& AsString() const { return m_String; }

        // Arrays
        std::vector<PropertyValue>& Items() { return m_Items; }
        const std::vector<PropertyValue>& Items() const { return m_Items; }
        // Dictionaries keep their keys sorted.
        std::map<std::string, PropertyValue>& Entries() { return m_Entries; }
        const std::map<std::string, PropertyValue>& Entries() const { return m_Entries; }
        const PropertyValue* Find(const std::string& key) const
        {
            if (m_Kind != kDictionary)
                return nullptr;
            auto it = m_Entries.find(key);
            return it == m_Entries.end() ? nullptr : &it->second;
        }

    private:
        Kind m_Kind = kNull;
        int64_t m_Int = 0;
        double m_Real = 0;
        std::string m_String;
        std::vector<PropertyValue> m_Items;
        std::map<std::string, PropertyValue> m_Entries;
    };

    // JSON text <-> value tree. Parsing fails (false, with a message) on bad text.
    bool ParseJSON(const std::string& text, PropertyValue& out, std::string* error = nullptr);
    std::string WriteJSON(const PropertyValue& value);

    // Reads a whole file; false when it cannot be read.
    bool ReadWholeFile(const std::string& path, std::string& out);
    // Writes to "<path>.tmp", flushes it to storage and renames it over path, so
    // a failure never leaves a half-written file in place of the old one.
    bool WriteFileAtomically(const std::string& path, const std::string& contents);

    // The XML property-list text format (dict, key, array, string, integer,
    // real, true, false, data as text); false on malformed text.
    bool ParseXMLPropertyList(const std::string& text, PropertyValue& out);
}
