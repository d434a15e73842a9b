/*
 * Loads a bundle folder's information dictionary from JSON and answers typed lookups in it. The
 * typed getters go through InfoValue, and return false with the output untouched when the key is
 * missing or its value has an unsuitable kind. PathForResource uses only the folder path and the
 * file system. Nothing here takes a lock, so Load and SetInfoDictionary must not overlap with
 * readers on other threads.
 */
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Folders.h"
#include "Platform/Foundation/PropertyList.h"

namespace pal
{
    Bundle::Bundle() : m_Info(std::make_unique<PropertyValue>(PropertyValue::Dictionary())) {}
    // Defined here because the header only declares PropertyValue, and unique_ptr needs the
    // complete type to delete it.
    Bundle::~Bundle() = default;

    bool Bundle::Load(const std::string& path, std::string* error)
    {
        // The new path stays even when the load then fails, so PathForResource already looks in
        // the new folder.
        m_Path = path;
        *m_Info = PropertyValue::Dictionary();
        std::string text;
        std::string file = JoinPath(path, "Info.json");
        if (!ReadWholeFile(file, text))
        {
            if (error) *error = "cannot read " + file;
            return false;
        }
        PropertyValue v;
        std::string why;
        if (!ParseJSON(text, v, &why) || v.GetKind() != PropertyValue::kDictionary)
        {
            if (error) *error = file + ": " + (why.empty() ? std::string("not a dictionary") : why);
            return false;
        }
        *m_Info = std::move(v);
        return true;
    }

    std::string Bundle::Identifier() const
    {
        std::string id;
        InfoString("CFBundleIdentifier", id);
        return id;
    }

    const PropertyValue& Bundle::InfoDictionary() const { return *m_Info; }
    const PropertyValue* Bundle::InfoValue(const std::string& key) const { return m_Info->Find(key); }

    bool Bundle::InfoString(const std::string& key, std::string& out) const
    {
        const PropertyValue* v = InfoValue(key);
        if (!v || v->GetKind() != PropertyValue::kString)
            return false;
        out = v->AsString();
        return true;
    }

    bool Bundle::InfoBool(const std::string& key, bool& out) const
    {
        const PropertyValue* v = InfoValue(key);
        if (!v)
            return false;
        // Text is true only as exactly "YES", "true" or "1". Other text, "yes" included, sets out
        // to false, yet the method still returns true.
        if (v->GetKind() == PropertyValue::kString)
            out = v->AsString() == "YES" || v->AsString() == "true" || v->AsString() == "1";
        else if (v->GetKind() == PropertyValue::kBool || v->GetKind() == PropertyValue::kInteger || v->GetKind() == PropertyValue::kReal)
            out = v->AsBool();
        else
            return false;
        return true;
    }

    // Text is read up to its first non-digit: "12abc" gives 12 and "abc" gives 0, both with a true
    // result.
    bool Bundle::InfoInteger(const std::string& key, long long& out) const
    {
        const PropertyValue* v = InfoValue(key);
        if (!v)
            return false;
        if (v->GetKind() == PropertyValue::kInteger || v->GetKind() == PropertyValue::kReal || v->GetKind() == PropertyValue::kBool)
            out = v->AsInteger();
        else if (v->GetKind() == PropertyValue::kString)
            out = std::strtoll(v->AsString().c_str(), nullptr, 10);
        else
            return false;
        return true;
    }

    bool Bundle::InfoStringList(const std::string& key, std::vector<std::string>& out) const
    {
        const PropertyValue* v = InfoValue(key);
        if (!v || v->GetKind() != PropertyValue::kArray)
            return false;
        // Entries that are not strings are skipped, so positions can shift: "a", 3, "b" gives a
        // list of two.
        out.clear();
        for (auto& i : v->Items())
            if (i.GetKind() == PropertyValue::kString)
                out.push_back(i.AsString());
        return true;
    }

    std::string Bundle::PathForResource(const std::string& name, const std::string& type) const
    {
        // Before a path is set, the current directory is searched; an empty type adds no dot.
        std::string p = JoinPath(m_Path.empty() ? std::string(".") : m_Path, type.empty() ? name : name + "." + type);
        return FileExists(p) ? p : std::string();
    }

    void Bundle::SetInfoDictionary(const PropertyValue& dict) { *m_Info = dict; }

    Bundle& MainBundle()
    {
        static Bundle s_Main;
        return s_Main;
    }
}
