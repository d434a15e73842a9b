#pragma once
// Small pieces of the script API: the driven-properties tracker the UI library calls (nothing
// at run time) and the web request's multipart boundary and handler-ownership flags.
#include <cstdint>

#include "Platform/ScriptRuntime/ScriptArray.h"
#include "Platform/ScriptRuntime/ScriptObject.h"
#include "ScriptApi/RectTransform.h"

namespace OrvanEngine
{
enum class DrivenTransformProperties : int32_t
{
    None = 0,
};

struct DrivenRectTransformTracker
{
    void Add(const Ref<Object>& driver, const Ref<RectTransform>& rectTransform, DrivenTransformProperties drivenProperties);
    void Clear();
};

namespace Networking
{
class OrvanWebRequest : public ScriptObject
{
public:
    // 40 random letters and digits, from the engine's random generator.
    static Ref<Array<uint8_t>> GenerateBoundary();

    bool get_ownsDownloadHandler() const { return m_OwnsDownloadHandler; }
    void set_ownsDownloadHandler(bool v) { m_OwnsDownloadHandler = v; }
    bool get_ownsUploadHandler() const { return m_OwnsUploadHandler; }
    void set_ownsUploadHandler(bool v) { m_OwnsUploadHandler = v; }

    void* m_Ptr = nullptr;  // the native request
    // A disposed request destroys the handlers it owns.
    bool m_OwnsDownloadHandler = true;
    bool m_OwnsUploadHandler = true;
};
}
}
