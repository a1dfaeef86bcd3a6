#pragma once

#include "core/os/lock.h"
#include "ruxshare/capture/source.h"
#include "ruxshare/common/object.h"

namespace vantu::rux {

// A source whose pictures come from another thread: the host's, or that of a mirroring device. The newest one counts.
class CPushedSource final : public CSource
{
public:
    void Push(PicturePtr pPicture);
    // No more will come.
    void Close();

    Grab Look() override;

private:
    CCriticalSection m_cs;
    PicturePtr m_pNewest VANTU_GUARDED_BY(m_cs);
    bool m_bClosed VANTU_GUARDED_BY(m_cs) = false;

    PicturePtr m_pLookedAt; // The capture thread's.
};

// Takes the host's own frames.
class CSharingData final : public CObject<rux_sharing_data>
{
public:
    explicit CSharingData(std::shared_ptr<CPushedSource> pSource) : m_pSource(std::move(pSource)) {}

    ruxret set_data_format(const rux_data_format* pFormat) override;
    ruxret set_data(rux_fill_proc pfnFill, void* pContext) override;

private:
    const std::shared_ptr<CPushedSource> m_pSource;
    std::optional<PictureFormat> m_format;
};

} // namespace vantu::rux
