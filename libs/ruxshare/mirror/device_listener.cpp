#include <winsock2.h> // Before windows.h.

#include "ruxshare/mirror/device_listener.h"

#include "core/os/clock.h"

#include <mswsock.h>

#include <utility>

namespace vantu::rux {
namespace {

constexpr DWORD kHelloTimeoutMs = 5000;  // So that a silent stranger cannot keep devices out.
constexpr DWORD kWrongCodePauseMs = 500; // Connections are served in turn, so this limits how fast anyone can guess.
constexpr DWORD kBufferBytes = 256 * 1024;

// False when the stop event came first, or the time ran out.
bool WaitUnlessStopped(HANDLE hEvent, HANDLE hStop, DWORD dwTimeoutMs)
{
    const HANDLE events[] = {hStop, hEvent};
    return WaitForMultipleObjects(std::size(events), events, FALSE, dwTimeoutMs) == WAIT_OBJECT_0 + 1;
}

// Runs one overlapped operation on a socket or a pipe. Gives the bytes moved, or nothing when it did not complete.
template <class Begin>
std::optional<DWORD> Complete(HANDLE hFile, HANDLE hStop, DWORD dwTimeoutMs, Begin begin)
{
    const KernelHandle hDone = NewEvent(true);
    OVERLAPPED overlapped{.hEvent = hDone.get()};
    if (!begin(&overlapped) && GetLastError() != ERROR_IO_PENDING)
        return GetLastError() == ERROR_PIPE_CONNECTED ? std::optional<DWORD>(0) : std::nullopt;

    const bool bInTime = WaitUnlessStopped(hDone.get(), hStop, dwTimeoutMs);
    if (!bInTime)
        CancelIo(hFile);
    DWORD dwBytes = 0;
    return GetOverlappedResult(hFile, &overlapped, &dwBytes, TRUE) && bInTime ? std::optional(dwBytes) : std::nullopt;
}

} // namespace

class CDeviceListener::CEndpoint
{
public:
    virtual ~CEndpoint() = default;
    // The next connection, or null.
    virtual HANDLE Accept(HANDLE hStop) = 0;
    virtual void HangUp() = 0;
};

namespace {

class CPortEndpoint final : public CDeviceListener::CEndpoint
{
public:
    ~CPortEndpoint() override
    {
        if (m_bWinsockStarted) {
            closesocket(m_listening);
            WSACleanup();
        }
    }

    std::optional<std::string> Listen()
    {
        WSADATA data;
        m_bWinsockStarted = WSAStartup(MAKEWORD(2, 2), &data) == 0;
        m_listening = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);

        sockaddr_in address{.sin_family = AF_INET};
        auto* const pAddress = reinterpret_cast<sockaddr*>(&address);
        int nAddressBytes = sizeof(address);
        char szHost[MAX_PATH] = {};
        if (bind(m_listening, pAddress, nAddressBytes) != 0 || listen(m_listening, SOMAXCONN) != 0 || !FindAcceptEx() ||
            getsockname(m_listening, pAddress, &nAddressBytes) != 0 || gethostname(szHost, sizeof(szHost) - 1) != 0)
            return std::nullopt;
        return szHost + (':' + std::to_string(ntohs(address.sin_port)));
    }

    // An overlapped accept, not FD_ACCEPT events: Wine's server can leave a device's connection queued without ever
    // signalling the event, once an accept has taken a connection that the server was still to announce.
    HANDLE Accept(HANDLE hStop) override
    {
        m_connection = WSASocketW(AF_INET, SOCK_STREAM, IPPROTO_TCP, nullptr, 0, WSA_FLAG_OVERLAPPED);
        char addresses[2 * kAddressBytes] = {};
        const auto accept = [&](OVERLAPPED* pIo) {
            DWORD dwReceived = 0;
            return m_pAcceptEx(m_listening, m_connection, addresses, 0, kAddressBytes, kAddressBytes, &dwReceived, pIo);
        };
        const auto hListening = reinterpret_cast<HANDLE>(m_listening);
        if (m_connection == INVALID_SOCKET || !Complete(hListening, hStop, INFINITE, accept)) {
            HangUp(); // Stopped, or the device went away before it was taken.
            return nullptr;
        }

        // Notice a device that vanishes.
        const BOOL bKeepAlive = TRUE;
        setsockopt(m_connection, SOL_SOCKET, SO_UPDATE_ACCEPT_CONTEXT, reinterpret_cast<const char*>(&m_listening),
                   sizeof(m_listening));
        setsockopt(m_connection, SOL_SOCKET, SO_KEEPALIVE, reinterpret_cast<const char*>(&bKeepAlive), sizeof(BOOL));
        return reinterpret_cast<HANDLE>(m_connection);
    }

