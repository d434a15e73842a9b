/*
 * Merges a JSON description into an object's serialized bytes by walking the type tree, the old
 * bytes and the description in step. Merge copies what is not described and hands the rest to
 * Encode, which writes a value wholly from JSON; both append to one output, which is read back
 * into the object at the end. Input and Output keep their own positions, because a replaced string
 * or list can change the length of what follows. The first failure is kept with its field path and
 * ends the walk. A separate scan measures nesting on the raw text, before a parser sees it.
 */
#include "Tools/orvan-databuild/JsonFields.h"

#include <cstring>
#include <limits>
#include <vector>

#include "Platform/ScriptRuntime/ScriptClass.h"
#include "Runtime/Objects/Behaviour/Behaviour.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/TypeTree.h"

namespace
{
// Whether a script class is the named one or derives from it (or implements it).
bool IsScriptClassNamed(const OrvanEngine::ScriptClass* klass, const std::string& name)
{
    // Interfaces are searched at each level of the parent chain, and recursively, so an interface
    // that a base class implements, or that another interface extends, counts as well.
    for (const OrvanEngine::ScriptClass* c = klass; c; c = c->parent)
    {
        if (c->name == name)
            return true;
        for (const OrvanEngine::ScriptClass* i : c->interfaces)
            if (IsScriptClassNamed(i, name))
                return true;
    }
    return false;
}

// Read cursor over the object's current bytes. A failed read or alignment clears `ok` for good, so
// a loop can test the flag once a turn instead of checking every call.
struct Input
{
    const uint8_t* data;
    size_t size;
    size_t pos = 0;
    bool ok = true;
    bool Read(void* dst, size_t n)
    {
        // `ok` has to be tested first: a failed Align can leave `pos` beyond `size`, and the
        // unsigned subtraction would then wrap to a huge number and let the read through.
        if (!ok || size - pos < n)
            return ok = false;
        if (dst)
            std::memcpy(dst, data + pos, n);
        pos += n;
        return true;
    }
    void Align()
    {
        // Rounds up to the next multiple of 4: 5 becomes 8, and 8 stays 8. Data that ends before
        // its padding counts as damaged.
        pos = (pos + 3) & ~size_t(3);
        if (pos > size)
            ok = false;
    }
};

// The merged bytes. Padding is counted from the start of this buffer, not from the input's
// position, since the two drift apart once a value of another length is written.
struct Output
{
    std::vector<uint8_t> bytes;
    void Write(const void* p, size_t n) { bytes.insert(bytes.end(), static_cast<const uint8_t*>(p), static_cast<const uint8_t*>(p) + n); }
    void Align()
    {
        while (bytes.size() % 4)
            bytes.push_back(0);
    }
};

struct Walker
{
    const ReferenceResolver& resolve;
    std::string error;

    bool Fail(const std::string& path, const std::string& message)
    {
        // Only the first message is kept, so the innermost path survives when callers add their
        // own failure. The result is always false, which lets a caller return the call itself.
        if (error.empty())
            error = "field " + path + ": " + message;
        return false;
    }

    // A node with this flag is followed by padding to a multiple of four bytes, in the old data
    // and in the new.
    static bool IsAligned(const TypeTreeIterator& it) { return (it.GetNode().metaFlags & 0x4000) != 0; }

