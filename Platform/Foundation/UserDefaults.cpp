/*
 * Keeps typed preference values in a map in memory and saves them as one JSON dictionary. The
 * constructor loads the file once; after that, getters and setters touch only the map, and nothing
 * reaches the disk until Synchronize is called. Decode and Synchronize are two halves of one
 * format, a one-character type code beside the value, and must change together. Each store has its
 * own mutex, while a separate one guards the shared standard store.
 */
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Folders.h"
#include "Platform/Foundation/PropertyList.h"

#include <map>
#include <memory>
#include <mutex>

namespace pal
{
    struct UserDefaults::Impl
    {
        mutable std::mutex mutex;
        std::map<std::string, DefaultsValue> values;
        // Set by each setter, even for an equal value, and by a Remove that erased something;
        // cleared once Synchronize has written the file.
        bool dirty = false;
    };

    namespace
    {
        // Guards the s_Standard pointer only; the values inside the store are under that store's
        // own mutex.
        std::mutex s_StandardMutex;
        std::unique_ptr<UserDefaults> s_Standard;

        std::string StandardPath()
        {
            std::string id = MainBundle().Identifier();
            if (id.empty())
                id = "orvan-player";
            return JoinPath(PreferencesFolder(), id + ".json");
        }

        // Data values are kept as hexadecimal text, so any bytes survive the JSON file.
        std::string ToHex(const std::string& bytes)
        {
            static const char digits[] = "0123456789abcdef";
            std::string r;
            r.reserve(bytes.size() * 2);
            // The unsigned type matters: a negative char would give a negative index into digits.
            // Byte 0xAF gives "af".
            for (unsigned char c : bytes)
            {
                r += digits[c >> 4];
                r += digits[c & 15];
            }
            return r;
        }

        // Fails on odd length or a non-hex character, and out may then hold the bytes decoded so
        // far. "4f" becomes 4 * 16 + 15 = 79.
        bool FromHex(const std::string& text, std::string& out)
        {
            if (text.size() % 2)
                return false;
            out.clear();
            out.reserve(text.size() / 2);
            auto val = [](char c) { return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1; };
            for (size_t i = 0; i < text.size(); i += 2)
            {
                int hi = val(text[i]), lo = val(text[i + 1]);
                if (hi < 0 || lo < 0)
                    return false;
                out += static_cast<char>(hi * 16 + lo);
            }
            return true;
        }

        // Turns one {"t", "v"} entry back into a value. On false, out may be partly filled, so the
        // caller must drop it.
        bool Decode(const PropertyValue& v, DefaultsValue& out)
        {
            const PropertyValue* t = v.Find("t");
            const PropertyValue* val = v.Find("v");
            if (!t || !val || t->GetKind() != PropertyValue::kString || t->AsString().size() != 1)
                return false;
            char code = t->AsString()[0];
            out.typeCode = code;
            if (code == '@' || code == '*')
            {
                if (val->GetKind() != PropertyValue::kString) return false;
                out.kind = code == '@' ? DefaultsValue::kString : DefaultsValue::kData;
                if (code == '*')
                    return FromHex(val->AsString(), out.text);
                out.text = val->AsString();
                return true;
            }
            // Any code other than '@' and '*' counts as a number. The stored code, not the JSON
            // kind, decides how it is read, so a 'd' value that parsed as an integer is still
            // accepted.
            if (val->GetKind() != PropertyValue::kInteger && val->GetKind() != PropertyValue::kReal && val->GetKind() != PropertyValue::kBool)
                return false;
            out.kind = DefaultsValue::kNumber;
            if (code == 'f' || code == 'd')
            {
                // Both fields are filled whatever the code: 'd' with 2.75 gives real 2.75 and
                // integer 2.
                out.real = val->AsReal();
                out.integer = static_cast<int64_t>(out.real);
            }
            else
            {
                out.integer = val->AsInteger();
                out.real = static_cast<double>(out.integer);
            }
            return true;
        }
    }

    // Loading leaves dirty false, so opening a store and synchronizing it unchanged writes
    // nothing. No lock is taken because no other thread can hold the object yet.
    UserDefaults::UserDefaults(std::string path) : m_Impl(new Impl), m_Path(std::move(path))
    {
        std::string text;
        if (!ReadWholeFile(m_Path, text))
            return;
        PropertyValue root;
        if (!ParseJSON(text, root) || root.GetKind() != PropertyValue::kDictionary)
            return;   // a broken file reads as empty; the next save replaces it
        for (auto& e : root.Entries())
        {
            DefaultsValue dv;
            // An entry that does not decode is skipped without failing the load, and the next save
            // that writes leaves it out of the file.
            if (Decode(e.second, dv))
                m_Impl->values[e.first] = std::move(dv);
        }
    }

    // Does not save: changes made since the last successful Synchronize are lost with the object.
    UserDefaults::~UserDefaults() { delete m_Impl; }

    UserDefaults& UserDefaults::Standard()
    {
        // Held across the check and the creation, so two threads calling first cannot build two
        // stores.
        std::lock_guard<std::mutex> lock(s_StandardMutex);
        if (!s_Standard)
            s_Standard = std::make_unique<UserDefaults>(StandardPath());
        return *s_Standard;
    }

    // Destroys the previous standard store, so references obtained earlier from Standard must not
    // be used afterwards, and its unsaved changes are dropped. An empty path selects the default
    // location.
    void UserDefaults::ResetStandard(const std::string& path)
    {
        std::lock_guard<std::mutex> lock(s_StandardMutex);
        s_Standard = std::make_unique<UserDefaults>(path.empty() ? StandardPath() : path);
    }

