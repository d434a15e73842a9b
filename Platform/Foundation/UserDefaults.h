#pragma once
// The preferences store: typed values under string keys, kept as JSON in
// <preferences folder>/<bundle id>.json. Each value is stored with its type
// code ({"t":"q","v":5}) because readers care whether a number was an integer
// kind. Synchronize writes a temporary file and renames it.
#include <cstdint>
#include <string>
#include <vector>

namespace pal
{
    struct DefaultsValue
    {
        enum Kind { kNone, kNumber, kString, kData };
        Kind kind = kNone;
        char typeCode = 0;      // numbers: 'c' bool, 'i' int, 'q' long long, 'f' float, 'd' double
        int64_t integer = 0;
        double real = 0;
        std::string text;       // strings and data
    };

    class UserDefaults
    {
    public:
        static UserDefaults& Standard();

        // Reads the store from path (missing file = empty store).
        explicit UserDefaults(std::string path);
        ~UserDefaults();

        void SetInteger(const std::string& key, int64_t value);
        void SetBool(const std::string& key, bool value);
        void SetDouble(const std::string& key, double value);
        void SetFloat(const std::string& key, float value);
        void SetString(const std::string& key, const std::string& value);
        void SetData(const std::string& key, const std::string& bytes);
        DefaultsValue Get(const std::string& key) const;
        void Remove(const std::string& key);
        std::vector<std::string> Keys() const;   // the dictionary representation's keys

        // Writes the store if it changed; false when writing failed.
        bool Synchronize();
        const std::string& Path() const { return m_Path; }

        // Re-points the standard store (tests, and the shell once the bundle is known).
        static void ResetStandard(const std::string& path = std::string());

    private:
        struct Impl;
        Impl* m_Impl;
        std::string m_Path;
    };
}
