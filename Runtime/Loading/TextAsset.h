#pragma once
// An asset carrying a block of text or raw bytes (zero bytes included).
#include "Runtime/Core/Strings/String.h"
#include "Runtime/Objects/NamedObject.h"

class TextAsset : public NamedObject
{
    ORVAN_DECLARE_OBJECT(TextAsset, NamedObject)
    ORVAN_DECLARE_SERIALIZE(TextAsset)
public:
    virtual bool SetScript(const core::string& text, bool flag);
    virtual bool SetScript(const core::string& text) { return SetScript(text, false); }
    virtual const core::string& GetScriptClassName() const;

    const core::string& GetScript() const { return m_Script; }
    // The content as text: it ends at the first zero byte.
    core::string GetText() const { return core::string(m_Script.c_str()); }
    const core::string& GetPathName() const { return m_PathName; }
    void SetPathName(const core::string& path) { m_PathName = path; }

protected:
    TextAsset(MemoryLabel label, ObjectCreationMode mode) : NamedObject(label, mode) {}
    ~TextAsset() override {}

    core::string m_Script;
    core::string m_PathName;
};
