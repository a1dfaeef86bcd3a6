#pragma once

#include "facade/support/host.h"

namespace vantu::test {

// The facades of a share that is sent as data, and of one that is sent as video.
struct AsData
{
    static constexpr auto kSend = &ASEngine::GetASSendChannel;
    static constexpr auto kRecv = &ASEngine::GetASRecvChannel;
    static constexpr auto kParse = &ASEngine::GetASParseChannel;
    static constexpr auto kConnect = &ASCapture::ConnectASSendChannel;
    static constexpr auto kDisconnect = &ASCapture::DisconnectASSendChannel;
    using SendHandle = ASSendHandle;
    using RecvHandle = ASRecvHandle;
    using ParseHandle = ASParseHandle;
};

struct AsVideo
{
    static constexpr auto kSend = &ASEngine::GetASVideoSendChannel;
    static constexpr auto kRecv = &ASEngine::GetASVideoRecvChannel;
    static constexpr auto kParse = &ASEngine::GetASVideoParseChannel;
    static constexpr auto kConnect = &ASCapture::ConnectASVideoSendChannel;
    static constexpr auto kDisconnect = &ASCapture::DisconnectASVideoSendChannel;
    using SendHandle = ASVideoSendHandle;
    using RecvHandle = ASVideoRecvHandle;
    using ParseHandle = ASVideoParseHandle;
};

// A host of a sharing engine. It carries annotation and remote control between its capture and its peer's view.
class CSharingHost final : public CHost, private ASEngineSink
{
public:
    static constexpr VideoSize kSize{320, 180};

    CSharingHost(GVeneer& veneer, uint32_t ulOwnSSRC);
    ~CSharingHost() override { TakeDown(); }
    using CHost::AtEnd;

    void CreateCapture(const ASShareInfo& source);
    ASViewHandle CreateView(WindowHandle hWndParent);

    // The sender encrypts. It is connected to the capture, if there is one.
    template <class Kind>
    typename Kind::SendHandle CreateSender();
    // Before the sharer sends anything. Both report their bit streams and cursors.
    template <class Kind>
    typename Kind::RecvHandle Watch(CSharingHost& sharer);
    template <class Kind>
    typename Kind::ParseHandle Parse(CSharingHost& sharer);

    // How often the sink has been called with the right cookie, by the name of the operation.
    uint32_t Count(const std::string& strOperation) const;

    ASEngine& engine;
    ASCapture& capture = *engine.GetASCapture();
    ASView& view = *engine.GetASView();
    ASCaptureHandle hCapture = nullptr;
    ASViewHandle hView = nullptr; // The last one.
    CSharingHost* pPeer = nullptr;

    CLatest<VantuRect> cursor;
    std::atomic<uint32_t> ulLastAuthor = 0; // Of the strokes added here.

private:
    using Bytes = std::span<const uint8_t>;

    void ReportBandwidth() override;
    Route& ListenTo(CSharingHost& sharer);
    KvResult Note(const char* szOperation, bool bRightCookie);
    KvResult NoteCursor(const char* szOperation, uint32_t ulCookie, const VantuRect& rect);
    KvResult NoteAnnotation(uint32_t ulMsg, uint32_t ulUserid);
    KvResult Request(const char* szOperation, uint32_t ulCookie, Bytes block);
    KvResult Request(const char* szOperation, uint32_t ulCookie, uint8_t uSpatialId, uint16_t usLayerId,
                     uint16_t usLastId, bool bValid);

    using U32 = uint32_t;
    using Data = const uint8_t*;

    KvResult SendRtpPacket(U32 ulCookie, Data pData, U32 ulLen) override
    {
        return relay.SendRtpPacket(ulCookie, pData, ulLen);
    }
    KvResult SendRtcpPacket(U32 ulCookie, Data pData, U32 ulLen, U32, U32) override
    {
        return relay.SendRtcpPacket(ulCookie, pData, ulLen, 0, 0);
    }
    KvResult OnASSendExtensionData(U32 ulCookie, U32, Data pData, U32 ulLen) override
    {
        relay.SendExtensionData({pData, ulLen});
        return Note(__func__, ulCookie == ulSSRC);
    }

    KvResult OnASRecvAskForRecoverSequence(U32 ulCookie, Data pInfo, U32 ulLen) override
    {
        return Request(__func__, ulCookie, {pInfo, ulLen});
    }
    KvResult OnASParseAskForRecoverSequence(U32 ulCookie, Data pInfo, U32 ulLen) override
    {
        return Request(__func__, ulCookie, {pInfo, ulLen});
    }
    KvResult OnASVideoRecvAskForRecoverSequence(U32 ulCookie, uint8_t uSpatialId, uint16_t usLayerId, uint16_t usLastId,
                                                bool bValid) override
    {
        return Request(__func__, ulCookie, uSpatialId, usLayerId, usLastId, bValid);
    }
    KvResult OnASVideoParseAskForRecoverSequence(U32 ulCookie, uint8_t uSpatialId, uint16_t usLayerId,
                                                 uint16_t usLastId, bool bValid) override
    {
        return Request(__func__, ulCookie, uSpatialId, usLayerId, usLastId, bValid);
    }

