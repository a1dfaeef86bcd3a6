/*
 * Declares the capturer's entry for pictures that the host supplies itself, in I420 and four RGB
 * kinds. The sharing object is obtained through ShareData, used by the feeds, and dropped by
 * ReleaseSharingData or UninitExternalSource. A feed made while there is no sharing object fails.
 */
#pragma once

#include "sharing/capturer/capturer_base.h"
#include "vantu/sharing_capturer.h"
#include "video/video_process.h"

#include <optional>

namespace vantu {

// The capturer's IASCapturer_ExternalSource: checks the host's frames, and writes them as I420 straight into the
// library's buffer.
class CExternalSourcePort : public IASCapturer_ExternalSource, protected virtual CCapturerBase
{
public:
    KvResult FeedASData_I420(const uint8_t* pData, uint32_t ulDataLen, const ASSize* pSize,
                             const ASRgn* prgnValid) override;
    KvResult FeedASData_RGBA8888(const uint8_t* pData, uint32_t ulDataLen, int32_t lStride, const ASSize* pSize,
                                 const ASRgn* prgnValid) override;
    KvResult FeedASData_RGB565(const uint8_t* pData, uint32_t ulDataLen, int32_t lStride, const ASSize* pSize,
                               const ASRgn* prgnValid) override;
    KvResult FeedASData_RGBA4444(const uint8_t* pData, uint32_t ulDataLen, int32_t lStride, const ASSize* pSize,
                                 const ASRgn* prgnValid) override;
    KvResult FeedASData_BGRA8888(const uint8_t* pData, uint32_t ulDataLen, int32_t lStride, const ASSize* pSize,
                                 const ASRgn* prgnValid) override;

    // Only declared here, as this header uses it just by reference. It is public because constants
    // outside the class, in the .cpp, are of this type.
    struct RgbKind;

protected:
    // Both under the lock.
    [[nodiscard]] bool ShareData(const TraceSite& site) VANTU_REQUIRES(m_cs);
    void ReleaseSharingData() VANTU_REQUIRES(m_cs);

    // Takes m_cs itself, unlike the two above, and also uninitialises the converter.
    void UninitExternalSource();

private:
    // Size and region as the library gets them, which for RGB input means after trimming and
    // clipping. Successive frames with equal values need only one set_data_format.
    struct FedFormat
    {
        ASSize size;
        ASRgn rgnValid;

        bool operator==(const FedFormat&) const = default;
    };

    [[nodiscard]] KvResult FeedRgb(const RgbKind& kind, const uint8_t* pData, uint32_t ulDataLen, int32_t lStride,
                                   const ASSize* pSize, const ASRgn* prgnValid);
    [[nodiscard]] KvResult Feed(const TraceSite& site, const FedFormat& format, rux_fill_proc pfnFill, void* pContext);
    [[nodiscard]] bool FeedASData_2_I420(const FedFormat& format, rux_fill_proc pfnFill, void* pContext);

    RuxPtr<rux_sharing_data> m_pruxsharingdata VANTU_GUARDED_BY(m_cs);
    std::optional<FedFormat> m_fedFormat VANTU_GUARDED_BY(m_cs); // What the library was last told.
    CVideoProcess m_process VANTU_GUARDED_BY(m_cs);
};

} // namespace vantu
