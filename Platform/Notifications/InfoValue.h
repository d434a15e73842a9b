#pragma once
// The platform's user-information values: what a notification's user info, a
// remote payload or an opened URL's annotation holds. Numbers keep the one-letter
// type code they were made with ("c" bool, "s" short, "i" int32, "q" int64,
// "f" float, "d" double, upper case unsigned), as the script conversion asks
// for it; dates are seconds since 2001-01-01 00:00 UTC.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace pal
{
    class PropertyValue;

    class InfoValue
    {
    public:
        enum Kind { kNone, kNumber, kString, kData, kDate, kArray, kDictionary, kOther };

        InfoValue() = default;
        static InfoValue Bool(bool v) { return Integer('c', v ? 1 : 0); }
        static InfoValue Int32(int32_t v) { return Integer('i', v); }
        static InfoValue Int64(int64_t v) { return Integer('q', v); }
        static InfoValue Float(float v) { return Real('f', v); }
        static InfoValue Double(double v) { return Real('d', v); }
        static InfoValue Integer(char typeCode, int64_t v) { InfoValue x(kNumber); x.m_Type = typeCode; x.m_Int = v; x.m_Real = static_cast<double>(v); return x; }
        static InfoValue Real(char typeCode, double v) { InfoValue x(kNumber); x.m_Type = typeCode; x.m_Real = v; x.m_Int = static_cast<int64_t>(v); return x; }
        static InfoValue String(std::string s) { InfoValue x(kString); x.m_Text = std::move(s); return x; }
        static InfoValue Data(std::string bytes) { InfoValue x(kData); x.m_Text = std::move(bytes); return x; }
        static InfoValue Date(double secondsSince2001) { InfoValue x(kDate); x.m_Real = secondsSince2001; return x; }
        static InfoValue Array() { return InfoValue(kArray); }
        static InfoValue Dictionary() { return InfoValue(kDictionary); }
        // An object of a kind no conversion knows (a platform object of its own).
        static InfoValue Other(std::string description) { InfoValue x(kOther); x.m_Text = std::move(description); return x; }

        Kind GetKind() const { return m_Kind; }
        bool IsNone() const { return m_Kind == kNone; }
        char TypeCode() const { return m_Type; }
        int64_t AsInteger() const { return m_Int; }
        double AsReal() const { return m_Real; }
        const std::string& AsString() const { return m_Text; }

        std::vector<InfoValue>& Items() { return m_Items; }
        const std::vector<InfoValue>& Items() const { return m_Items; }
        // Dictionary entries in insertion order; keys are values too (a key that
        // is no string is possible, and refused by the script conversion).
        std::vector<std::pair<InfoValue, InfoValue>>& Entries() { return m_Entries; }
        const std::vector<std::pair<InfoValue, InfoValue>>& Entries() const { return m_Entries; }
        const InfoValue* Find(const std::string& key) const;
        // Sets a string key (replacing its value).
        void Set(const std::string& key, InfoValue value);

        bool operator==(const InfoValue& o) const;
        bool operator!=(const InfoValue& o) const { return !(*this == o); }

        // JSON-shaped values (launch files, scenarios): integers "q", reals "d",
        // booleans "c"; {"$date": seconds} is a date.
        static InfoValue FromProperty(const PropertyValue& p);
        PropertyValue ToProperty() const;

    private:
        explicit InfoValue(Kind k) : m_Kind(k) {}
        Kind m_Kind = kNone;
        char m_Type = 0;
        int64_t m_Int = 0;
        double m_Real = 0;
        std::string m_Text;
        std::vector<InfoValue> m_Items;
        std::vector<std::pair<InfoValue, InfoValue>> m_Entries;
    };
}
