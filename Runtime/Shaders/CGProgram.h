#pragma once
// A text asset kept so that files holding one load; nothing uses it beyond that.
#include "Runtime/Loading/TextAsset.h"

class CGProgram : public TextAsset
{
    ORVAN_DECLARE_OBJECT(CGProgram, TextAsset)
public:
    const core::string& GetScriptClassName() const override { return m_NameText; }

protected:
    CGProgram(MemoryLabel label, ObjectCreationMode mode) : TextAsset(label, mode) {}
    ~CGProgram() override = default;

private:
    core::string m_Text;
    core::string m_NameText;
};
