// The callbacks that several kinds of unit have in common. Each takes the sink's operations that it leads to.
#pragma once

#include "vantu/channel.h"
#include "vantu/sharing_filters.h"
#include "veneer/unit.h"

namespace vantu {

// The release of a send unit. Whoever still holds the channel (a cut of one of its connections on another thread, or a
// host that connects in the wrong order) may make it send a frame more after the unit is gone: the channel lets go of
// the unit's relays first, which waits for the frame in progress.
template <class Channel>
void LetGoOfSendChannel(RefPtr<Channel>& pChannel)
{
    if (!pChannel)
        return;
    (void)pChannel->SetBitstreamObserver(nullptr);                    // it always succeeds
    (void)pChannel->SetBitstreamEncryption(kEncryptNothing, nullptr); // it always succeeds
    pChannel.Reset();
}

template <class Sink, auto OnEstimate, auto OnEncrypt>
class CEncryptionRelay final : public IBitstreamEncryptionFilter
{
public:
    explicit CEncryptionRelay(const SinkRoute<Sink, uint32_t>& route) : m_route(route) {}

    KvResult EncryptEstimate(uint8_t* puMethod, const uint8_t* pData, uint32_t ulLen,
                             uint32_t* pulEstimatedLen) override
    {
        return m_route.Raise(OnEstimate, puMethod, pData, ulLen, pulEstimatedLen);
    }
    KvResult Encrypt(uint8_t* puMethod, const uint8_t* pData, uint32_t ulLen, uint8_t* pOut,
                     uint32_t* pulOutLen) override
    {
        return m_route.Raise(OnEncrypt, puMethod, pData, ulLen, pOut, pulOutLen);
    }
    KvResult DecryptEstimate(uint8_t, const uint8_t*, uint32_t, uint32_t*) override { return kOk; }
    KvResult Decrypt(uint8_t, const uint8_t*, uint32_t, uint8_t*, uint32_t*) override { return kOk; }

private:
    const SinkRoute<Sink, uint32_t>& m_route;
};

template <class Sink, auto OnEstimate, auto OnDecrypt>
class CDecryptionRelay final : public IBitstreamEncryptionFilter
{
public:
    explicit CDecryptionRelay(const SinkRoute<Sink, uint32_t>& route) : m_route(route) {}

    KvResult EncryptEstimate(uint8_t*, const uint8_t*, uint32_t, uint32_t*) override { return kOk; }
    KvResult Encrypt(uint8_t*, const uint8_t*, uint32_t, uint8_t*, uint32_t*) override { return kOk; }
    KvResult DecryptEstimate(uint8_t uMethod, const uint8_t* pData, uint32_t ulLen, uint32_t* pulEstimatedLen) override
    {
        return m_route.Raise(OnEstimate, uMethod, pData, ulLen, pulEstimatedLen);
    }
    KvResult Decrypt(uint8_t uMethod, const uint8_t* pData, uint32_t ulLen, uint8_t* pOut, uint32_t* pulOutLen) override
    {
        return m_route.Raise(OnDecrypt, uMethod, pData, ulLen, pOut, pulOutLen);
    }

private:
    const SinkRoute<Sink, uint32_t>& m_route;
};

template <class Sink, auto OnClearBitstream>
class CBitstreamRelay final : public IBitstreamObserver_RealTime
{
public:
    explicit CBitstreamRelay(const SinkRoute<Sink, uint32_t>& route) : m_route(route) {}

    KvResult OnBitstream(const uint8_t* pData, uint32_t ulLen, uint32_t ulRotation, uint32_t ulDelayMsLow,
                         uint32_t ulDelayMsHigh, uint32_t bNtpValid, uint32_t ulNtpMsLow, uint32_t ulNtpMsHigh,
                         const BitstreamPictureInfo* pInfo) override
    {
        return m_route.Raise(OnClearBitstream, pData, ulLen, ulRotation, ulDelayMsLow, ulDelayMsHigh, bNtpValid,
                             ulNtpMsLow, ulNtpMsHigh, pInfo);
    }

private:
    const SinkRoute<Sink, uint32_t>& m_route;
};

// OnFrame is null for a unit that reports only cursors.
template <class Cookie, auto OnCursor, auto OnFrame>
class CSharingDataRelay final : public IASDataCB_RealTime
{
public:
    explicit CSharingDataRelay(const SinkRoute<ASEngineSink, Cookie>& route) : m_route(route) {}

    KvResult OnCursorDataCB(uint32_t ulCursorId, const uint8_t* pImage, uint32_t ulImageLen, const ASSize* pImageSize,
                            const VantuRect* pCursorRect, uint32_t ulTimestamp) override
    {
        return m_route.Raise(OnCursor, ulCursorId, pImage, ulImageLen, pImageSize, pCursorRect, ulTimestamp);
    }

    KvResult OnASDataCB(uint32_t ulId, const uint8_t* pData, uint32_t ulDataLen, const ASFormat* pFormat,
                        const ASRgn* prgnValid, const ASRgn* prgnChanged, uint32_t ulChangedRgnNum,
                        const ASSize* pLogicalSize, uint32_t ulTimestamp) override
    {
        if constexpr (std::is_null_pointer_v<decltype(OnFrame)>)
            return kOk;
        else
            return m_route.Raise(OnFrame, ulId, pData, ulDataLen, pFormat, prgnValid, prgnChanged, ulChangedRgnNum,
                                 pLogicalSize, ulTimestamp);
    }

private:
    const SinkRoute<ASEngineSink, Cookie>& m_route;
};

} // namespace vantu
