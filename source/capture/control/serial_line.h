#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace vantu {

// The line to a VISCA camera. Its user serialises the calls; failures are traced here.
class ISerialLine
{
public:
    virtual ~ISerialLine() = default;

    [[nodiscard]] virtual bool Create(uint32_t ulPort) = 0;
    // Discards what is waiting in both directions.
    virtual void Purge() = 0;
    // Both give the number of bytes moved, which is short after a time-out, or nothing on an error.
    virtual std::optional<size_t> TransmitData(std::span<const uint8_t> data) = 0;
    virtual std::optional<size_t> ReceiveData(std::span<uint8_t> buffer) = 0;
};

} // namespace vantu
