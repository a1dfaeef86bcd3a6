#pragma once

#include "vantu/video_sources.h"
#include "video/frame_maker.h"
#include "video/sources/login_image.h"

#include <array>
#include <functional>
#include <string_view>

namespace vantu {

// One state of the login dialogue. No text is null.
struct LoginState
{
    enum class Step
    {
        kMeetingID,
        kPassword,
        kHostKey,
    };

    Step step;
    bool bError;
    const char* szMeetingID;
    const char* szPairingCode;
    const char* szSecret = ""; // The password or the host key.
    bool bShowSecret = true;
    uint32_t msgtype = kLoginNoMessage;
};

// What traces show of a password or a host key.
std::string Masked(std::string_view secret);

// The images of the login dialogue, and how a state is drawn with them. Read-only after Load, so any thread may draw.
// It traces on behalf of the login source.
class CLoginScreen
{
public:
    explicit CLoginScreen(const void* pOwner) : m_pOwner(pOwner) {}

    // Stops at the first image that cannot be read.
    [[nodiscard]] bool Load(const std::function<std::string(const std::string& strFileName)>& pathOf);
    [[nodiscard]] KvResult Compose(const char* szOperation, const LoginState& state, const CFrameMaker& frames,
                                   RefPtr<IVideoFrame>& pFrame) const;

private:
    TraceSite Site(const char* szOperation) const { return {m_pOwner, "CHBLoginSource", szOperation}; }
    [[nodiscard]] bool Check(const TraceSite& site, const LoginState& state) const;
    [[nodiscard]] bool MakeLine(const TraceSite& site, const char* szMaker, std::string_view digits, bool bHidden,
                                const PictureView& strip, uint32_t ulScreenWidth, LoginImage& line) const;
    void DrawPairingCode(std::string_view code, const PictureView& canvas) const;
    void DrawMessage(uint32_t msgtype, const PictureView& canvas) const;

    const void* const m_pOwner;
    std::array<LoginImage, 6> m_screens; // For each step the plain screen, then the one that complains.
    LoginImage m_digits;
    LoginImage m_grayDigits;
    LoginImage m_pairingCharacters;
    std::array<LoginImage, kLoginEncryptionRequired> m_messages;
};

} // namespace vantu
