#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "capture/control/serial_line.h"

namespace vantu {

// A COM port at 9600 baud, 8N1. Windows only.
class CVISCASerialPort final : public ISerialLine
{
public:
    CVISCASerialPort() = default;
    CVISCASerialPort(const CVISCASerialPort&) = delete;
    CVISCASerialPort& operator=(const CVISCASerialPort&) = delete;
    ~CVISCASerialPort() override { Close(); }

    [[nodiscard]] bool Create(uint32_t ulPort) override;
    void Purge() override;
    std::optional<size_t> TransmitData(std::span<const uint8_t> data) override;
    std::optional<size_t> ReceiveData(std::span<uint8_t> buffer) override;

private:
    void Close();
    [[nodiscard]] bool Configure();
    [[nodiscard]] bool Check(bool bSucceeded, const char* szOperation, const char* szFailure) const;

    void* m_hPort = nullptr;
};

} // namespace vantu
