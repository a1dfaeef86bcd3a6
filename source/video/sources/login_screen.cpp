#include "video/sources/login_screen.h"

#include "core/rect.h"
#include "video/video_helper.h"

#include <algorithm>

namespace vantu {
namespace {

// tools/login_images draws these files, around the positions below.
constexpr const char* kScreenFiles[] = {
    "entermeetingid.1280.720.rgba.raw", "entermeetingiderror.1280.720.rgba.raw",
    "enterpassword.1280.720.rgba.raw",  "enterpassworderror.1280.720.rgba.raw",
    "enterhostkey.1280.720.rgba.raw",   "enterhostkeyerror.1280.720.rgba.raw",
};
constexpr const char* kDigitsFile = "dtfmnumbers.60x16.60.rgba.raw";
constexpr const char* kGrayDigitsFile = "dtfmnumbersgray.60x16.60.rgba.raw";
constexpr const char* kPairingFile = "pairingcodecharacters.60x36.60.rgba.raw";
constexpr const char* kMessageFiles[] = {
    "pleasewaitasmeetinghasnotstartedyet.1280.720.rgba.raw",
    "error_failedtoconnecttothenetwork_weberror.1280.720.rgba.raw",
    "error_meetinghasendedormeetingiddoesnotexist.1280.720.rgba.raw",
    "error_hallbridgeisnotenabledforthismeeting.1280.720.rgba.raw",
    "error_joinfailedasmeetinghasnotstartedyet.1280.720.rgba.raw",
    "error_failedtoconnecttothenetwork_zoneerror.1280.720.rgba.raw",
    "error_pleaseupgradetothelatestversionofhallbridge.1280.720.rgba.raw",
    "error_thismeetinghasreachedmaximumcapacity.1280.720.rgba.raw",
    "error_thismeetingislocked.1280.720.rgba.raw",
    "error_themeetingiddoesnotexist.1280.720.rgba.raw",
    "error_failedtoconnecttothenetwork_servererror.1280.720.rgba.raw",
    "error_yourfreemeetinghasended.1280.720.rgba.raw",
    "error_failedtoconnect_serviceerror.1280.720.rgba.raw",
    "error_failedtoconnect_servererror.1280.720.rgba.raw",
    "error_reachedmaximumnumberofports.1280.720.rgba.raw",
    "encryptionrequired_pleaseenableencryptionoptiononyourroomsystem.1280.720.rgba.raw",
};

constexpr int32_t kMeetingIdCentre = 243;
constexpr int32_t kSecretCentre = 418;
constexpr VantuPoint kFirstPairingCell{460, 610};
constexpr int32_t kPairingCellStep = 75;
constexpr size_t kMaxPairingLength = 5;

constexpr uint32_t kDigitCells = 16;
constexpr uint32_t kMaskCell = 14;
constexpr std::string_view kPairingAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

bool IsDigits(std::string_view text)
{
    return text.find_first_not_of("0123456789") == std::string_view::npos;
}

size_t GetPairingCodeImageIndex(char character)
{
    return kPairingAlphabet.find(character >= 'a' && character <= 'z' ? char(character - 'a' + 'A') : character);
}

bool CheckPairingCode(const TraceSite& site, const char* szCode)
{
    const std::string_view code = szCode;
    if (code.size() > kMaxPairingLength)
        site.Error("invalid szPairingCode length. szPairingCode = %s ,length = %d", szCode, int(code.size()));
    else if (std::any_of(code.begin(), code.end(),
                         [](char c) { return GetPairingCodeImageIndex(c) == std::string_view::npos; }))
        site.Error("invalid szPairingCode. szPairingCode = %s", szCode);
    else
        return true;
    return false;
}

PictureView Cell(const PictureView& strip, uint32_t ulCells, uint32_t ulIndex)
{
    const uint32_t ulWidth = strip.ulWidth / ulCells;
    return strip.Crop(ulIndex * ulWidth, 0, ulWidth, strip.ulHeight);
}

int32_t Centred(uint32_t ulExtent, uint32_t ulOuterExtent)
{
    return int32_t(ulOuterExtent / 2) - int32_t(ulExtent / 2);
}

// The images are the installation's to replace, so nothing is assumed about their sizes.
void BlendClipped(const PictureView& image, VantuPoint at, const PictureView& canvas)
{
    const auto visible = IntersectRectXYWH({at.x, at.y, int32_t(image.ulWidth), int32_t(image.ulHeight)},
                                           {0, 0, int32_t(canvas.ulWidth), int32_t(canvas.ulHeight)});
    if (!visible)
        return;
    const auto [x, y, w, h] = *visible;
    CVideoHelper::BlendBGRA_2_BGR24(image.Crop(x - at.x, y - at.y, w, h), canvas.Crop(x, y, w, h));
}

void DrawLine(const PictureView& line, int32_t lCentre, const PictureView& canvas)
{
    BlendClipped(line, {Centred(line.ulWidth, canvas.ulWidth), lCentre - int32_t(line.ulHeight / 2)}, canvas);
}

} // namespace

std::string Masked(std::string_view secret)
{
    return std::string(secret.size(), '*');
}

bool CLoginScreen::Load(const std::function<std::string(const std::string&)>& pathOf)
{
    const auto load = [&](auto pfnLoad, const char* szFileName, LoginImage& image) {
        const std::string strPath = pathOf(szFileName);
        if (pfnLoad(m_pOwner, strPath, image))
            return true;
        Site("Init").Error("%s() failed! file:%s", pfnLoad == &LoadBGImage ? "LoadBGImage" : "LoadBGRAImage",
                           strPath.c_str());
        return false;
    };

    for (size_t i = 0; i < m_screens.size(); ++i) {
        if (!load(&LoadBGImage, kScreenFiles[i], m_screens[i]))
            return false;
    }
    if (!load(&LoadBGRAImage, kDigitsFile, m_digits) || !load(&LoadBGRAImage, kGrayDigitsFile, m_grayDigits) ||
        !load(&LoadBGRAImage, kPairingFile, m_pairingCharacters))
        return false;
    for (size_t i = 0; i < m_messages.size(); ++i) {
        if (!load(&LoadOverlayImage, kMessageFiles[i], m_messages[i]))
            return false;
    }
    return true;
}

KvResult CLoginScreen::Compose(const char* szOperation, const LoginState& state, const CFrameMaker& frames,
                               RefPtr<IVideoFrame>& pFrame) const
{
    const TraceSite site = Site(szOperation);
    if (!Check(site, state))
        return kInvalidArgument;

    const LoginImage& screen = m_screens[2 * size_t(state.step) + state.bError];
    const VideoSize size = SizeOf(screen.picture);
    const LoginImage& idStrip = state.step == LoginState::Step::kMeetingID ? m_digits : m_grayDigits;
    const char* szSecretMaker =
        state.step == LoginState::Step::kPassword ? "MakeBGRAPasswordImage" : "MakeBGRANumberImage";
    LoginImage meetingId;
    LoginImage secret;
    if (!MakeLine(site, "MakeBGRANumberImage", state.szMeetingID, false, idStrip.picture, size.ulWidth, meetingId) ||
        !MakeLine(site, szSecretMaker, state.szSecret, !state.bShowSecret, m_digits.picture, size.ulWidth, secret))
        return kOutOfMemory;

    const std::optional<BlankFrame> frame = frames.Make(site, {vtBGR24, size.ulWidth, size.ulHeight});
    if (!frame)
        return kOutOfMemory;
    std::copy_n(screen.pixels.Data(), screen.pixels.Length(), frame->picture.planes[0]);
    DrawLine(meetingId.picture, kMeetingIdCentre, frame->picture);
    DrawLine(secret.picture, kSecretCentre, frame->picture);
    DrawPairingCode(state.szPairingCode, frame->picture);
    DrawMessage(state.msgtype, frame->picture);
    pFrame = frame->pFrame;
    return kOk;
}

bool CLoginScreen::Check(const TraceSite& site, const LoginState& state) const
{
    if (!IsDigits(state.szMeetingID))
        site.Error("invalid szMeetingID. szMeetingID = %s", state.szMeetingID);
    else if (!IsDigits(state.szSecret))
        site.Error(state.step == LoginState::Step::kPassword ? "invalid szPassword. szPassword = %s"
                                                             : "invalid szHostKey. szHostKey = %s",
                   Masked(state.szSecret).c_str());
    else if (!CheckPairingCode(Site("GetPairingCodeImageIndex"), state.szPairingCode))
        site.Error("invalid szPairingCode. szPairingCode = %s", state.szPairingCode);
    else
        return true;
    return false;
}

// Of more digits than the screen holds it takes the last, so that the user sees what was typed just now.
bool CLoginScreen::MakeLine(const TraceSite& site, const char* szMaker, std::string_view digits, bool bHidden,
                            const PictureView& strip, uint32_t ulScreenWidth, LoginImage& line) const
{
    const uint32_t ulGlyphWidth = strip.ulWidth / kDigitCells;
    const auto ulCount = uint32_t(std::min<size_t>(digits.size(), ulGlyphWidth ? ulScreenWidth / ulGlyphWidth : 0));
    if (ulCount == 0)
        return true;

    const auto picture =
        ReservePicture(Site(szMaker), line.pixels, ColorSpace::kBGRA, {ulCount * ulGlyphWidth, strip.ulHeight});
    if (!picture) {
        site.Error("%s failed!", szMaker);
        return false;
    }
    digits.remove_prefix(digits.size() - ulCount);
    for (uint32_t i = 0; i < ulCount; ++i)
        CVideoHelper::CopyRect32(Cell(strip, kDigitCells, bHidden ? kMaskCell : digits[i] - '0'),
                                 Cell(*picture, ulCount, i));
    line.picture = *picture;
    return true;
}

void CLoginScreen::DrawPairingCode(std::string_view code, const PictureView& canvas) const
{
    VantuPoint at = kFirstPairingCell;
    for (const char character : code) {
        BlendClipped(
            Cell(m_pairingCharacters.picture, kPairingAlphabet.size(), uint32_t(GetPairingCodeImageIndex(character))),
            at, canvas);
        at.x += kPairingCellStep;
    }
}

void CLoginScreen::DrawMessage(uint32_t msgtype, const PictureView& canvas) const
{
    if (msgtype == kLoginNoMessage || msgtype > m_messages.size())
        return;
    const LoginImage& message = m_messages[msgtype - 1];
    const VantuPoint at{Centred(message.picture.ulWidth, canvas.ulWidth),
                        Centred(message.ulFullHeight, canvas.ulHeight) + int32_t(message.ulTop)};
    BlendClipped(message.picture, at, canvas);
}

} // namespace vantu