    void UserDefaults::SetInteger(const std::string& key, int64_t value)
    {
        // The integer field is exact; the double copy rounds for magnitudes above 2^53.
        DefaultsValue v; v.kind = DefaultsValue::kNumber; v.typeCode = 'q'; v.integer = value; v.real = static_cast<double>(value);
        std::lock_guard<std::mutex> lock(m_Impl->mutex);
        m_Impl->values[key] = v; m_Impl->dirty = true;
    }

    void UserDefaults::SetBool(const std::string& key, bool value)
    {
        // Kept as a number with its own code, so true is saved as {"t":"c","v":1} and readers can
        // tell it from a plain integer.
        DefaultsValue v; v.kind = DefaultsValue::kNumber; v.typeCode = 'c'; v.integer = value ? 1 : 0; v.real = v.integer;
        std::lock_guard<std::mutex> lock(m_Impl->mutex);
        m_Impl->values[key] = v; m_Impl->dirty = true;
    }

    void UserDefaults::SetDouble(const std::string& key, double value)
    {
        DefaultsValue v; v.kind = DefaultsValue::kNumber; v.typeCode = 'd'; v.real = value; v.integer = static_cast<int64_t>(value);
        std::lock_guard<std::mutex> lock(m_Impl->mutex);
        m_Impl->values[key] = v; m_Impl->dirty = true;
    }

    void UserDefaults::SetFloat(const std::string& key, float value)
    {
        DefaultsValue v; v.kind = DefaultsValue::kNumber; v.typeCode = 'f'; v.real = value; v.integer = static_cast<int64_t>(value);
        std::lock_guard<std::mutex> lock(m_Impl->mutex);
        m_Impl->values[key] = v; m_Impl->dirty = true;
    }

    void UserDefaults::SetString(const std::string& key, const std::string& value)
    {
        DefaultsValue v; v.kind = DefaultsValue::kString; v.typeCode = '@'; v.text = value;
        std::lock_guard<std::mutex> lock(m_Impl->mutex);
        m_Impl->values[key] = v; m_Impl->dirty = true;
    }

    void UserDefaults::SetData(const std::string& key, const std::string& bytes)
    {
        // Held as raw bytes in memory; the hexadecimal form exists only in the file.
        DefaultsValue v; v.kind = DefaultsValue::kData; v.typeCode = '*'; v.text = bytes;
        std::lock_guard<std::mutex> lock(m_Impl->mutex);
        m_Impl->values[key] = v; m_Impl->dirty = true;
    }

    DefaultsValue UserDefaults::Get(const std::string& key) const
    {
        std::lock_guard<std::mutex> lock(m_Impl->mutex);
        auto it = m_Impl->values.find(key);
        // An absent key yields a value of kind kNone. The result is a copy, so it stays valid when
        // another thread changes the key.
        return it == m_Impl->values.end() ? DefaultsValue() : it->second;
    }

    void UserDefaults::Remove(const std::string& key)
    {
        std::lock_guard<std::mutex> lock(m_Impl->mutex);
        if (m_Impl->values.erase(key))
            m_Impl->dirty = true;
    }

    std::vector<std::string> UserDefaults::Keys() const
    {
        std::lock_guard<std::mutex> lock(m_Impl->mutex);
        std::vector<std::string> keys;
        // The map is ordered, so the keys come out sorted.
        for (auto& e : m_Impl->values)
            keys.push_back(e.first);
        return keys;
    }

    // Copies the values into a tree under the lock, then writes with the lock released, so slow
    // storage does not block other threads' reads and writes of preferences.
    bool UserDefaults::Synchronize()
    {
        PropertyValue root = PropertyValue::Dictionary();
        {
            std::lock_guard<std::mutex> lock(m_Impl->mutex);
            if (!m_Impl->dirty)
                return true;
            for (auto& e : m_Impl->values)
            {
                PropertyValue item = PropertyValue::Dictionary();
                item.Entries()["t"] = PropertyValue::String(std::string(1, e.second.typeCode));
                switch (e.second.kind)
                {
                    case DefaultsValue::kNumber:
                        // Must match the split in Decode: 'f' and 'd' save the real field, other
                        // codes the integer field, which keeps large integers exact.
                        item.Entries()["v"] = (e.second.typeCode == 'f' || e.second.typeCode == 'd')
                            ? PropertyValue::Real(e.second.real) : PropertyValue::Integer(e.second.integer);
                        break;
                    case DefaultsValue::kData:
                        item.Entries()["v"] = PropertyValue::String(ToHex(e.second.text));
                        break;
                    // Only strings get here, since the setters and Decode store no value of kind
                    // kNone.
                    default:
                        item.Entries()["v"] = PropertyValue::String(e.second.text);
                        break;
                }
                root.Entries()[e.first] = std::move(item);
            }
        }
        // For "prefs/a.json" the folder is "prefs"; a bare file name has no folder to create.
        size_t slash = m_Path.find_last_of('/');
        if (slash != std::string::npos)
            CreateFolders(m_Path.substr(0, slash));
        // On failure dirty stays set, so a later call tries the write again.
        if (!WriteFileAtomically(m_Path, WriteJSON(root) + "\n"))
            return false;
        std::lock_guard<std::mutex> lock(m_Impl->mutex);
        m_Impl->dirty = false;
        return true;
    }
}