    void HangUp() override { closesocket(std::exchange(m_connection, INVALID_SOCKET)); }

private:
    // AcceptEx writes both ends' addresses, each with this much room.
    static constexpr DWORD kAddressBytes = sizeof(sockaddr_in) + 16;

    bool FindAcceptEx()
    {
        GUID id = WSAID_ACCEPTEX;
        DWORD dwBytes = 0;
        return WSAIoctl(m_listening, SIO_GET_EXTENSION_FUNCTION_POINTER, &id, sizeof(id), &m_pAcceptEx,
                        sizeof(m_pAcceptEx), &dwBytes, nullptr, nullptr) == 0;
    }

    bool m_bWinsockStarted = false;
    SOCKET m_listening = INVALID_SOCKET;
    SOCKET m_connection = INVALID_SOCKET;
    LPFN_ACCEPTEX m_pAcceptEx = nullptr;
};

class CPipeEndpoint final : public CDeviceListener::CEndpoint
{
public:
    explicit CPipeEndpoint(HANDLE hPipe) : m_hPipe(hPipe) {}

    HANDLE Accept(HANDLE hStop) override
    {
        const HANDLE hPipe = m_hPipe.get();
        if (Complete(hPipe, hStop, INFINITE, [hPipe](OVERLAPPED* pIo) { return ConnectNamedPipe(hPipe, pIo); }))
            return hPipe;
        HangUp(); // A device may have come and gone.
        return nullptr;
    }

    void HangUp() override { DisconnectNamedPipe(m_hPipe.get()); }

private:
    const KernelHandle m_hPipe;
};

} // namespace

CDeviceListener::CDeviceListener(IOwner& owner) : m_owner(owner) {}

CDeviceListener::~CDeviceListener()
{
    SetEvent(m_hStop.get());
    m_thread.Join();
}

std::optional<std::string> CDeviceListener::ListenOnNetwork()
{
    auto pEndpoint = std::make_unique<CPortEndpoint>();
    const std::optional<std::string> address = pEndpoint->Listen();
    return address && Start(std::move(pEndpoint)) ? address : std::nullopt;
}

// By default only this user, administrators and the system may write to the pipe.
bool CDeviceListener::ListenOnPipe(const wchar_t* szName)
{
    const HANDLE hPipe =
        CreateNamedPipeW(szName, PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
                         PIPE_TYPE_BYTE, 1, kBufferBytes, kBufferBytes, 0, nullptr);
    return hPipe != INVALID_HANDLE_VALUE && Start(std::make_unique<CPipeEndpoint>(hPipe));
}

bool CDeviceListener::Start(std::unique_ptr<CEndpoint> pEndpoint)
{
    m_pEndpoint = std::move(pEndpoint);
    return m_thread.Create<&CDeviceListener::Run>(this);
}

void CDeviceListener::Run()
{
    while (WaitForSingleObject(m_hStop.get(), 0) == WAIT_TIMEOUT) {
        if (const HANDLE hConnection = m_pEndpoint->Accept(m_hStop.get())) {
            Serve(hConnection);
            m_pEndpoint->HangUp();
        }
    }
}

void CDeviceListener::Serve(HANDLE hConnection)
{
    std::vector<uint8_t> buffer(kBufferBytes);
    const auto read = [&](OVERLAPPED* pIo) { return ReadFile(hConnection, buffer.data(), kBufferBytes, nullptr, pIo); };
    const auto welcome = [&](OVERLAPPED* pIo) {
        return WriteFile(hConnection, &CMirrorSession::kWelcome, 1, nullptr, pIo);
    };

    CMirrorSession session(m_owner.PairingCode(), *this);
    const uint32_t ulStartMs = SystemNowMs();
    m_bPaired = false;
    while (!session.IsOver()) {
        const bool bWasPaired = m_bPaired;
        const DWORD dwHelloMsLeft = kHelloTimeoutMs - std::min<DWORD>(SystemNowMs() - ulStartMs, kHelloTimeoutMs);
        const DWORD dwBytes =
            Complete(hConnection, m_hStop.get(), bWasPaired ? INFINITE : dwHelloMsLeft, read).value_or(0);
        if (dwBytes == 0)
            break;
        session.Receive({buffer.data(), dwBytes});
        if (m_bPaired && !bWasPaired)
            Complete(hConnection, m_hStop.get(), kHelloTimeoutMs, welcome);
    }

    if (m_bPaired) {
        m_owner.OnSessionEnded(session.GetState());
    } else if (session.GetState() == CMirrorSession::State::WrongCode) {
        m_owner.OnWrongCode();
        WaitForSingleObject(m_hStop.get(), kWrongCodePauseMs);
    }
}

void CDeviceListener::OnPaired(uint32_t ulDeviceType)
{
    m_bPaired = true;
    m_owner.OnPaired(ulDeviceType);
}

} // namespace vantu::rux
