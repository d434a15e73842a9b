/*
 * Searches, updates, compares and converts tagged values, where m_Kind decides which of the other
 * fields count. Find and Set work on one level of a dictionary, while equality and the two
 * conversions recurse through nested arrays and dictionaries. A trip through ToProperty and
 * FromProperty does not keep everything: integer codes such as 'i' come back as 'q', 'f' as 'd',
 * and a kOther value as a string.
 */
#include "Platform/Notifications/InfoValue.h"

#include "Platform/Foundation/PropertyList.h"

namespace pal
{
    // Answers null for a value that is no dictionary, so lookups can be chained without checking
    // the kind first. The pointer leads into m_Entries and is no longer valid once an insertion
    // makes that vector reallocate.
    const InfoValue* InfoValue::Find(const std::string& key) const
    {
        if (m_Kind != kDictionary)
            return nullptr;
        for (const auto& e : m_Entries)
            if (e.first.m_Kind == kString && e.first.m_Text == key)
                return &e.second;
        return nullptr;
    }

    // A replaced key keeps its position; a new one goes to the end. The kind is not changed here,
    // so the value must already be a dictionary for Find to see the entry.
    void InfoValue::Set(const std::string& key, InfoValue value)
    {
        for (auto& e : m_Entries)
            if (e.first.m_Kind == kString && e.first.m_Text == key)
            {
                e.second = std::move(value);
                return;
            }
        m_Entries.emplace_back(String(key), std::move(value));
    }

    bool InfoValue::operator==(const InfoValue& o) const
    {
        if (m_Kind != o.m_Kind)
            return false;
        switch (m_Kind)
        {
            case kNone: return true;
            // The type code counts, so Int32(1) and Int64(1) differ although both hold 1.
            case kNumber: return m_Type == o.m_Type && m_Int == o.m_Int && m_Real == o.m_Real;
            case kDate: return m_Real == o.m_Real;
            case kString:
            case kData:
            case kOther: return m_Text == o.m_Text;
            case kArray: return m_Items == o.m_Items;
            // Pairs are compared in insertion order, keys and values alike.
            case kDictionary: return m_Entries == o.m_Entries;
        }
        return false;
    }

    InfoValue InfoValue::FromProperty(const PropertyValue& p)
    {
        switch (p.GetKind())
        {
            case PropertyValue::kNull: return InfoValue();
            case PropertyValue::kBool: return Bool(p.AsBool());
            case PropertyValue::kInteger: return Int64(p.AsInteger());
            case PropertyValue::kReal: return Double(p.AsReal());
            case PropertyValue::kString: return String(p.AsString());
            case PropertyValue::kData: return Data(p.AsString());
            case PropertyValue::kArray:
            {
                InfoValue a = Array();
                for (const PropertyValue& i : p.Items())
                    a.m_Items.push_back(FromProperty(i));
                return a;
            }
            case PropertyValue::kDictionary:
            {
                const PropertyValue* date = p.Find("$date");
                // The size check keeps a dictionary that has "$date" beside other keys an ordinary
                // dictionary.
                if (date && p.Entries().size() == 1)
                    return Date(date->AsReal());
                InfoValue d = Dictionary();
                for (const auto& e : p.Entries())
                    d.m_Entries.emplace_back(String(e.first), FromProperty(e.second));
                return d;
            }
        }
        return InfoValue();
    }

    PropertyValue InfoValue::ToProperty() const
    {
        switch (m_Kind)
        {
            case kNumber:
                if (m_Type == 'c')
                    return PropertyValue::Bool(m_Int != 0);
                // Reals must come from m_Real: Double(2.5) holds a truncated 2 in m_Int.
                if (m_Type == 'f' || m_Type == 'd')
                    return PropertyValue::Real(m_Real);
                return PropertyValue::Integer(m_Int);
            case kString:
            case kOther: return PropertyValue::String(m_Text);
            case kData: return PropertyValue::Data(m_Text);
            case kDate:
            {
                PropertyValue d = PropertyValue::Dictionary();
                d.Entries()["$date"] = PropertyValue::Real(m_Real);
                return d;
            }
            case kArray:
            {
                PropertyValue a = PropertyValue::Array();
                for (const InfoValue& i : m_Items)
                    a.Items().push_back(i.ToProperty());
                return a;
            }
            case kDictionary:
            {
                PropertyValue d = PropertyValue::Dictionary();
                // Property dictionaries are keyed by text, so entries under other keys are left
                // out.
                for (const auto& e : m_Entries)
                    if (e.first.m_Kind == kString)
                        d.Entries()[e.first.m_Text] = e.second.ToProperty();
                return d;
            }
            case kNone: break;
        }
        return PropertyValue();
    }
}
