// The input that a viewer's recorder sends to the sharer's player; docs/wire-formats.md has the layout.
#pragma once

#include "vantu/base.h"

#include <array>
#include <optional>
#include <span>

namespace vantu::rux {

enum class MouseButton : uint8_t
{
    Left,
    Right,
    Middle,
    Back,
    Forward,
};
constexpr uint32_t kMouseButtonCount = 5;

struct ControlEvent
{
    enum class Kind : uint8_t
    {
        Move,
        ButtonDown, // value: a MouseButton
        ButtonUp,
        Wheel, // value: the signed turn
        SideWheel,
        KeyDown, // value: a Key
        KeyUp,
        Character, // value: a UTF-16 unit that no key accounts for
        Layout,    // value: the keyboard layout's handle
    };

    Kind kind = Kind::Move;
    uint32_t ulValue = 0;
    VantuPoint position{}; // Of mouse events, in logical coordinates.

    bool operator==(const ControlEvent&) const = default;
};

struct Key
{
    uint8_t ucVirtualKey;
    uint8_t ucScanCode;
    bool bExtended;

    static constexpr uint32_t kMaxValue = 0x1FFFF;

    static constexpr Key FromValue(uint32_t ulValue)
    {
        return {static_cast<uint8_t>(ulValue), static_cast<uint8_t>(ulValue >> 8), (ulValue >> 16) != 0};
    }
    constexpr uint32_t Value() const { return ucVirtualKey | ucScanCode << 8 | bExtended << 16; }
};

using ControlBlock = std::array<uint8_t, 10>;

ControlBlock WriteControlBlock(const ControlEvent& event);
// Nothing for a block that is malformed or whose value does not suit its kind.
std::optional<ControlEvent> ReadControlBlock(std::span<const uint8_t> block);

} // namespace vantu::rux