    // Copies one node's bytes (in may be null when there is no old value: the node is skipped nowhere).
    bool Copy(const TypeTreeIterator& it, Input& in, Output* out)
    {
        const TypeTreeNode& node = it.GetNode();
        if (node.isArray)
        {
            TypeTreeIterator sizeNode = it.FirstChild();
            TypeTreeIterator element = sizeNode.IsNull() ? TypeTreeIterator() : sizeNode.Next();
            int32_t count = 0;
            // An array is a 32-bit count followed by its elements. A negative count, or one above
            // the size of the whole data, means the walk has lost its place, and it stops before
            // looping over a nonsense number.
            if (element.IsNull() || !in.Read(&count, 4) || count < 0 || size_t(count) > in.size)
                return in.ok = false;
            if (out)
                out->Write(&count, 4);
            for (int32_t i = 0; i < count && in.ok; ++i)
                Copy(element, in, out);
        }
        else if (!it.FirstChild().IsNull())
        {
            for (TypeTreeIterator c = it.FirstChild(); !c.IsNull() && in.ok; c = c.Next())
                Copy(c, in, out);
        }
        else
        {
            if (node.byteSize < 0)
                return in.ok = false;
            const size_t at = in.pos;
            // A null destination only moves the cursor on, after the bounds check; the bytes are
            // then taken straight from the input at the remembered position.
            if (!in.Read(nullptr, size_t(node.byteSize)))
                return false;
            if (out)
                out->Write(in.data + at, size_t(node.byteSize));
        }
        if (IsAligned(it))
        {
            in.Align();
            if (out)
                out->Align();
        }
        return in.ok;
    }

    // Writes an integer at the field's own width, refusing what would not fit instead of letting
    // it wrap: for a uint8_t, 255 passes while 256 and -1 are out of range. A number written with
    // a fraction, such as 3.0, is not an integer here. Values above the int64_t maximum are taken
    // only by the unsigned 64-bit type.
    template <class T>
    bool EncodeInteger(const rapidjson::Value& v, const std::string& path, Output& out)
    {
        T value{};
        if (v.IsInt64())
        {
            const int64_t x = v.GetInt64();
            if constexpr (std::is_signed_v<T>)
            {
                if (x < int64_t(std::numeric_limits<T>::min()) || x > int64_t(std::numeric_limits<T>::max()))
                    return Fail(path, "number out of range");
            }
            else if (x < 0 || uint64_t(x) > uint64_t(std::numeric_limits<T>::max()))
                return Fail(path, "number out of range");
            value = T(x);
        }
        else if (v.IsUint64() && !std::is_signed_v<T> && sizeof(T) == 8)
            value = T(v.GetUint64());
        else
            return Fail(path, "expected an integer");
        out.Write(&value, sizeof(T));
        return true;
    }

    bool EncodeBasic(const TypeTreeIterator& it, const rapidjson::Value& v, const std::string& path, Output& out)
    {
        const std::string type = it.Type();
        if (type == "bool")
        {
            if (!v.IsBool())
                return Fail(path, "expected true or false");
            const uint8_t b = v.GetBool() ? 1 : 0;
            out.Write(&b, 1);
            return true;
        }
        if (type == "float" || type == "double")
        {
            if (!v.IsNumber())
                return Fail(path, "expected a number");
            if (type == "float")
            {
                const double d = v.GetDouble();
                // The limits are compared as doubles before narrowing: 1e39 is a valid double but
                // has no finite float, so it is refused.
                if (d > double(std::numeric_limits<float>::max()) || d < -double(std::numeric_limits<float>::max()))
                    return Fail(path, "number out of range");
                const float f = float(d);
                out.Write(&f, 4);
            }
            else
            {
                const double d = v.GetDouble();
                out.Write(&d, 8);
            }
            return true;
        }
        if (type == "SInt8")
            return EncodeInteger<int8_t>(v, path, out);
        if (type == "UInt8" || type == "char")
            return EncodeInteger<uint8_t>(v, path, out);
        if (type == "SInt16" || type == "short")
            return EncodeInteger<int16_t>(v, path, out);
        if (type == "UInt16" || type == "unsigned short")
            return EncodeInteger<uint16_t>(v, path, out);
        if (type == "int")
            return EncodeInteger<int32_t>(v, path, out);
        if (type == "unsigned int")
            return EncodeInteger<uint32_t>(v, path, out);
        if (type == "SInt64" || type == "long long")
            return EncodeInteger<int64_t>(v, path, out);
        if (type == "UInt64" || type == "unsigned long long")
            return EncodeInteger<uint64_t>(v, path, out);
        // A leaf type without a known width and encoding cannot be written by guesswork: wrong
        // bytes here would shift every field behind them.
        return Fail(path, "the type '" + type + "' cannot be described");
    }

