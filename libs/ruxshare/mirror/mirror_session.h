// One device's connection to the mirroring server; docs/wire-formats.md has the protocol.
#pragma once

#include "ruxshare/capture/picture.h"

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vantu::rux {

// Reads the bytes that a device sends, in pieces of any size. No picture is taken before the right pairing code.
class CMirrorSession
{
public:
    enum MessageType : uint8_t
    {
        kHello = 1,
        kPicture = 2,
        kGoodbye = 3,
    };

    // The server's answer to the hello.
    static constexpr uint8_t kWelcome = 1;

    static constexpr uint8_t kVersion = 1;
    static constexpr size_t kCodeLength = 6;
    static constexpr int32_t kMaxSide = 4096;

    enum class State
    {
        AwaitingHello,
        Paired,
        WrongCode,
        Left,
        Broken,
    };

    class IListener
    {
    public:
        virtual void OnPaired(uint32_t ulDeviceType) = 0;
        virtual void OnPicture(PicturePtr pPicture) = 0;

    protected:
        ~IListener() = default;
    };

    // Without a code every device is welcome.
    CMirrorSession(std::optional<std::string> code, IListener& listener);

    // Does nothing once the session is over.
    void Receive(std::span<const uint8_t> bytes);

    State GetState() const { return m_state; }
    bool IsOver() const { return m_state != State::AwaitingHello && m_state != State::Paired; }

private:
    size_t ReceiveHeader(std::span<const uint8_t> bytes);
    size_t ReceivePixels(std::span<const uint8_t> bytes);
    State OnHello();
    State OnPictureHeader();

    const std::optional<std::string> m_code;
    IListener& m_listener;
    State m_state = State::AwaitingHello;
    std::vector<uint8_t> m_header;
    std::shared_ptr<PictureBuffer> m_pPicture; // While its pixels are arriving.
    size_t m_pixelBytesReceived = 0;
};

} // namespace vantu::rux
