/*
 * Runs mirroring from a simulated device to a view, over the network and over a local pipe that
 * stands for the cable. CDevice speaks the device's side of the protocol: it sends a pairing code
 * and a picture, then reads the server's answer. The server reports to m_sharer, from which the
 * tests take the published address and the current code, and the picture is checked in the view or
 * on the screen. With the host's own server, StartServer has to come before a device connects,
 * because it fills in m_strAddress.
 */
#include <winsock2.h> // Before windows.h.

#include "core/os/windows/text.h"
#include "screen/screen_fixture.h"

namespace vantu {
namespace {

// A mirroring device, written from the description of the protocol.
class CDevice
{
public:
    // On the network. The text ends in the port.
    explicit CDevice(const std::string& strAddress)
    {
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
        // Created without the overlapped flag, so that ReadFile and WriteFile can use the socket
        // as a plain blocking handle, just like the pipe.
        const SOCKET connection = WSASocketW(AF_INET, SOCK_STREAM, 0, nullptr, 0, 0);
        sockaddr_in address{AF_INET,
                            htons(static_cast<u_short>(std::stoi(strAddress.substr(strAddress.rfind(':') + 1))))};
        // Of the text just the port is used; the connection goes to this machine whatever host it
        // names.
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(connect(connection, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
        m_hLink = reinterpret_cast<HANDLE>(connection);
    }

    // On a cable.
    CDevice()
        : m_hLink(CreateFileW(L"\\\\.\\pipe\\vantu-mirror", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0,
                              nullptr))
    {}

    ~CDevice()
    {
        // The handle may be a socket or a pipe. closesocket fails on a pipe, which is then closed
        // as an ordinary handle.
        if (closesocket(reinterpret_cast<SOCKET>(m_hLink)) != 0)
            CloseHandle(m_hLink);
    }

    void Send(const std::string& strBytes) const
    {
        DWORD dwWritten = 0;
        WriteFile(m_hLink, strBytes.data(), static_cast<DWORD>(strBytes.size()), &dwWritten, nullptr);
    }

    // Says hello and shows the image without waiting; true when the server welcomed it.
    bool Mirror(const std::string& strCode, const Image& image) const
    {
        const CRawImage yuv(image, RawBufferType::kI420);
        // The hello and the picture go out in one write, before any answer. Width and height are
        // two bytes each, high byte first, with the high byte fixed at 0, so images must stay
        // below 256 pixels each way: 96 by 48 is sent as 2, 0, 96, 0, 48 and 6912 bytes of I420.
        Send("\1\1\2" + strCode + std::string{2, 0, char(image.width), 0, char(image.height)} +
             std::string(yuv.Bytes().begin(), yuv.Bytes().end()));
        char answer = 0;
        DWORD dwRead = 0;
        // A connection closed by the server can end the read successfully with 0 bytes, so the
        // count is checked too.
        return ReadFile(m_hLink, &answer, 1, &dwRead, nullptr) && dwRead == 1 && answer == 1;
    }

private:
    HANDLE m_hLink;
};

class MirroringTest : public ScreenTest
{
protected:
    IASCapturer_MirrorServer& Server() { return Capturer<IASCapturer_MirrorServer>(); }

    void StartServer()
    {
        // A failed ASSERT leaves this helper but not the test that called it; m_strAddress then
        // stays empty.
        ASSERT_EQ(Server().MirrorServerCreate(&m_sharer), kOk);
        ASSERT_EQ(Server().MirrorServerStart(false), kOk);
        m_strAddress = m_sharer.ValueOf("published");
    }

    // Of the window with the pairing code; empty when there is none.
    static std::string PasswordText()
    {
        // Passing the last window found continues the search behind it, since several windows may
        // have this class and just a visible one with the code in its title counts.
        for (HWND hWnd = nullptr; (hWnd = FindWindowExW(nullptr, hWnd, L"VantuShareWindow", nullptr));) {
            wchar_t szText[200] = {};
            GetWindowTextW(hWnd, szText, std::size(szText));
            if (IsWindowVisible(hWnd) && wcsstr(szText, L"Pairing code"))
                return ToUtf8(szText);
        }
        return {};
    }

    testing::AssertionResult ViewGets(const Image& image)
    {
        return Becomes([&] { return Snapshot(); }, image, {4, 2});
    }

    const Image m_picture = Image::Bars({96, 48});
    std::string m_strAddress;
};

TEST_F(MirroringTest, ADeviceReachesAViewThroughTheHostsServer)
{
    const ASShareInfo throughServer{.st = kShareWifiDeviceHx};
    EXPECT_EQ(Capturer().Share(&throughServer), kFailed);
    StartServer();
    // While the host's server runs, a direct share is refused; before, the share through the
    // server was, as there was none.
    const ASShareInfo direct{.st = kShareWifiDevice};
    EXPECT_EQ(Capturer().Share(&direct), kFailed);
    ConnectView();
    Share(throughServer);

    // The last bytes decide the reason: 3 is a proper goodbye, no bytes is a connection that just
    // closes, and 7 is a message the protocol does not know.
    const std::pair<const char*, const char*> endings[] = {
        {"\3", "disconnected 0"}, {"", "disconnected 1"}, {"\7", "disconnected 2"}};
    Image image = m_picture;
    for (const auto& [szLastBytes, szEvent] : endings) {
        // A new shape for each round, 48 by 96 and then 96 by 48 again, so the previous device's
        // picture cannot pass for this one's.
        image = image.Turned(90);
        {
            // The device lives in its own block because leaving it closes the connection, which
            // the second ending depends on.
            const CDevice device(m_strAddress);
            ASSERT_TRUE(device.Mirror(m_sharer.ValueOf("code"), image));
            EXPECT_TRUE(ViewGets(image));
            device.Send(szLastBytes);
        }
        EXPECT_TRUE(m_sharer.WaitFor(szEvent));
    }
    EXPECT_TRUE(m_sharer.events.Has("listening") && m_sharer.events.Has("connected 2"));

    const CDevice device(m_strAddress);
    ASSERT_TRUE(device.Mirror(m_sharer.ValueOf("code"), m_picture));
    EXPECT_EQ(Server().MirrorServerDestroy(), kOk);
    EXPECT_TRUE(m_sharer.WaitFor("gone"));
}

TEST_F(MirroringTest, AWrongCodeShowsNothingAndGuessingChangesTheCode)
{
    StartServer();
    ConnectView();
    Share({.st = kShareWifiDeviceHx});
    const std::string strCode = m_sharer.ValueOf("code");
    m_sharer.events.Take();
    const DWORD dwStartMs = GetTickCount();
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(CDevice(m_strAddress).Mirror("wrong!", m_picture));
    // The unsigned difference stays right when the tick count wraps around. Five refused guesses
    // must take about two seconds together.
    EXPECT_GE(GetTickCount() - dwStartMs, 1900U) << "guesses must be slow";

    const std::string strNewCode = m_sharer.ValueOf("code");
    // A new code may by chance equal the old one; the old code has to be refused just when they
    // differ.
    EXPECT_TRUE(strNewCode == strCode || !CDevice(m_strAddress).Mirror(strCode, m_picture));
    EXPECT_FALSE(m_sharer.events.Has("connected 2"));
    EXPECT_EQ(Snapshot().width, 0);
    EXPECT_TRUE(CDevice(m_strAddress).Mirror(strNewCode, m_picture));
}

TEST_F(MirroringTest, TheLibrarysOwnServerAndACableNeedNoHost)
{
    ConnectView();
    Share({.st = kShareWifiDevice});
    std::string strText;
    ASSERT_TRUE(PumpUntil([&] { return !(strText = PasswordText()).empty(); }));
    // The window's last line ends in the six characters of the code, and the text before that line
    // ends in the port, which is what CDevice looks for.
    const CDevice wireless(strText.substr(0, strText.rfind('\n')));
    EXPECT_TRUE(wireless.Mirror(strText.substr(strText.size() - 6), m_picture));
    EXPECT_TRUE(ViewGets(m_picture));
    EXPECT_TRUE(PumpUntil([] { return PasswordText().empty(); }));

    Share({.st = kShareWiredDevice});
    // Opened after Share, because OPEN_EXISTING needs the pipe to be there. Over the cable a
    // made-up code is welcomed.
    const CDevice wired;
    EXPECT_TRUE(wired.Mirror("......", m_picture.Turned(90)));
    EXPECT_TRUE(ViewGets(m_picture.Turned(90)));
}

TEST_F(MirroringTest, ThePasswordWindowFollowsTheSettings)
{
    ASSERT_EQ(Server().MirrorServerCreate(&m_sharer), kOk);
    // The length cuts the name to its first 6 characters, "Room 4", as the checks below expect.
    Server().MirrorServerSetServiceName("Room 4 and more", 6);
    Server().MirrorServerSetPresentID("Weekly review");
    // Publishing needs a started server: the same call succeeds after MirrorServerStart.
    EXPECT_EQ(Server().MirrorServerPublish(true), kFailed);
    ASSERT_EQ(Server().MirrorServerStart(true), kOk);
    EXPECT_TRUE(m_sharer.WaitFor("listening"));
    EXPECT_EQ(PasswordText(), "");

    EXPECT_EQ(Server().MirrorServerPublish(true), kOk);
    EXPECT_TRUE(m_sharer.ValueOf("published").starts_with("Room 4 "));
    EXPECT_TRUE(PumpUntil([] { return PasswordText().starts_with("Room 4\nWeekly review\n"); }));
    Server().MirrorServerSuppressPasswordWindow(true);
    EXPECT_TRUE(PumpUntil([] { return PasswordText().empty(); }));
    EXPECT_EQ(Server().MirrorServerStop(), kOk);
    EXPECT_EQ(Server().MirrorServerStop(), kOk);
}

TEST_F(MirroringTest, TheServersWindowsShowTheDevice)
{
    const VantuRect rcScreen{100, 100, 192, 192};
    const auto shows = [&](const Image& expected) {
        return Becomes([&] { return CaptureScreen(rcScreen); }, expected, {4, 3});
    };
    const auto withDeviceAt = [&](const VantuRect& rect) { return Image({192, 192}, kBlack).Draw(rect, m_picture); };
    // A white window in the same place, so that hiding the server's window shows as white and not
    // as whatever the desktop holds.
    const CPaintedWindow behind({100, 100}, Image({192, 192}, kWhite));
    StartServer();
    const CDevice device(m_strAddress);
    ASSERT_TRUE(device.Mirror(m_sharer.ValueOf("code"), m_picture));

    Server().MirrorServerSetScreenRect(&rcScreen);
    Server().MirrorServerShow(true);
    // The picture is fitted to the width, 96 by 48 becoming 192 by 96, and centred: (192 - 96) / 2
    // = 48 black rows above and below.
    EXPECT_TRUE(shows(withDeviceAt({0, 48, 192, 96})));
    EXPECT_TRUE(m_sharer.WaitFor("shown"));

    uint32_t idx = UINT32_MAX;
    const VantuRect first{10, 10, 96, 48};
    // Counted from the corner of rcScreen, like the first place. It ends at 186 and 188, inside
    // the 192 pixels captured, and does not overlap the first, so a picture left behind there
    // would be noticed.
    const VantuRect moved{90, 140, 96, 48};
    ASSERT_EQ(Server().MirrorServerCreateVideoWindow(&idx, &first), kOk);
    Server().MirrorServerAttachVideoWindow(idx);
    EXPECT_TRUE(shows(withDeviceAt(first)));
    Server().MirrorServerMoveVideoWindow(idx, &moved);
    EXPECT_TRUE(shows(withDeviceAt(moved)));
    Server().MirrorServerDetachVideoWindow(idx);
    // With the video window detached, the screen stays black and does not go back to the large
    // picture.
    EXPECT_TRUE(shows(Image({192, 192}, kBlack)));

    EXPECT_EQ(Server().MirrorServerDestroyVideoWindow(idx), kOk);
    EXPECT_EQ(Server().MirrorServerAttachVideoWindow(idx), kFailed);
    EXPECT_TRUE(
        m_log.Has("MirrorServerAttachVideoWindow() m_pruxmirrorserver->attach_video_window failed! ruxret = -1."));
    Server().MirrorServerShow(false);
    EXPECT_TRUE(shows(Image({192, 192}, kWhite)));
    EXPECT_TRUE(m_sharer.WaitFor("hidden"));
}

} // namespace
} // namespace vantu
