#pragma once

#include <winsock2.h>

#include <functional>
#include <mutex>
#include <span>
#include <string>
#include <thread>

// The UDP sockets of one RTP session: RTP on a port, RTCP on the next. The engine itself does no networking.
// It gives up, like CHECK, when it cannot have them.
class CRtpPort
{
public:
    using Packet = std::span<const uint8_t>;
    using Handler = std::function<void(Packet)>;

    // With a port to listen at, the far end is whoever sends there; otherwise it is the host and port given, or with
    // port 0 whoever sends first.
    CRtpPort(uint16_t usListenPort, const std::string& host, uint16_t usHostPort);
    ~CRtpPort();

    // Where RTP arrives.
    uint16_t LocalPort() const;

    // Until Stop, a thread of the port's own hands over what arrives.
    void Start(Handler onRtp, Handler onRtcp);
    void Stop() { m_thread = {}; }

    // For any thread.
    void SendRtp(Packet packet) { Send(m_rtp, packet); }
    void SendRtcp(Packet packet) { Send(m_rtcp, packet); }

private:
    struct Socket
    {
        SOCKET handle = INVALID_SOCKET;
        sockaddr_in farEnd{};
        Handler onPacket;
    };

    bool Bind(sockaddr_in address);
    void Close();
    void Receive(Socket& socket);
    void Send(const Socket& socket, Packet packet);

    Socket m_rtp;
    Socket m_rtcp;
    std::mutex m_mutex; // Guards the far ends.
    std::jthread m_thread;
};
