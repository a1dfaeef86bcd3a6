/*
 * Starts a script that joins two serial ports and plays a VISCA camera on the far one. The
 * constructor waits for a flag file that shows the ports are ready, and without the needed
 * environment it starts nothing. After SwitchCameraOn a thread collects bytes into requests,
 * records them and answers, until the destructor ends it. The mutex guards the recorded requests,
 * which the test's thread reads through CameraGot.
 */
#pragma once

#include "capture/control/visca_serial_port.h"
#include "capture/visca_camera.h"
#include "support/wait.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>

namespace vantu {

// Two real serial ports, which under Wine are pseudo-terminals joined by null_modem.py, and a VISCA camera on one.
class CViscaCable
{
public:
    static constexpr uint32_t kEnginePort = 61;

    CViscaCable()
    {
        const char* szSourceFolder = getenv("VANTU_SOURCE_DIR");
        if (!szSourceFolder || !getenv("WINEPREFIX"))
            return;
        std::string strCommand =
            std::string("python3 \"") + szSourceFolder + "/tests/capture/null_modem.py\" " + m_strFlag + " com61 com62";
        STARTUPINFOA startup{};
        // Windows requires the structure's size here before the call.
        startup.cb = sizeof(startup);
        PROCESS_INFORMATION process{};
        CreateProcessA(R"(Z:\usr\bin\python3)", strCommand.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                       &startup, &process);
        EXPECT_TRUE(Eventually([this] { return IsLaid(); }));
    }

    ~CViscaCable()
    {
        // The flag has to be set before the join, because the thread looks at it between reads and
        // would otherwise never end.
        m_bEnd = true;
        if (m_camera.joinable())
            m_camera.join();
        DeleteFileA(FlagPath().c_str());
    }

    // Only under Wine, and with VANTU_SOURCE_DIR.
    bool IsLaid() const { return GetFileAttributesA(FlagPath().c_str()) != INVALID_FILE_ATTRIBUTES; }

    // Call this once per cable: assigning to a thread that is still running would terminate the
    // program.
    void SwitchCameraOn()
    {
        ASSERT_TRUE(m_cameraPort.Create(kCameraPort));
        // Drops what was sent while the camera was off, so that it does not answer stale requests.
        m_cameraPort.Purge();
        m_camera = std::thread([this] { Serve(); });
    }

    // Whether a request began with these bytes.
    bool CameraGot(const std::vector<uint8_t>& head) const
    {
        const std::lock_guard lock(m_mutex);
        // A request matches when the comparison uses up the whole head, so {0x81, 1} matches
        // {0x81, 1, 4, 7}. A request shorter than the head does not match.
        return std::ranges::any_of(
            m_requests, [&](const auto& request) { return std::ranges::mismatch(head, request).in1 == head.end(); });
    }

private:
    static constexpr uint32_t kCameraPort = 62;
    static inline int s_nCables = 0;

    std::string FlagPath() const { return "C:\\" + m_strFlag; }

    // The camera takes a moment over each request, in which another one would get in its way.
    void Serve()
    {
        std::vector<uint8_t> request;
        for (uint8_t ucByte = 0; !m_bEnd;) {
            // A read that brings no byte only leads back to the check of m_bEnd. Otherwise the
            // byte is kept, and 0xFF completes the request.
            if (m_cameraPort.ReceiveData({&ucByte, 1}) != 1U || (request.push_back(ucByte), ucByte != 0xFF))
                continue;
            SleepMs(2);
            const std::lock_guard lock(m_mutex);
            // The exchange leaves request empty for the next one, while the reply is made from the
            // stored copy.
            m_cameraPort.TransmitData(ViscaReplyTo(m_requests.emplace_back(std::exchange(request, {}))));
        }
    }

    // The counter gives each cable in this process its own flag file, so one cable does not take
    // another's for its own.
    const std::string m_strFlag = "null_modem_" + std::to_string(++s_nCables);
    CVISCASerialPort m_cameraPort;
    std::atomic<bool> m_bEnd = false;
    std::thread m_camera;
    mutable std::mutex m_mutex;
    std::vector<std::vector<uint8_t>> m_requests;
};

} // namespace vantu