    // Writes a node wholly from its description.
    bool Encode(const TypeTreeIterator& it, const rapidjson::Value& v, const std::string& path, Output& out)
    {
        const TypeTreeNode& node = it.GetNode();
        const std::string type = it.Type();
        bool ok;
        // The order of these tests matters. A reference also has child nodes, so it must be caught
        // before the structure case, which would ask for its inner members by name.
        if (type.compare(0, 5, "PPtr<") == 0)
            ok = EncodeReference(it, v, path, out);
        else if (node.isArray)
            ok = EncodeArray(it, v, path, out);
        else if (!it.FirstChild().IsNull())
        {
            TypeTreeIterator first = it.FirstChild();
            // A string or a vector: its one child is the array.
            if (first.GetNode().isArray && first.Next().IsNull())
                ok = Encode(first, v, path, out);
            else if (v.IsArray())
            {
                rapidjson::SizeType i = 0;
                ok = true;
                // A list fills the members by position. For a structure of x, y and z, [1, 2]
                // fails with too few values and [1, 2, 3, 4] with too many.
                for (TypeTreeIterator c = first; !c.IsNull() && ok; c = c.Next(), ++i)
                {
                    if (i >= v.Size())
                        return Fail(path, "too few values");
                    ok = Encode(c, v[i], path + "." + c.Name(), out);
                }
                if (ok && i != v.Size())
                    return Fail(path, "too many values");
            }
            else if (v.IsObject())
            {
                ok = true;
                // A structure written from nothing has no old values to fall back on, so every
                // member must be given, unlike in Merge. Members are written in tree order,
                // whatever order the JSON has.
                for (TypeTreeIterator c = first; !c.IsNull() && ok; c = c.Next())
                {
                    auto m = v.FindMember(c.Name());
                    if (m == v.MemberEnd())
                        return Fail(path + "." + c.Name(), "missing");
                    ok = Encode(c, m->value, path + "." + c.Name(), out);
                }
                if (ok)
                    ok = CheckKeys(it, v, path, nullptr);
            }
            else
                return Fail(path, "expected an object or a list");
        }
        else
            ok = EncodeBasic(it, v, path, out);
        // Alignment follows the whole node, so a string's padding comes after its last character
        // and not between its elements.
        if (ok && IsAligned(it))
            out.Align();
        return ok;
    }

    bool EncodeArray(const TypeTreeIterator& it, const rapidjson::Value& v, const std::string& path, Output& out)
    {
        TypeTreeIterator sizeNode = it.FirstChild();
        TypeTreeIterator element = sizeNode.IsNull() ? TypeTreeIterator() : sizeNode.Next();
        if (element.IsNull())
            return Fail(path, "malformed array type");
        // Text is written as its byte length and its bytes, without a terminator: "abc" gives the
        // count 3 and three bytes. The stored length is used, so a NUL inside the text does not
        // cut it short. A list of numbers is accepted for a char array too and takes the path
        // below.
        if (v.IsString() && std::strcmp(element.Type(), "char") == 0)
        {
            const int32_t n = int32_t(v.GetStringLength());
            out.Write(&n, 4);
            out.Write(v.GetString(), size_t(n));
            return true;
        }
        if (!v.IsArray())
            return Fail(path, std::strcmp(element.Type(), "char") == 0 ? "expected a string" : "expected a list");
        const int32_t n = int32_t(v.Size());
        out.Write(&n, 4);
        for (rapidjson::SizeType i = 0; i < v.Size(); ++i)
            if (!Encode(element, v[i], path + "[" + std::to_string(i) + "]", out))
                return false;
        return true;
    }