    KvResult OnASSendEncryptEstimate(U32, uint8_t* puMethod, Data pData, U32 ulLen, U32* pulRoom) override
    {
        return m_cipher.EncryptEstimate(puMethod, pData, ulLen, pulRoom);
    }
    KvResult OnASSendEncrypt(U32, uint8_t* puMethod, Data pData, U32 ulLen, uint8_t* pOut, U32* pulOutLen) override
    {
        return m_cipher.Encrypt(puMethod, pData, ulLen, pOut, pulOutLen);
    }
    KvResult OnASRecvDecryptEstimate(U32, uint8_t uMethod, Data pData, U32 ulLen, U32* pulRoom) override
    {
        return m_cipher.DecryptEstimate(uMethod, pData, ulLen, pulRoom);
    }
    KvResult OnASParseDecryptEstimate(U32, uint8_t uMethod, Data pData, U32 ulLen, U32* pulRoom) override
    {
        return m_cipher.DecryptEstimate(uMethod, pData, ulLen, pulRoom);
    }
    KvResult OnASRecvDecrypt(U32 ulCookie, uint8_t uMethod, Data pData, U32 ulLen, uint8_t* pOut,
                             U32* pulOutLen) override
    {
        Note(__func__, ulCookie == m_ulSharerSSRC);
        return m_cipher.Decrypt(uMethod, pData, ulLen, pOut, pulOutLen);
    }
    KvResult OnASParseDecrypt(U32 ulCookie, uint8_t uMethod, Data pData, U32 ulLen, uint8_t* pOut,
                              U32* pulOutLen) override
    {
        Note(__func__, ulCookie == m_ulSharerSSRC);
        return m_cipher.Decrypt(uMethod, pData, ulLen, pOut, pulOutLen);
    }

#define NOTE_BITSTREAM(name, cookie)                                                                                   \
    KvResult name(U32 ulCookie, Data, U32, U32, U32, U32, U32, U32, U32, const BitstreamPictureInfo*) override         \
    {                                                                                                                  \
        return Note(#name, ulCookie == cookie);                                                                        \
    }
#define NOTE_CURSOR(name)                                                                                              \
    KvResult name(U32 ulCookie, U32, Data, U32, const ASSize*, const VantuRect* pRect, U32) override                   \
    {                                                                                                                  \
        return NoteCursor(#name, ulCookie, *pRect);                                                                    \
    }
#define NOTE_FRAME(name, own)                                                                                          \
    KvResult name(decltype(own) cookie, U32, Data, U32, const ASFormat*, const ASRgn*, const ASRgn*, U32,              \
                  const ASSize*, U32) override                                                                         \
    {                                                                                                                  \
        return Note(#name, cookie == own);                                                                             \
    }

    uint32_t m_ulSharerSSRC = 0;
    NOTE_BITSTREAM(OnASSendBitstream, ulSSRC)
    NOTE_BITSTREAM(OnASVideoSendBitstream, ulSSRC)
    NOTE_BITSTREAM(OnASRecvBitstream, m_ulSharerSSRC)
    NOTE_BITSTREAM(OnASVideoRecvBitstream, m_ulSharerSSRC)
    NOTE_BITSTREAM(OnASParseBitstream, m_ulSharerSSRC)
    NOTE_BITSTREAM(OnASVideoParseBitstream, m_ulSharerSSRC)
    NOTE_CURSOR(OnASRecvCursorData)
    NOTE_CURSOR(OnASVideoRecvCursorData)
    NOTE_CURSOR(OnASParseCursorData)
    NOTE_CURSOR(OnASVideoParseCursorData)
    NOTE_FRAME(OnASCaptureASData, hCapture)
    NOTE_FRAME(OnASRecvASData, m_ulSharerSSRC)
    NOTE_FRAME(OnASVideoRecvASData, m_ulSharerSSRC)

#undef NOTE_BITSTREAM
#undef NOTE_CURSOR
#undef NOTE_FRAME

    KvResult OnASCaptureInitCapturer(ASCaptureHandle hCookie, U32 bSucceed) override
    {
        return Note(__func__, hCookie == hCapture && bSucceed);
    }
    KvResult OnASCaptureAnnoMessage(ASCaptureHandle, U32 ulMsg, U32 ulValue, U32) override
    {
        return NoteAnnotation(ulMsg, ulValue);
    }
    KvResult OnASViewAnnoMessage(ASViewHandle, U32 ulMsg, U32 ulValue, U32) override
    {
        return NoteAnnotation(ulMsg, ulValue);
    }
    KvResult OnASCaptureAnnoData(ASCaptureHandle, U32, const void* pData, U32 ulLen, U32) override;
    KvResult OnASViewAnnoData(ASViewHandle, U32, const void* pData, U32 ulLen, U32) override;
    KvResult OnASViewControlEvent(ASViewHandle, const void* pData, U32 ulLen, U32) override;

    GVeneer& m_veneer;
    ASSendHandle m_hDataSender = nullptr;
    ASVideoSendHandle m_hVideoSender = nullptr;
    mutable std::mutex m_mutex;
    std::map<std::string, uint32_t> m_counts;
};

} // namespace vantu::test
