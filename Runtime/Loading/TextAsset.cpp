/*
 * Stores the text of a TextAsset and serializes it together with the path name.
 */
#include "Runtime/Loading/TextAsset.h"

#include "Runtime/Serialize/TransferFunctions.h"

bool TextAsset::SetScript(const core::string& text, bool)
{
    m_Script = text;
    return true;
}

const core::string& TextAsset::GetScriptClassName() const
{
    // Static, because the method returns a reference that must outlive the call.
    static const core::string kEmpty;
    return kEmpty;
}

template <class TransferFunction>
void TextAsset::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // Both fields are plain strings, so a remapping pass has nothing to change in them.
    if constexpr (TransferFunction::kIsRemapping)
        return;
    else
    {
        transfer.Transfer(m_Script, "m_Script", 0x4000001);
        transfer.Transfer(m_PathName, "m_PathName", 0x1);
    }
}

ORVAN_IMPLEMENT_SERIALIZE(TextAsset)
