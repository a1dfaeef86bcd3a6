#pragma once

#include "core/component.h"
#include "core/os/lock.h"
#include "render/draw/draw_layer.h"

#include <functional>
#include <string>

namespace vantu {

// A draw layer that only notes what its pictures are asked to do.
class CRecordingDrawContext final : public CComponent<IDrawContext>
{
public:
    // The calls since the last time, such as "create data vertex ".
    std::string TakeCalls()
    {
        const CAutoLock lock(m_cs);
        return std::exchange(m_strCalls, {});
    }

    KvResult CreateDrawPicture(const DrawPicDesc& desc, IDrawPicture** ppPicture) override
    {
        Note("create");
        return desc.HasKnownFormat() ? InitComponent(new CPicture(*this), ppPicture) : kFailed;
    }

    KvResult Move(const VantuRect&) override { return kOk; }
    KvResult FillColor(const VantuRect&, const VantuColor&) override { return kOk; }
    KvResult SetClipping(const VantuRect&) override { return kOk; }
    KvResult DrawBegin() override { return kOk; }
    KvResult DrawEnd() override { return onDrawEnd(); }

    std::function<KvResult()> onDrawEnd = [] { return kOk; };
    VantuRect lastDestination{};

private:
    class CPicture final : public CComponent<IDrawPicture>
    {
    public:
        explicit CPicture(CRecordingDrawContext& context) : m_context(context) {}

        KvResult UpdateData(const uint8_t*) override { return m_context.Note("data"); }
        KvResult UpdateDataExtraFlag(uint32_t ulFlags) override { return ulFlags ? m_context.Note("flag") : kOk; }
        KvResult Draw() override { return m_context.Note("draw"); }
        KvResult UpdateVertex(const DrawPicPlacement& placement) override
        {
            m_context.lastDestination = placement.destination;
            return m_context.Note("vertex");
        }

    private:
        CRecordingDrawContext& m_context;
    };

    KvResult Note(const char* szCall)
    {
        const CAutoLock lock(m_cs);
        (m_strCalls += szCall) += ' ';
        return kOk;
    }

    CCriticalSection m_cs;
    std::string m_strCalls;
};

// How many references there are besides the caller's.
inline uint32_t OtherReferences(const RefPtr<IVideoFrame>& pFrame)
{
    pFrame->AddRef();
    return pFrame->Release() - 1;
}

} // namespace vantu
