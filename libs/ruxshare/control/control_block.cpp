#include "ruxshare/control/control_block.h"

#include "core/byte_stream.h"

#include <algorithm>

namespace vantu::rux {
namespace {

constexpr uint8_t kVersion = 1;
constexpr uint8_t kFirstKeyboardKey = 0x08; // The codes below are mouse buttons, and Break.
constexpr uint8_t kBreakKey = 0x03;

uint16_t Coordinate(int32_t lValue)
{
    return static_cast<uint16_t>(std::clamp<int32_t>(lValue, INT16_MIN, INT16_MAX));
}

bool HasValidValue(const ControlEvent& event)
{
    const uint32_t ulValue = event.ulValue;
    const uint8_t ucKey = Key::FromValue(ulValue).ucVirtualKey;
    switch (event.kind) {
    case ControlEvent::Kind::Move: return ulValue == 0;
    case ControlEvent::Kind::ButtonDown:
    case ControlEvent::Kind::ButtonUp: return ulValue < kMouseButtonCount;
    case ControlEvent::Kind::Wheel:
    case ControlEvent::Kind::SideWheel: return static_cast<int32_t>(ulValue) == static_cast<int16_t>(ulValue);
    case ControlEvent::Kind::KeyDown:
    case ControlEvent::Kind::KeyUp:
        return ulValue <= Key::kMaxValue && (ucKey >= kFirstKeyboardKey || ucKey == kBreakKey);
    case ControlEvent::Kind::Character: return ulValue <= UINT16_MAX;
    case ControlEvent::Kind::Layout: return true;
    }
    return false;
}

} // namespace

ControlBlock WriteControlBlock(const ControlEvent& event)
{
    ControlBlock block{};
    CByteStream(block.data())
        .WriteUInt8(kVersion)
        .WriteUInt8(static_cast<uint8_t>(event.kind))
        .WriteUInt32(event.ulValue)
        .WriteUInt16(Coordinate(event.position.x))
        .WriteUInt16(Coordinate(event.position.y));
    return block;
}

std::optional<ControlEvent> ReadControlBlock(std::span<const uint8_t> block)
{
    CByteStream stream(block.data());
    if (block.size() != sizeof(ControlBlock) || stream.ReadUInt8() != kVersion)
        return std::nullopt;

    const ControlEvent event{static_cast<ControlEvent::Kind>(stream.ReadUInt8()),
                             stream.ReadUInt32(),
                             {static_cast<int16_t>(stream.ReadUInt16()), static_cast<int16_t>(stream.ReadUInt16())}};
    return HasValidValue(event) ? std::optional(event) : std::nullopt;
}

} // namespace vantu::rux
