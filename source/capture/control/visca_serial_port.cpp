#include "capture/control/visca_serial_port.h"

#include <windows.h>

#include <string>
#include <utility>

#include "capture/call_site.h"
#include "core/os/system.h"

namespace vantu {
namespace {

constexpr DWORD kQueueBytes = 1024;
constexpr BYTE kDataBits = 8;
constexpr COMMTIMEOUTS kTimeouts{.ReadIntervalTimeout = 0,
                                 .ReadTotalTimeoutMultiplier = 500,
                                 .ReadTotalTimeoutConstant = 100,
                                 .WriteTotalTimeoutMultiplier = 100,
                                 .WriteTotalTimeoutConstant = 0};

} // namespace

bool CVISCASerialPort::Create(uint32_t ulPort)
{
    // Without the prefix only the ports up to 9 can be opened.
    const std::string strName = R"(\\.\COM)" + std::to_string(ulPort);
    const HANDLE hPort =
        CreateFileA(strName.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (!Check(hPort != INVALID_HANDLE_VALUE, "Create", "CreateFile failed, errorcode = 0x%x."))
        return false;
    m_hPort = hPort;
    if (!Configure())
        Close();
    return m_hPort != nullptr;
}

bool CVISCASerialPort::Configure()
{
    DCB line{};
    line.DCBlength = sizeof(line);
    GetCommState(m_hPort, &line);
    line.BaudRate = CBR_9600;
    line.ByteSize = kDataBits;
    line.Parity = NOPARITY;
    line.StopBits = ONESTOPBIT;
    line.fBinary = TRUE;
    line.fParity = line.fOutX = line.fInX = line.fNull = FALSE;

    COMMTIMEOUTS timeouts = kTimeouts;
    return Check(SetCommState(m_hPort, &line), "Create", "SetCommState failed, errorcode = 0x%x.") &&
           Check(SetupComm(m_hPort, kQueueBytes, kQueueBytes), "Create", "SetupComm failed, errorcode = 0x%x.") &&
           Check(SetCommTimeouts(m_hPort, &timeouts), "Create", "SetCommTimeouts failed, errorcode = 0x%x.");
}

void CVISCASerialPort::Close()
{
    if (m_hPort)
        CloseHandle(std::exchange(m_hPort, nullptr));
}

void CVISCASerialPort::Purge()
{
    // A failure is only traced.
    (void)Check(PurgeComm(m_hPort, PURGE_RXCLEAR | PURGE_TXCLEAR), "Purge", "PurgeComm failed, errorcode = 0x%x.");
}

std::optional<size_t> CVISCASerialPort::TransmitData(std::span<const uint8_t> data)
{
    DWORD dwWritten = 0;
    const bool bWritten = WriteFile(m_hPort, data.data(), static_cast<DWORD>(data.size()), &dwWritten, nullptr);
    return Check(bWritten, "TransmitData", "WriteFile failed, errorcode = 0x%x.") ? std::optional<size_t>(dwWritten)
                                                                                  : std::nullopt;
}

std::optional<size_t> CVISCASerialPort::ReceiveData(std::span<uint8_t> buffer)
{
    DWORD dwRead = 0;
    const bool bRead = ReadFile(m_hPort, buffer.data(), static_cast<DWORD>(buffer.size()), &dwRead, nullptr);
    return Check(bRead, "ReceiveData", "ReadFile failed, errorcode = 0x%x.") ? std::optional<size_t>(dwRead)
                                                                             : std::nullopt;
}

bool CVISCASerialPort::Check(bool bSucceeded, const char* szOperation, const char* szFailure) const
{
    if (!bSucceeded)
        CallSite(this, "CVISCASerialPort", szOperation).Error(szFailure, LastSystemError());
    return bSucceeded;
}

} // namespace vantu
