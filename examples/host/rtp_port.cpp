/*
 * Carries RTP and RTCP over two UDP sockets on neighbouring ports. The constructor binds the pair,
 * Start runs one thread that waits on both and passes each packet to its handler, and Send may be
 * called from other threads. Given a port to listen on, it learns the far end from the first RTP
 * packet; otherwise the far end is fixed from the start. The mutex guards that address, which
 * Receive writes and Send reads.
 */
#include "rtp_port.h"

#include "check.h"

#include <utility>

namespace {

constexpr int kReceiveBufferBytes = 4 << 20; // An IDR picture arrives in one burst.
constexpr int kBindAttempts = 20;
// A stop request is noticed after at most about this long without packets.
constexpr long kStopCheckUs = 50'000;
constexpr uint8_t kLoopbackNet = 127;

sockaddr_in AddressOf(unsigned long ulHost, uint16_t usPort)
{
    return {.sin_family = AF_INET, .sin_port = htons(usPort), .sin_addr = {.S_un = {.S_addr = ulHost}}};
}

// The port is stored in network byte order, so it is converted before one is added: 5004 gives
// 5005.
sockaddr_in NextPort(sockaddr_in address)
{
    return AddressOf(address.sin_addr.s_addr, static_cast<uint16_t>(ntohs(address.sin_port) + 1));
}

} // namespace

CRtpPort::CRtpPort(uint16_t usListenPort, const std::string& host, uint16_t usHostPort)
{
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    if (!usListenPort) {
        m_rtp.farEnd = AddressOf(inet_addr(host.c_str()), usHostPort);
        m_rtcp.farEnd = NextPort(m_rtp.farEnd);
        if (m_rtp.farEnd.sin_addr.s_addr == INADDR_NONE)
            GiveUp("'%s' is no IPv4 address", host.c_str());
    }

    // Without a port of its own, it takes any free one whose neighbour is free too.
    const bool bLoopback = usListenPort || m_rtp.farEnd.sin_addr.s_net == kLoopbackNet;
    // With port 0 each attempt gets a new port from the system, so a taken neighbour costs only a
    // retry. A given port is tried again unchanged, up to 20 times in all.
    for (int i = 1; !Bind(AddressOf(htonl(bLoopback ? INADDR_LOOPBACK : INADDR_ANY), usListenPort)); ++i) {
        if (i == kBindAttempts)
            GiveUp("UDP port %u or the next one is not free", usListenPort);
    }
}

CRtpPort::~CRtpPort()
{
    Stop();
    Close();
    WSACleanup();
}

uint16_t CRtpPort::LocalPort() const
{
    // The system is asked because the port requested may have been 0.
    sockaddr_in address{};
    int nSize = sizeof address;
    getsockname(m_rtp.handle, reinterpret_cast<sockaddr*>(&address), &nSize);
    return ntohs(address.sin_port);
}

bool CRtpPort::Bind(sockaddr_in address)
{
    // A failed attempt may have left one socket bound, so both are closed before the next.
    Close();
    for (Socket* pSocket : {&m_rtp, &m_rtcp}) {
        const SOCKET handle = pSocket->handle = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
        setsockopt(handle, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>(&kReceiveBufferBytes), sizeof(int));
        int nSize = sizeof address;
        auto* pAddress = reinterpret_cast<sockaddr*>(&address);
        // getsockname writes the port really bound into address, from which the neighbour follows:
        // if RTP got 50000, RTCP asks for 50001.
        if (bind(handle, pAddress, nSize) != 0 || getsockname(handle, pAddress, &nSize) != 0)
            return false;
        address = NextPort(address);
    }
    return true;
}

void CRtpPort::Close()
{
    for (Socket* pSocket : {&m_rtp, &m_rtcp})
        closesocket(std::exchange(pSocket->handle, INVALID_SOCKET));
}

void CRtpPort::Start(Handler onRtp, Handler onRtcp)
{
    // The handlers are in place before the thread that calls them starts.
    m_rtp.onPacket = std::move(onRtp);
    m_rtcp.onPacket = std::move(onRtcp);
    m_thread = std::jthread([this](std::stop_token stop) {
        while (!stop.stop_requested()) {
            // select overwrites the set with the sockets that are ready, so it is filled anew each
            // round.
            fd_set ready{2, {m_rtp.handle, m_rtcp.handle}};
            if (timeval patience{0, kStopCheckUs}; select(0, &ready, nullptr, nullptr, &patience) <= 0)
                continue;
            for (Socket* pSocket : {&m_rtp, &m_rtcp}) {
                if (FD_ISSET(pSocket->handle, &ready))
                    Receive(*pSocket);
            }
        }
    });
}

void CRtpPort::Receive(Socket& socket)
{
    // Large enough for the longest UDP datagram, so none is cut short.
    uint8_t packet[UINT16_MAX];
    sockaddr_in from{};
    int nFromSize = sizeof from;
    const int nSize = recvfrom(socket.handle, reinterpret_cast<char*>(packet), sizeof packet, 0,
                               reinterpret_cast<sockaddr*>(&from), &nFromSize);
    if (nSize <= 0)
        return;
    // The lock ends with this if statement, so the handler below can call Send, which takes the
    // same mutex. A far end with port 0 is still unknown; only RTP can set it, and its RTCP port
    // is taken to be the next one.
    if (const std::lock_guard lock(m_mutex); !m_rtp.farEnd.sin_port && &socket == &m_rtp) {
        m_rtp.farEnd = from;
        m_rtcp.farEnd = NextPort(from);
    }
    socket.onPacket({packet, static_cast<size_t>(nSize)});
}

void CRtpPort::Send(const Socket& socket, Packet packet)
{
    const std::lock_guard lock(m_mutex);
    sendto(socket.handle, reinterpret_cast<const char*>(packet.data()), static_cast<int>(packet.size()), 0,
           reinterpret_cast<const sockaddr*>(&socket.farEnd), sizeof socket.farEnd);
}
