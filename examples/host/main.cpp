// A small host of the engine. It uses only the public headers and the facade.
#include "demo.h"

#include "test_scene/test_scene.h"

#include <atomic>
#include <cstring>
#include <filesystem>

using namespace vantu;

namespace {

class CLog final : public ITraceSink
{
public:
    void OnTrace(TraceModule, TraceLevel level, const char* szText, uint32_t) override
    {
        // Adds one for an error whose text contains "leak" in lower case, and nothing for any
        // other trace.
        ulLeaks += level == kTraceError && std::strstr(szText, "leak");
        std::fprintf(stderr, "[%s] %s\n",
                     level == kTraceError     ? "error"
                     : level == kTraceWarning ? "warning"
                                              : "info",
                     szText);
    }

    // Atomic, so that a trace may arrive on another thread while main reads the count.
    std::atomic<uint32_t> ulLeaks = 0;
};

// The engine reads its choice of back end from ..\data\vantu.ini, relative to its own folder.
void ChooseRenderer(const std::string& renderer)
{
    wchar_t szEngine[MAX_PATH] = {};
    GetModuleFileNameW(GetModuleHandleW(L"vantu.dll"), szEngine, MAX_PATH);
    // Two steps up, from the file to its folder and then to the folder above: app\bin\vantu.dll
    // leads to app\data\vantu.ini.
    const std::filesystem::path file =
        std::filesystem::path(szEngine).parent_path().parent_path() / "data" / "vantu.ini";
    std::error_code ignored;
    std::filesystem::create_directories(file.parent_path(), ignored);
    // Both keys are written each time, so that nothing remains of an earlier choice. "gdi" gives
    // gdi and 9, "d3d11" gives d3d and 11, and any other name gives d3d and 9.
    WritePrivateProfileStringW(L"render", L"method", renderer == "gdi" ? L"gdi" : L"d3d", file.c_str());
    WritePrivateProfileStringW(L"render", L"d3dapi", renderer == "d3d11" ? L"11" : L"9", file.c_str());
}

// Leaves the line of its results open.
bool RunDemo(GVeneer& veneer, const Options& options)
{
    if (options.mode == "room")
        return RunRoom(veneer, options);
    const Measurements result = options.mode == "share" ? RunShare(veneer, options) : RunCall(veneer, options);
    for (const Corruption& corruption : result.corruptions)
        corruption.Print();
    // WentWell prints whole lines of its own, so it must run before Print, whose line stays open
    // for main to add the leaks.
    const bool bWentWell = result.WentWell();
    result.Print();
    return bWentWell;
}

} // namespace

int main(int argc, char** argv)
{
    // Unbuffered, so that a line left open shows at once, even through a pipe.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    const std::optional<Options> options = ParseOptions({argv + 1, argv + argc});
    if (!options)
        return kExitBadUsage;
    if (options->bHelp) {
        std::fputs(kUsage, stdout);
        return EXIT_SUCCESS;
    }
    // Opened only to find out early whether it can be read; the clip is dropped again.
    if (!options->source.empty() && !CY4mClip::Open(options->source)) {
        std::fprintf(stderr, "error: %s is no Y4M clip of 8-bit 4:2:0 pictures\n", options->source.c_str());
        return kExitBadUsage;
    }
    // With no renderer named, the settings file is left as it was.
    if (!options->renderer.empty())
        ChooseRenderer(options->renderer);

    timeBeginPeriod(1); // The engine paces pictures by the multimedia timer.
    static CLog log;
    // Errors are asked for even when not verbose, because leaks are counted from them.
    ConfigrateTrace(kAllModules, options->bVerbose ? kDefaultTraceLevels : kTraceError, &log);
    auto& veneer = *static_cast<GVeneer*>(GetAPISet(kApiSetVeneer));

    const bool bWentWell = RunDemo(veneer, *options);
    std::printf(" leaks=%u\n", log.ulLeaks.load());
    // The count is read only after the demo has returned, and a single leak fails a run that
    // otherwise went well.
    return bWentWell && log.ulLeaks == 0 ? EXIT_SUCCESS : EXIT_FAILURE;
}
