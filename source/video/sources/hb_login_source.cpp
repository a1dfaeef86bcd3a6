#include "video/sources/hb_login_source.h"

#include "core/os/system.h"

namespace vantu {
namespace {

using Step = LoginState::Step;

constexpr float kFrameRate = 25;

} // namespace

KvResult CHBLoginSource::CreateInstance(IVideoFrameAllocator* pAllocator, IHBLoginSource** ppOut)
{
    return CreateComponent<CHBLoginSource>(ppOut, pAllocator);
}

bool CHBLoginSource::Init(IVideoFrameAllocator* pAllocator)
{
    const std::string strFolder = ModuleFolder();
    if (!m_frames.Init({this, kClass, __func__}, pAllocator) ||
        !m_screen.Load([&](const std::string& strName) { return strFolder + strName; }))
        return false;
    m_thread.SetRate(kFrameRate);
    (void)UIEnterMeetingID("", "", kLoginNoMessage); // a failure is traced, and the host's next request composes anew
    return true;
}

KvResult CHBLoginSource::UIEnterMeetingID(const char* szMeetingID, const char* szPairingCode, uint32_t msgtype)
{
    return Show(__func__, {Step::kMeetingID, false, szMeetingID, szPairingCode, "", true, msgtype});
}

KvResult CHBLoginSource::UIEnterMeetingIDError(const char* szMeetingID, const char* szPairingCode)
{
    return Show(__func__, {Step::kMeetingID, true, szMeetingID, szPairingCode});
}

KvResult CHBLoginSource::UIEnterPassword(const char* szMeetingID, const char* szPassword, bool bShowPassword,
                                         const char* szPairingCode, uint32_t msgtype)
{
    return Show(__func__, {Step::kPassword, false, szMeetingID, szPairingCode, szPassword, bShowPassword, msgtype});
}

KvResult CHBLoginSource::UIEnterPasswordError(const char* szMeetingID, const char* szPassword, bool bShowPassword,
                                              const char* szPairingCode)
{
    return Show(__func__, {Step::kPassword, true, szMeetingID, szPairingCode, szPassword, bShowPassword});
}

KvResult CHBLoginSource::UIEnterHostKey(const char* szMeetingID, const char* szHostKey, const char* szPairingCode)
{
    return Show(__func__, {Step::kHostKey, false, szMeetingID, szPairingCode, szHostKey});
}

KvResult CHBLoginSource::UIEnterHostKeyError(const char* szMeetingID, const char* szHostKey, const char* szPairingCode)
{
    return Show(__func__, {Step::kHostKey, true, szMeetingID, szPairingCode, szHostKey});
}

KvResult CHBLoginSource::Show(const char* szOperation, LoginState state)
{
    for (const char** pszText : {&state.szMeetingID, &state.szPairingCode, &state.szSecret}) {
        if (!*pszText)
            *pszText = "";
    }
    TraceCall(szOperation, state);

    RefPtr<IVideoFrame> pFrame;
    if (const KvResult result = m_screen.Compose(szOperation, state, m_frames, pFrame); Failed(result))
        return result;

    const CAutoLock lock(m_thread.Lock());
    m_pFrame = std::move(pFrame);
    m_bDelivered = false;
    return kOk;
}

void CHBLoginSource::TraceCall(const char* szOperation, const LoginState& state) const
{
    std::string strSecret;
    if (state.step == Step::kPassword)
        strSecret = ",szPassword = " + Masked(state.szSecret) + ",bShowPassword = " + (state.bShowSecret ? "1" : "0");
    else if (state.step == Step::kHostKey)
        strSecret = ",szHostKey = " + Masked(state.szSecret);

    const bool bTakesMessage = !state.bError && state.step != Step::kHostKey;
    const std::string strMessage = bTakesMessage ? ",msgtype = " + std::to_string(state.msgtype) : "";
    TraceObj(kTraceInfo, this, "%s::%s(). szMeetingID = %s%s,szPairingCode = %s%s.", kClass, szOperation,
             state.szMeetingID, strSecret.c_str(), state.szPairingCode, strMessage.c_str());
}

bool CHBLoginSource::Tick()
{
    RefPtr<IVideoFrame> pFrame;
    bool bRepeat = false;
    {
        const CAutoLock lock(m_thread.Lock());
        if (!m_thread.Wait()) {
            m_bDelivered = false; // A restart begins with the same screen, as a new frame.
            return false;
        }
        pFrame = m_pFrame;
        bRepeat = std::exchange(m_bDelivered, true);
    }

    if (pFrame) {
        const VideoFrameExtraInfo extra{kFrameRate, bRepeat ? kFrameRepeated : 0};
        m_output.DoDeliverVideo(pFrame.Get(), m_thread.StampDelivery(bRepeat), &extra);
    }
    return true;
}

} // namespace vantu