    bool EncodeReference(const TypeTreeIterator& it, const rapidjson::Value& v, const std::string& path, Output& out)
    {
        // Stays 0 for a JSON null, which writes an empty reference.
        InstanceID id = 0;
        if (v.IsString())
        {
            if (!resolve || !resolve(v.GetString(), id))
                return Fail(path, std::string("names no object: '") + v.GetString() + "'");
            // A live object of the wrong class would load as a broken reference: refuse it here.
            // "PPtr<Name>" for an engine field, "PPtr<$Name>" for a script's.
            const std::string type = it.Type();
            // Cuts the name out from between "PPtr<" and ">": "PPtr<Mesh>" has 10 characters, so 4
            // are taken from position 5. A script field's leading '$' is dropped afterwards.
            std::string wanted = type.size() > 6 ? type.substr(5, type.size() - 6) : std::string();
            const bool scriptField = !wanted.empty() && wanted[0] == '$';
            if (scriptField)
                wanted.erase(0, 1);
            // A negative result means the name is no engine class. For a script field it is then
            // taken as a script class name and compared with the target's own class further down.
            const int32_t expected = wanted.empty() ? -1 : ClassNameToIDFromChars(wanted.c_str());
            Object* target = FindObjectByInstanceID(id);
            if (expected >= 0 && target && !target->IsDerivedFrom(expected))
                return Fail(path, "names a " + std::string(ClassIDToName(target->GetClassID()) ? ClassIDToName(target->GetClassID()) : "object") + ", not a " + wanted + ": '" +
                                      v.GetString() + "'");
            // A script field of a script class takes only a behaviour of that class (else it loads as null).
            if (scriptField && expected < 0 && !wanted.empty() && target && target->GetClassID() == ClassID(MonoBehaviour))
            {
                const auto* klass = static_cast<const OrvanEngine::ScriptClass*>(static_cast<MonoBehaviour*>(target)->GetScriptClass());
                if (klass && !IsScriptClassNamed(klass, wanted))
                    return Fail(path, "names a " + klass->name + ", not a " + wanted + ": '" + v.GetString() + "'");
            }
        }
        else if (!v.IsNull())
            return Fail(path, "expected the name of an object or null");
        // In memory a reference travels as its instance ID.
        for (TypeTreeIterator c = it.FirstChild(); !c.IsNull(); c = c.Next())
        {
            // The four-byte child receives the instance ID; a child of another size is written as
            // eight zero bytes, so the reference keeps the layout its type tree describes.
            if (c.GetNode().byteSize == 4)
                out.Write(&id, 4);
            else
            {
                const int64_t zero = 0;
                out.Write(&zero, 8);
            }
        }
        return true;
    }

    // Refuses a key that names no child of the node, so a misspelt field is an error and not a
    // silently kept default. `ignored` is an array of names ended by a null pointer, or null for
    // none; Merge passes it on for the outermost object only.
    bool CheckKeys(const TypeTreeIterator& it, const rapidjson::Value& v, const std::string& path, const char* const* ignored)
    {
        for (auto m = v.MemberBegin(); m != v.MemberEnd(); ++m)
        {
            const char* key = m->name.GetString();
            bool skip = false;
            for (const char* const* i = ignored; i && *i; ++i)
                skip = skip || std::strcmp(*i, key) == 0;
            if (skip)
                continue;
            if (it.FindChild(key).IsNull())
                return Fail(path.empty() ? key : path + "." + key, "no such field");
        }
        return true;
    }

