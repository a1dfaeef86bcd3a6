#pragma once

#include "render/model/render_context.h"

#include <optional>

namespace vantu {

// The draw picture of a render object, with what was last put into it. Failures are traced in the object's name.
class CDrawObj
{
public:
    struct Content
    {
        DrawPicDesc desc;
        const uint8_t* pData;
        bool bDataChanged; // Since the last Prepare.
        DrawPicPlacement placement;
        std::optional<uint32_t> ulFlags; // Only frames have any.
    };

    // The operations under which failures of the two updates are traced.
    struct UpdateNames
    {
        const char* szData = "UpdateDrawObjData";
        const char* szVertex = "UpdateDrawObjVertex";
    };

    CDrawObj(CRenderContext& context, const TraceOwner& owner, const UpdateNames& names)
        : m_context(context), m_trace(owner), m_names(names)
    {}

    // A failed update is not tried again until something changes.
    [[nodiscard]] KvResult Prepare(const Content& content);
    [[nodiscard]] KvResult Render() const;
    void Discard() { m_pDrawPic.Reset(); }

private:
    [[nodiscard]] bool MakeDrawObj(const Content& content);
    [[nodiscard]] bool Update(const Content& content, bool bData, bool bVertex, const COperationTrace& trace) const;
    [[nodiscard]] bool UpdateDrawObjData(const Content& content) const;
    [[nodiscard]] bool UpdateDrawObjVertex() const;

    CRenderContext& m_context;
    const TraceOwner m_trace;
    const UpdateNames m_names;
    RefPtr<IDrawPicture> m_pDrawPic;
    DrawPicDesc m_desc{};
    DrawPicPlacement m_placement{};
};

} // namespace vantu
