/*
 * Turns JSON and XML property lists into PropertyValue trees, writes trees back as JSON, and reads
 * and replaces whole files. JSON is parsed into a rapidjson document and then copied recursively;
 * XML is read directly from the text by a recursive reader with a cursor. Both tree builders
 * refuse nesting beyond kMaxDepth. File access and parsing are separate: the parsers take text
 * already in memory, and WriteJSON returns a string that the caller may store.
 */
#include "Platform/Foundation/PropertyList.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/prettywriter.h>

#include <cerrno>
#include <cstdio>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace pal
{
    namespace
    {
        // The two readers count differently. JSON starts its root at 0, so 65 levels pass; XML
        // starts at 1, so 64 pass, and a plist element uses up one of them.
        const int kMaxDepth = 64;

        bool FromJSON(const rapidjson::Value& v, PropertyValue& out, int depth)
        {
            if (depth > kMaxDepth)
                return false;
            // The order of the tests matters: IsNumber is true for integers too, so it comes after
            // the integer tests. 3 becomes an Integer and 3.0 a Real.
            if (v.IsNull()) out = PropertyValue();
            else if (v.IsBool()) out = PropertyValue::Bool(v.GetBool());
            else if (v.IsInt64()) out = PropertyValue::Integer(v.GetInt64());
            else if (v.IsUint64()) out = PropertyValue::Integer(static_cast<int64_t>(v.GetUint64()));
            else if (v.IsNumber()) out = PropertyValue::Real(v.GetDouble());
            else if (v.IsString()) out = PropertyValue::String(std::string(v.GetString(), v.GetStringLength()));
            else if (v.IsArray())
            {
                out = PropertyValue::Array();
                for (auto& item : v.GetArray())
                {
                    PropertyValue p;
                    if (!FromJSON(item, p, depth + 1))
                        return false;
                    out.Items().push_back(std::move(p));
                }
            }
            else if (v.IsObject())
            {
                out = PropertyValue::Dictionary();
                for (auto& m : v.GetObject())
                {
                    PropertyValue p;
                    if (!FromJSON(m.value, p, depth + 1))
                        return false;
                    // A repeated key overwrites the earlier entry. The explicit length keeps zero
                    // bytes inside a name.
                    out.Entries()[std::string(m.name.GetString(), m.name.GetStringLength())] = std::move(p);
                }
            }
            return true;
        }

        template <class W>
        void ToJSON(const PropertyValue& v, W& w)
        {
            switch (v.GetKind())
            {
                case PropertyValue::kNull: w.Null(); break;
                case PropertyValue::kBool: w.Bool(v.AsBool()); break;
                case PropertyValue::kInteger: w.Int64(v.AsInteger()); break;
                case PropertyValue::kReal: w.Double(v.AsReal()); break;
                case PropertyValue::kString:
                // Data goes out as a JSON string, and FromJSON makes a String of it, so the kind
                // does not survive a round trip.
                case PropertyValue::kData:
                    w.String(v.AsString().data(), static_cast<rapidjson::SizeType>(v.AsString().size()));
                    break;
                case PropertyValue::kArray:
                    // Start and end calls must pair around the children, since the writer tracks
                    // the nesting to place commas and indents.
                    w.StartArray();
                    for (auto& i : v.Items()) ToJSON(i, w);
                    w.EndArray();
                    break;
                case PropertyValue::kDictionary:
                    w.StartObject();
                    for (auto& e : v.Entries())
                    {
                        w.Key(e.first.data(), static_cast<rapidjson::SizeType>(e.first.size()));
                        ToJSON(e.second, w);
                    }
                    w.EndObject();
                    break;
            }
        }
    }

    bool ParseJSON(const std::string& text, PropertyValue& out, std::string* error)
    {
        rapidjson::Document doc;
        // The flag ends parsing after the first complete value, so whatever follows it is ignored:
        // {"a":1} xyz is accepted. Empty text is still an error.
        doc.Parse<rapidjson::kParseStopWhenDoneFlag>(text.data(), text.size());
        if (doc.HasParseError())
        {
            if (error)
            {
                char buf[160];
                // snprintf cuts the message to the buffer, terminator included.
                std::snprintf(buf, sizeof buf, "%s (at offset %zu)", rapidjson::GetParseError_En(doc.GetParseError()), doc.GetErrorOffset());
                *error = buf;
            }
            return false;
        }
        // Depth is the one reason FromJSON fails, hence the fixed message. It fills out as it
        // goes, so after this failure out may hold part of a tree.
        if (!FromJSON(doc, out, 0))
        {
            if (error) *error = "nesting too deep";
            return false;
        }
        return true;
    }

    std::string WriteJSON(const PropertyValue& value)
    {
        rapidjson::StringBuffer sb;
        rapidjson::PrettyWriter<rapidjson::StringBuffer> w(sb);
        w.SetIndent(' ', 2);
        ToJSON(value, w);
        return std::string(sb.GetString(), sb.GetSize());
    }

    bool ReadWholeFile(const std::string& path, std::string& out)
    {
        FILE* f = std::fopen(path.c_str(), "rb");
        // A file that can't be opened leaves out untouched; a read error later leaves the bytes
        // read so far in it.
        if (!f)
            return false;
        out.clear();
        char buf[65536];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
            out.append(buf, n);
        // fread returns 0 at the end of the file and on an error alike, so ferror decides, and it
        // must be asked before fclose.
        bool ok = !std::ferror(f);
        std::fclose(f);
        return ok;
    }

    bool WriteFileAtomically(const std::string& path, const std::string& contents)
    {
        // The temporary file lies in the same folder because rename can't cross file systems.
        // O_TRUNC clears what an interrupted run may have left there.
        std::string tmp = path + ".tmp";
        int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0)
            return false;
        const char* p = contents.data();
        size_t left = contents.size();
        while (left > 0)
        {
            ssize_t w = ::write(fd, p, left);
            // Interrupted by a signal before any byte was written, so the same range is tried
            // again.
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0)
            {
                ::close(fd);
                ::unlink(tmp.c_str());
                return false;
            }
            // write may take less than asked: if 4096 of 10000 bytes go out, the next turn starts
            // at 4096 with 5904 left.
            p += w;
            left -= static_cast<size_t>(w);
        }
        if (::fsync(fd) != 0 || ::close(fd) != 0)
        {
            ::unlink(tmp.c_str());
            return false;
        }
        // Comes after the flush and the close, so the name never points to contents not yet
        // flushed. Readers find either the old file or the complete new one.
        if (::rename(tmp.c_str(), path.c_str()) != 0)
        {
            ::unlink(tmp.c_str());
            return false;
        }
        return true;
    }

    // --- XML property lists --------------------------------------------------
    namespace
    {
        // A cursor that moves forward over the text. A method that fails may leave pos partway, so
        // a failure has to end the whole parse; no caller backs up and tries something else. The
        // text is held by reference and must outlive the reader.
        struct XmlReader
        {
            const std::string& s;
            size_t pos = 0;
            // Raised on entry to Value and lowered at its end. The early failure returns skip the
            // lowering, which doesn't matter because the reader is then dropped.
            int depth = 0;

            void SkipSpace()
            {
                for (;;)
                {
                    while (pos < s.size() && std::isspace(static_cast<unsigned char>(s[pos])))
                        ++pos;
                    // Tested before the general "<!" case, because a comment may hold a '>': <!--
                    // a > b --> has to end at the "-->".
                    if (s.compare(pos, 4, "<!--") == 0)
                    {
                        size_t e = s.find("-->", pos + 4);
                        // An unfinished comment moves the cursor to the end of the text, where the
                        // next OpenTag fails.
                        pos = e == std::string::npos ? s.size() : e + 3;
                        continue;
                    }
                    if (s.compare(pos, 2, "<?") == 0 || s.compare(pos, 2, "<!") == 0)
                    {
                        size_t e = s.find('>', pos);
                        pos = e == std::string::npos ? s.size() : e + 1;
                        continue;
                    }
                    break;
                }
            }

            // Reads "<name ...>" or "<name/>"; returns false at anything else.
            bool OpenTag(std::string& name, bool& empty)
            {
                SkipSpace();
                // A closing tag is refused without being consumed.
                if (pos >= s.size() || s[pos] != '<' || (pos + 1 < s.size() && s[pos + 1] == '/'))
                    return false;
                size_t e = s.find('>', pos);
                if (e == std::string::npos)
                    return false;
                std::string inner = s.substr(pos + 1, e - pos - 1);
                pos = e + 1;
                // For <array/> the inner text is "array/": the slash sets empty and is removed,
                // and the caller must then not look for a closing tag.
                empty = !inner.empty() && inner.back() == '/';
                if (empty)
                    inner.pop_back();
                size_t sp = inner.find_first_of(" \t\r\n");
                // Attributes are dropped: plist version="1.0" gives "plist". With no space found,
                // substr takes the whole text.
                name = inner.substr(0, sp);
                return !name.empty();
            }

            bool CloseTag(const std::string& name)
            {
                SkipSpace();
                std::string t = "</" + name;
                if (s.compare(pos, t.size(), t) != 0)
                    return false;
                // Looking for '>' separately lets "</dict >" close a dict.
                size_t e = s.find('>', pos);
                if (e == std::string::npos)
                    return false;
                pos = e + 1;
                return true;
            }

            bool Text(const std::string& name, std::string& out)
            {
                size_t e = s.find("</" + name, pos);
                if (e == std::string::npos)
                    return false;
                out = Unescape(s.substr(pos, e - pos));
                // Stops in front of the closing tag so that CloseTag can consume it. The text
                // before it is taken as it stands, surrounding spaces included.
                pos = e;
                return CloseTag(name);
            }

            // One pass, with no second look at its own output: "&amp;lt;" gives "&lt;" and not
            // "<".
            static std::string Unescape(const std::string& t)
            {
                std::string r;
                for (size_t i = 0; i < t.size(); ++i)
                {
                    if (t[i] != '&') { r += t[i]; continue; }
                    size_t e = t.find(';', i);
                    // An ampersand with no semicolon after it is kept as a plain character.
                    if (e == std::string::npos) { r += t[i]; continue; }
                    std::string ent = t.substr(i + 1, e - i - 1);
                    if (ent == "amp") r += '&';
                    else if (ent == "lt") r += '<';
                    else if (ent == "gt") r += '>';
                    else if (ent == "quot") r += '"';
                    else if (ent == "apos") r += '\'';
                    else { r += t.substr(i, e - i + 1); }
                    // Lands on the semicolon, which the loop's ++i then steps over.
                    i = e;
                }
                return r;
            }

            // Reads one element with everything inside it. Arrays, dicts and plist call back into
            // this method for their contents, and an unknown element name fails the parse.
            bool Value(PropertyValue& out)
            {
                if (++depth > kMaxDepth)
                    return false;
                std::string name;
                bool empty = false;
                if (!OpenTag(name, empty))
                    return false;
                bool ok = true;
                if (name == "true") { out = PropertyValue::Bool(true); ok = empty || CloseTag(name); }
                else if (name == "false") { out = PropertyValue::Bool(false); ok = empty || CloseTag(name); }
                else if (name == "string" || name == "date" || name == "data")
                {
                    std::string t;
                    if (!empty) ok = Text(name, t);
                    // The text of a data element is passed on without decoding here, and a date
                    // becomes a String. An empty element such as <string/> gives an empty text.
                    out = name == "data" ? PropertyValue::Data(t) : PropertyValue::String(t);
                }
                else if (name == "integer" || name == "real")
                {
                    std::string t;
                    if (!empty) ok = Text(name, t);
                    // Neither conversion reports an error: text without a leading number, or an
                    // empty element, gives 0, "12abc" gives 12, and an integer out of range is
                    // clamped to the nearest limit.
                    if (name == "integer") out = PropertyValue::Integer(std::strtoll(t.c_str(), nullptr, 10));
                    else out = PropertyValue::Real(std::strtod(t.c_str(), nullptr));
                }
                else if (name == "array")
                {
                    out = PropertyValue::Array();
                    if (!empty)
                        for (;;)
                        {
                            SkipSpace();
                            // The closing tag has to be looked for before calling Value, which
                            // would fail on it. If the text runs out instead, Value fails and ends
                            // the loop.
                            if (s.compare(pos, 2, "</") == 0) { ok = CloseTag(name); break; }
                            PropertyValue item;
                            if (!Value(item)) { ok = false; break; }
                            out.Items().push_back(std::move(item));
                        }
                }
                else if (name == "dict")
                {
                    out = PropertyValue::Dictionary();
                    if (!empty)
                        for (;;)
                        {
                            SkipSpace();
                            if (s.compare(pos, 2, "</") == 0) { ok = CloseTag(name); break; }
                            std::string keyTag;
                            bool keyEmpty = false;
                            std::string key;
                            // Keys and values must alternate. A dict that closes right after a key
                            // fails, because Value finds a closing tag where it needs an element.
                            if (!OpenTag(keyTag, keyEmpty) || keyTag != "key") { ok = false; break; }
                            if (!keyEmpty && !Text("key", key)) { ok = false; break; }
                            PropertyValue item;
                            if (!Value(item)) { ok = false; break; }
                            // The last of several equal keys wins.
                            out.Entries()[key] = std::move(item);
                        }
                }
                else if (name == "plist")
                {
                    // Holds exactly one value: an empty plist fails in OpenTag or here, and a
                    // second value makes CloseTag fail.
                    ok = !empty && Value(out) && CloseTag(name);
                }
                else
                    ok = false;
                --depth;
                return ok;
            }
        };
    }

    bool ParseXMLPropertyList(const std::string& text, PropertyValue& out)
    {
        XmlReader r{text};
        PropertyValue v;
        // The root may be a plist element or a bare value such as a dict, and text after it is not
        // examined. Parsing into a local leaves out unchanged on failure.
        if (!r.Value(v))
            return false;
        out = std::move(v);
        return true;
    }
}
