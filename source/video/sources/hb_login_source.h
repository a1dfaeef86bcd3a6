#pragma once

#include "video/paced_thread.h"
#include "video/sources/login_screen.h"
#include "video/sources/video_source.h"

namespace vantu {

// The UI operations compose a frame on the caller's thread; the source's thread delivers it until the next one comes.
class CHBLoginSource final : public CVideoSource<IHBLoginSource>
{
public:
    [[nodiscard]] static KvResult CreateInstance(IVideoFrameAllocator* pAllocator, IHBLoginSource** ppOut);
    [[nodiscard]] bool Init(IVideoFrameAllocator* pAllocator);

    KvResult Start() override { return m_thread.Start(); }
    KvResult Stop() override { return m_thread.Stop(); }
    KvResult UIEnterMeetingID(const char* szMeetingID, const char* szPairingCode, uint32_t msgtype) override;
    KvResult UIEnterMeetingIDError(const char* szMeetingID, const char* szPairingCode) override;
    KvResult UIEnterPassword(const char* szMeetingID, const char* szPassword, bool bShowPassword,
                             const char* szPairingCode, uint32_t msgtype) override;
    KvResult UIEnterPasswordError(const char* szMeetingID, const char* szPassword, bool bShowPassword,
                                  const char* szPairingCode) override;
    KvResult UIEnterHostKey(const char* szMeetingID, const char* szHostKey, const char* szPairingCode) override;
    KvResult UIEnterHostKeyError(const char* szMeetingID, const char* szHostKey, const char* szPairingCode) override;

private:
    static constexpr const char* kClass = "CHBLoginSource";

    [[nodiscard]] KvResult Show(const char* szOperation, LoginState state);
    void TraceCall(const char* szOperation, const LoginState& state) const;
    [[nodiscard]] bool Tick();

    CLoginScreen m_screen{this};
    CFrameMaker m_frames{CFrameMaker::Wording::kUlSize};

    // Under the thread's lock.
    RefPtr<IVideoFrame> m_pFrame VANTU_GUARDED_BY(m_thread.Lock());
    bool m_bDelivered VANTU_GUARDED_BY(m_thread.Lock()) = false;

    CPacedThread m_thread{this, kClass, [this] { return Tick(); }};
};

} // namespace vantu
