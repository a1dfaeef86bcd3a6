#pragma once

#include "vantu/video_frame.h"

#include <functional>
#include <optional>
#include <span>
#include <string>

class CNetwork;

struct Options
{
    std::string mode = "call";
    uint32_t ulSeconds = 10;
    vantu::VideoSize size{640, 360};
    double dLossPercent = 0;
    uint32_t ulBandwidth = 4'000'000;
    uint32_t ulStreams = 0; // On a video wall; 0 for one stream in a plain renderer.
    std::string renderer;
    std::string source;
    std::string screenshot = "vantu-demo.png";
    std::string sendHost;
    uint16_t usSendPort = 0;
    uint16_t usListenPort = 0;
    std::string codec = "h264";
    std::string dump;
    bool bLoginScreen = false;
    bool bAsVideo = false;
    bool bVerbose = false;
    bool bHelp = false;

    // For a program that runs the demos itself. With onSecond no progress is printed.
    int32_t nWindowTop = 60;
    std::function<void(uint32_t ulSecond, CNetwork& network)> onSecond;
};

constexpr int kExitBadUsage = 2;

extern const char* const kUsage;

// Says what is wrong on stderr.
std::optional<Options> ParseOptions(std::span<char*> arguments);