    // Replaces the described children of a structure node, copying the others.
    bool Merge(const TypeTreeIterator& it, const rapidjson::Value& v, const std::string& path, Input& in, Output& out,
               const char* const* ignored)
    {
        // Keys are checked before any byte is moved, as the loop below goes by the tree's children
        // and would never notice a key that matches none of them.
        if (!CheckKeys(it, v, path, ignored))
            return false;
        // Tree order is also the order of the bytes, so both cursors move forward only, and the
        // order of the JSON keys has no effect.
        for (TypeTreeIterator c = it.FirstChild(); !c.IsNull(); c = c.Next())
        {
            const std::string childPath = path.empty() ? c.Name() : path + "." + c.Name();
            auto m = v.FindMember(c.Name());
            if (m == v.MemberEnd())
            {
                if (!Copy(c, in, &out))
                    return Fail(childPath, "the object's data could not be walked");
                continue;
            }
            // A structure here is a node with named members: not an array, not a reference, and
            // not the wrapper of a string or vector, whose single child is the array. Only such a
            // node can be merged in part; the others are replaced as a whole.
            const bool structure = !c.GetNode().isArray && !c.FirstChild().IsNull() && std::string(c.Type()).compare(0, 5, "PPtr<") != 0 &&
                                   !(c.FirstChild().GetNode().isArray && c.FirstChild().Next().IsNull());
            if (structure && m->value.IsObject())
            {
                if (!Merge(c, m->value, childPath, in, out, nullptr))
                    return false;
                // The nested Merge handles the members only, so the structure's own padding is
                // still due on both sides.
                if (IsAligned(c))
                {
                    in.Align();
                    out.Align();
                }
            }
            else
            {
                // The old value is walked without output, to bring the input to the next field.
                // The lengths may differ: an aligned string going from "ab" to "abcde" takes 8
                // bytes from the input and puts 12 in the output.
                if (!Copy(c, in, nullptr))
                    return Fail(childPath, "the object's data could not be walked");
                if (!Encode(c, m->value, childPath, out))
                    return false;
            }
        }
        return true;
    }
};
} // namespace

bool ApplyJsonFields(Object& object, const rapidjson::Value& fields, const ReferenceResolver& resolve, const char* const* ignored,
                     std::string& error)
{
    if (!fields.IsObject())
    {
        error = "expected an object of fields";
        return false;
    }
    TypeTree tree;
    // The tree, the written bytes and the later read use the same flags value, 0, because the walk
    // works only if all three agree on the layout.
    GenerateTypeTree(object, tree, 0);
    dynamic_array<uint8_t> current;
    WriteObjectToVector(object, current, 0);
    Input in{current.data(), current.size()};
    Walker walker{resolve, {}};
    Output out;
    // The merged data is about as long as the object's own: no growing from nothing on the way.
    out.bytes.reserve(current.size());
    if (!walker.Merge(tree.Root(), fields, "", in, out, ignored))
    {
        error = walker.error;
        return false;
    }
    // A walk that succeeds must also end exactly at the last old byte. Anything left over shows
    // that tree and data disagree, and the merged bytes cannot be relied on.
    if (in.pos != current.size())
    {
        error = std::string("the data of class ") + object.GetClassName() + " does not follow its type tree";
        return false;
    }
    dynamic_array<uint8_t> replaced;
    replaced.assign(out.bytes.begin(), out.bytes.end());
    // The first step that changes the object: a failure before this point leaves it as it was.
    if (!ReadObjectFromVector(object, replaced, 0))
    {
        error = "the described values could not be read back";
        return false;
    }
    return true;
}

// Counts open brackets in the raw text without recursion, so the depth of the text costs no stack
// here. "[[1]]" reaches depth 2: it passes a limit of 2 and fails a limit of 1 at the second
// bracket. Bracket kinds are not matched against each other, as this is no syntax check.
bool JsonNestingWithin(const std::string& text, size_t limit)
{
    size_t depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i)
    {
        const char c = text[i];
        if (inString)
        {
            // Skips the escaped character, so an escaped quote does not end the string and
            // brackets after it stay uncounted.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"')
            inString = true;
        else if (c == '[' || c == '{')
        {
            // A closing bracket lowers the depth only above 0, since a stray one would wrap the
            // unsigned counter and make the next openings miscount.
            if (++depth > limit)
                return false;
        }
        else if ((c == ']' || c == '}') && depth > 0)
            --depth;
    }
    return true;
}
