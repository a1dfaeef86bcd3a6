#include "options.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <functional>
#include <utility>
#include <vector>

const char* const kUsage = R"(usage: vantu_host [call|share|room] [OPTION...]
       scripts/demo [call|share|room] [--arch win64|win32] [OPTION...]   builds it in Vantu's source and runs it

call: a two-way encrypted camera call between two engines, through a simulated network
  --size WxH                  of the cameras (640x360)
  --source CLIP.y4m           what the cameras show, in place of the test scene
  --streams N                 receive N streams (1 to 25) on a video wall
share: a window of scrolling text, with cursor and annotation, shared to a view beside it
  --as-video                  as layered video, not as sharing data
both:
  --loss PERCENT              of the packets that the network loses (0)
  --bandwidth BITS            bits per second of the network (4000000)
room: standard RTP to or from another program, with RTCP on the next port; without --send or --listen, both ends
      in this program, over loopback UDP
  --send ADDRESS:PORT         send H.264 with payload type 96
  --source CLIP.y4m           what to send, in place of the test scene
  --login-screen              send the login screen
  --listen PORT               show the first stream that arrives at 127.0.0.1
  --codec h264|h263           of that stream (h264)
  --dump FILE.yuv             append its pictures to the file, as I420
always:
  --seconds N                 how long to run (10)
  --renderer gdi|d3d9|d3d11   how to draw, kept in ..\data\vantu.ini (Direct3D 9 where it works)
  --screenshot FILE.png       where the screenshot goes
  --verbose                   print the engine's traces, not only its errors
  --help

Each second, a call or share prints the pictures sent and shown, how many of those shown were corrupt (none of the
pictures that the sender's stream decodes to, as a second viewer who loses nothing is shown them), how many could not
be judged (that viewer had not been shown as far), their PSNR against the pictures captured (their quality, which a
low rate lowers), and the median latency. At the end it names each corrupt picture: its stream, when it was shown,
and the nearest picture of that viewer. The exit status is 1 when nothing was shown, a picture was corrupt, that
viewer was not shown every picture sent, more pictures went unjudged than were still on their way at the end, or
anything leaked.
)";

namespace {

struct Option
{
    std::string_view name;
    std::string_view modes; // Empty for all.
    const char* szExpected; // Null for an option without a value.
    std::function<bool(std::string_view value)> take;
};

template <class Number>
bool ParseNumber(std::string_view text, Number least, Number most, Number& value)
{
    const auto [pEnd, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && pEnd == text.data() + text.size() && value >= least && value <= most;
}

template <class Number>
auto NumberIn(std::type_identity_t<Number> least, std::type_identity_t<Number> most, Number& value)
{
    return [=, &value](std::string_view text) { return ParseNumber(text, least, most, value); };
}

auto Size(vantu::VideoSize& size)
{
    return [&size](std::string_view text) {
        const size_t nCross = text.find('x');
        return nCross != std::string_view::npos && ParseNumber(text.substr(0, nCross), 160U, 1920U, size.ulWidth) &&
               ParseNumber(text.substr(nCross + 1), 90U, 1080U, size.ulHeight);
    };
}

auto Port(uint16_t& usPort)
{
    return NumberIn(1, UINT16_MAX - 1, usPort); // RTCP takes the next one.
}

auto Address(std::string& host, uint16_t& usPort)
{
    return [&](std::string_view text) {
        const size_t nColon = text.find(':');
        host = text.substr(0, nColon);
        return nColon != std::string_view::npos && Port(usPort)(text.substr(nColon + 1));
    };
}

auto Text(std::string& value, std::vector<std::string_view> allowed = {})
{
    return [&value, allowed = std::move(allowed)](std::string_view text) {
        value = text;
        return !text.empty() && (allowed.empty() || std::ranges::count(allowed, text) != 0);
    };
}

auto Flag(bool& value)
{
    return [&value](std::string_view) { return value = true; };
}

std::vector<Option> OptionsFor(Options& o)
{
    return {
        {"--size", "call", "a size from 160x90 to 1920x1080", Size(o.size)},
        {"--source", "call room", "a Y4M file", Text(o.source)},
        {"--streams", "call", "a number from 1 to 25", NumberIn(1, 25, o.ulStreams)},
        {"--as-video", "share", nullptr, Flag(o.bAsVideo)},
        {"--loss", "call share", "a percentage from 0 to 100", NumberIn(0, 100, o.dLossPercent)},
        {"--bandwidth", "call share", "bits per second, from 50000", NumberIn(50'000, 1'000'000'000, o.ulBandwidth)},
        {"--send", "room", "an address and a port, such as 127.0.0.1:5004", Address(o.sendHost, o.usSendPort)},
        {"--login-screen", "room", nullptr, Flag(o.bLoginScreen)},
        {"--listen", "room", "a port from 1 to 65534", Port(o.usListenPort)},
        {"--codec", "room", "h264 or h263", Text(o.codec, {"h264", "h263"})},
        {"--dump", "room", "a file name", Text(o.dump)},
        {"--seconds", "", "a number from 1 to 86400", NumberIn(1, 86'400, o.ulSeconds)},
        {"--renderer", "", "gdi, d3d9 or d3d11", Text(o.renderer, {"gdi", "d3d9", "d3d11"})},
        {"--screenshot", "", "a file name", Text(o.screenshot)},
        {"--verbose", "", nullptr, Flag(o.bVerbose)},
        {"--help", "", nullptr, Flag(o.bHelp)},
    };
}

// Null when the options go together.
const char* FindConflict(const Options& o)
{
    if (o.mode != "room" || o.bHelp)
        return nullptr;
    if (o.usSendPort && o.usListenPort)
        return "--send and --listen exclude each other";
    if (o.usListenPort && (o.bLoginScreen || !o.source.empty()))
        return "--source and --login-screen go with --send";
    if (!o.usListenPort && (o.codec != "h264" || !o.dump.empty()))
        return "--codec and --dump go with --listen";
    return o.bLoginScreen && !o.source.empty() ? "--source and --login-screen exclude each other" : nullptr;
}

} // namespace

std::optional<Options> ParseOptions(std::span<char*> arguments)
{
    Options options;
    size_t i = 0;
    if (!arguments.empty() && arguments[0][0] != '-' &&
        !Text(options.mode, {"call", "share", "room"})(arguments[i++])) {
        std::fprintf(stderr, "error: there is no demo '%s'; see --help\n", arguments[0]);
        return std::nullopt;
    }

    const std::vector<Option> known = OptionsFor(options);
    while (i < arguments.size()) {
        const char* szName = arguments[i++];
        const auto option = std::ranges::find(known, szName, &Option::name);
        if (option == known.end() ||
            (!option->modes.empty() && option->modes.find(options.mode) == std::string::npos)) {
            std::fprintf(stderr, "error: %s is no option of '%s'; see --help\n", szName, options.mode.c_str());
            return std::nullopt;
        }
        if (!option->take(option->szExpected && i < arguments.size() ? arguments[i++] : "")) {
            std::fprintf(stderr, "error: %s needs %s\n", szName, option->szExpected);
            return std::nullopt;
        }
    }
    if (const char* szConflict = FindConflict(options)) {
        std::fprintf(stderr, "error: %s; see --help\n", szConflict);
        return std::nullopt;
    }
    return options;
}
