#pragma once
// The application bundle: a folder with Info.json (the information
// dictionary), Data/ (the player data), resources and an optional
// embedded.mobileprovision.
#include <memory>
#include <string>
#include <vector>

namespace pal
{
    class PropertyValue;

    class Bundle
    {
    public:
        Bundle();
        ~Bundle();

        // Points the bundle at a folder and reads its Info.json (a missing or
        // bad file leaves the dictionary empty; the error text says why).
        bool Load(const std::string& path, std::string* error = nullptr);

        const std::string& Path() const { return m_Path; }
        std::string Identifier() const;     // "CFBundleIdentifier"; empty when absent
        const PropertyValue& InfoDictionary() const;
        const PropertyValue* InfoValue(const std::string& key) const;
        bool InfoString(const std::string& key, std::string& out) const;
        bool InfoBool(const std::string& key, bool& out) const;
        bool InfoInteger(const std::string& key, long long& out) const;
        bool InfoStringList(const std::string& key, std::vector<std::string>& out) const;

        // "<bundle>/<name>.<type>" when that file exists, else empty.
        std::string PathForResource(const std::string& name, const std::string& type) const;

        // Replaces the dictionary (tests).
        void SetInfoDictionary(const PropertyValue& dict);

    private:
        std::string m_Path;
        std::unique_ptr<PropertyValue> m_Info;
    };

    Bundle& MainBundle();
}
