#include "ruxshare/mirror/mirror_session.h"

#include "core/byte_stream.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace vantu::rux {
namespace {

constexpr uint8_t kFirstDeviceType = 1;
constexpr uint8_t kLastDeviceType = 2;

// With the type byte.
size_t HeaderLength(uint8_t ucType)
{
    switch (ucType) {
    case CMirrorSession::kHello: return 3 + CMirrorSession::kCodeLength;
    case CMirrorSession::kPicture: return 5;
    default: return 1;
    }
}

bool IsUsableSide(int32_t lPixels)
{
    return lPixels > 0 && lPixels <= CMirrorSession::kMaxSide && lPixels % 2 == 0;
}

// Takes as long whichever digit is wrong.
bool IsSameCode(const uint8_t* pGiven, const std::string& strCode)
{
    uint8_t ucDifference = strCode.size() != CMirrorSession::kCodeLength;
    for (size_t i = 0; i < std::min(strCode.size(), CMirrorSession::kCodeLength); ++i)
        ucDifference |= pGiven[i] ^ static_cast<uint8_t>(strCode[i]);
    return ucDifference == 0;
}

} // namespace

CMirrorSession::CMirrorSession(std::optional<std::string> code, IListener& listener)
    : m_code(std::move(code)), m_listener(listener)
{}

void CMirrorSession::Receive(std::span<const uint8_t> bytes)
{
    while (!bytes.empty() && !IsOver())
        bytes = bytes.subspan(m_pPicture ? ReceivePixels(bytes) : ReceiveHeader(bytes));
}

size_t CMirrorSession::ReceiveHeader(std::span<const uint8_t> bytes)
{
    const uint8_t ucType = m_header.empty() ? bytes[0] : m_header[0];
    const size_t taken = std::min(bytes.size(), HeaderLength(ucType) - m_header.size());
    m_header.insert(m_header.end(), bytes.begin(), bytes.begin() + taken);
    if (m_header.size() < HeaderLength(ucType))
        return taken;

    if (m_state == State::AwaitingHello)
        m_state = ucType == kHello ? OnHello() : State::Broken;
    else if (ucType == kPicture)
        m_state = OnPictureHeader();
    else
        m_state = ucType == kGoodbye ? State::Left : State::Broken;
    m_header.clear();
    return taken;
}

CMirrorSession::State CMirrorSession::OnHello()
{
    CByteStream stream(m_header.data(), 1);
    const uint8_t ucVersion = stream.ReadUInt8();
    const uint8_t ucDeviceType = stream.ReadUInt8();
    if (ucVersion != kVersion || ucDeviceType < kFirstDeviceType || ucDeviceType > kLastDeviceType)
        return State::Broken;
    if (m_code && !IsSameCode(stream.Skip(kCodeLength), *m_code))
        return State::WrongCode;

    m_listener.OnPaired(ucDeviceType);
    return State::Paired;
}

CMirrorSession::State CMirrorSession::OnPictureHeader()
{
    CByteStream stream(m_header.data(), 1);
    const VantuSize size{stream.ReadUInt16(), stream.ReadUInt16()};
    if (!IsUsableSide(size.width) || !IsUsableSide(size.height))
        return State::Broken;

    m_pPicture = std::make_shared<PictureBuffer>(PictureFormat{pf_i420, size, {0, 0, size.width, size.height}});
    m_pixelBytesReceived = 0;
    return m_pPicture->pData ? State::Paired : State::Broken;
}

size_t CMirrorSession::ReceivePixels(std::span<const uint8_t> bytes)
{
    const size_t taken = std::min(bytes.size(), m_pPicture->format.Bytes() - m_pixelBytesReceived);
    std::memcpy(m_pPicture->pData.get() + m_pixelBytesReceived, bytes.data(), taken);
    m_pixelBytesReceived += taken;
    if (m_pixelBytesReceived == m_pPicture->format.Bytes())
        m_listener.OnPicture(std::exchange(m_pPicture, nullptr));
    return taken;
}

} // namespace vantu::rux
