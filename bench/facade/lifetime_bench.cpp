// What one engine's lifetime leaves to the next, through the library as a host loads it: the heap's busy bytes and the
// process's kernel handles gained over many rounds, after a few that warm up, for each round. A round runs an engine of
// each kind in turn, each alone, so that each makes the process's first channel and destroys its last one; the camera
// engine's also has a capture of a camera, a renderer and a wall tile showing it. Both figures are zero when nothing
// stays.
//
// The system keeps something of the camera round's calls itself: Wine 8's filter graph never closes one of its events
// and keeps a few bytes, and its Direct3D 9 keeps some of each device that has been cleared. So the same calls, alone,
// make a second pair of figures (system_*), which the engine's should not exceed.
//
// usage: lifetime_bench.exe [ROUNDS [room|sharing|camera]...], by default 40 rounds of all three.
#include "support/bench.h"
#include "support/heap.h"
#include "support/loaded_engine.h"
#include "support/wait.h"
#include "vantu/veneer.h"
#include "virtual_camera/virtual_camera.h"

#include <d3d9.h>
#include <dshow.h>
#include <windows.h>
#include <winternl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

namespace vantu {
namespace {

constexpr int kDefaultRounds = 40;
constexpr int kWarmUpRounds = 5;
constexpr uint32_t kSSRC = 0x11FE;
constexpr uint8_t kPayloadType = 96;
constexpr float kFramesPerSecond = 30;
constexpr VantuRect kWallArea{0, 0, 160, 90};

void Require(bool bCondition, const char* szWhat)
{
    if (!bCondition) {
        std::fprintf(stderr, "lifetime_bench: %s failed\n", szWhat);
        std::abort();
    }
}

#define REQUIRE_OK(call) Require((call) == kOk, #call)

// From the system's list of every process's handles: Wine's GetProcessHandleCount answers 0.
double KernelHandles()
{
    constexpr auto kSystemHandleInformation = static_cast<SYSTEM_INFORMATION_CLASS>(16);
    constexpr auto kInfoLengthMismatch = static_cast<NTSTATUS>(0xC0000004);
    struct Entry
    {
        ULONG ulProcessId;
        UCHAR ucObjectType;
        UCHAR ucFlags;
        USHORT usHandle;
        PVOID pObject;
        ACCESS_MASK access;
    };
    struct List
    {
        ULONG ulCount;
        Entry entries[1];
    };
    using Query = NTSTATUS(WINAPI*)(SYSTEM_INFORMATION_CLASS, PVOID, ULONG, PULONG);
    static const auto pfnQuery =
        reinterpret_cast<Query>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQuerySystemInformation"));

    std::vector<uint8_t> buffer(size_t{1} << 20);
    NTSTATUS status;
    while ((status = pfnQuery(kSystemHandleInformation, buffer.data(), static_cast<ULONG>(buffer.size()), nullptr)) ==
           kInfoLengthMismatch)
        buffer.resize(buffer.size() * 2);
    Require(status == 0, "NtQuerySystemInformation");
    const auto* pList = reinterpret_cast<const List*>(buffer.data());
    double dOwn = 0;
    for (ULONG i = 0; i < pList->ulCount; ++i)
        dOwn += pList->entries[i].ulProcessId == GetCurrentProcessId() ? 1 : 0;
    return dOwn;
}

// Takes whatever the engine gives.
template <class Sink>
struct CQuietSink final : Sink
{
};

void RoomLifetime(GVeneer& veneer)
{
    CQuietSink<VideoEngine2Sink> sink;
    VideoEngine2* pEngine = nullptr;
    REQUIRE_OK(veneer.CreateVideoEngine2(&sink, &pEngine));
    VideoSend2Handle hSender = nullptr;
    VideoRecv2Handle hReceiver = nullptr;
    REQUIRE_OK(
        pEngine->GetVideoSendChannel2()->CreateSendChannel(kSSRC, kPayloadType, kVideoChannelTypeH264, 0, &hSender));
    REQUIRE_OK(pEngine->GetVideoRecvChannel2()->CreateRecvChannel(kSSRC + 1, kPayloadType, false, kVideoChannelTypeH264,
                                                                  0, &hReceiver));
    REQUIRE_OK(pEngine->GetVideoSendChannel2()->DestroySendChannel(hSender));
    REQUIRE_OK(pEngine->GetVideoRecvChannel2()->DestroyRecvChannel(hReceiver));
    REQUIRE_OK(veneer.DestroyVideoEngine2(pEngine));
}

void SharingLifetime(GVeneer& veneer)
{
    CQuietSink<ASEngineSink> sink;
    ASEngine* pEngine = nullptr;
    REQUIRE_OK(veneer.CreateASEngine(&sink, &pEngine));
    ASSendHandle hSender = nullptr;
    ASRecvHandle hReceiver = nullptr;
    REQUIRE_OK(pEngine->GetASSendChannel()->CreateSendChannel(kSSRC, 0, &hSender));
    REQUIRE_OK(pEngine->GetASRecvChannel()->CreateRecvChannel(kSSRC + 1, 0, false, &hReceiver));
    REQUIRE_OK(pEngine->GetASSendChannel()->DestroySendChannel(hSender));
    REQUIRE_OK(pEngine->GetASRecvChannel()->DestroyRecvChannel(hReceiver));
    REQUIRE_OK(veneer.DestroyASEngine(pEngine));
}

void PumpMessages()
{
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

// Until the camera has delivered pictures to the send channel, the renderer and the tile.
void CameraLifetime(GVeneer& veneer, HWND hWindow)
{
    CQuietSink<VideoEngineSink> sink;
    VideoEngine* pEngine = nullptr;
    REQUIRE_OK(veneer.CreateVideoEngine(&sink, &pEngine));
    VideoCapture& capture = *pEngine->GetVideoCapture();
    VideoWallRenderer& wall = *pEngine->GetVideoWallRenderer();

    IVideoCapDevice* hDevice = nullptr;
    VideoCaptureHandle hCapture = nullptr;
    REQUIRE_OK(capture.CreateDevice(nullptr, 0, &hDevice));
    REQUIRE_OK(capture.CreateCapture(hDevice, nullptr, kFramesPerSecond, &hCapture));
    REQUIRE_OK(capture.DestroyDevice(hDevice));
    VideoSendHandle hSender = nullptr;
    IVideoRenderer* hRenderer = nullptr;
    IVideoWallRenderer* hWall = nullptr;
    IVideoWallSubRenderer* hTile = nullptr;
    REQUIRE_OK(pEngine->GetVideoSendChannel()->CreateSendChannel(kSSRC, 0, &hSender));
    REQUIRE_OK(pEngine->GetVideoRenderer()->CreateRenderer(hWindow, &hRenderer));
    REQUIRE_OK(wall.CreateRenderer(hWindow, &kWallArea, &hWall));
    REQUIRE_OK(wall.CreateSubRenderer(hWall, &hTile));
    REQUIRE_OK(capture.ConnectCaptureToSendChannel(hCapture, hSender));
    REQUIRE_OK(capture.ConnectCaptureToRenderer(hCapture, hRenderer));
    REQUIRE_OK(capture.ConnectCaptureToSubRenderer(hCapture, hTile));
    REQUIRE_OK(capture.StartCapture(hCapture));
    Require(Eventually([&] {
                PumpMessages();
                uint32_t ulFrames = 0;
                return capture.GetCaptureFrameCount(hCapture, &ulFrames) == kOk && ulFrames > 1;
            }),
            "a camera's pictures");

    REQUIRE_OK(capture.StopCapture(hCapture));
    REQUIRE_OK(capture.DisconnectCaptureFromSubRenderer(hCapture, hTile));
    REQUIRE_OK(capture.DisconnectCaptureFromRenderer(hCapture, hRenderer));
    REQUIRE_OK(capture.DisconnectCaptureFromSendChannel(hCapture, hSender));
    REQUIRE_OK(capture.DestroyCapture(hCapture));
    REQUIRE_OK(wall.DestroySubRenderer(hTile));
    REQUIRE_OK(wall.DestroyRenderer(hWall));
    REQUIRE_OK(pEngine->GetVideoRenderer()->DestroyRenderer(hRenderer));
    REQUIRE_OK(pEngine->GetVideoSendChannel()->DestroySendChannel(hSender));
    REQUIRE_OK(veneer.DestroyVideoEngine(pEngine));
    PumpMessages();
}

// What a camera round asks of the system, without the engine: a capture's filter graph, and a wall's Direct3D 9 device
// with the wall's render states, cleared and presented once.
void SystemCalls(HWND hWindow)
{
    IUnknown* pGraph = nullptr;
    REQUIRE_OK(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                                reinterpret_cast<void**>(&pGraph)));
    pGraph->Release();

    const HMODULE hLibrary = LoadLibraryW(L"d3d9.dll");
    const auto pfnCreate =
        reinterpret_cast<decltype(&Direct3DCreate9Ex)>(GetProcAddress(hLibrary, "Direct3DCreate9Ex"));
    IDirect3D9Ex* pDirect3D = nullptr;
    REQUIRE_OK(pfnCreate(D3D_SDK_VERSION, &pDirect3D));
    D3DPRESENT_PARAMETERS parameters{.BackBufferWidth = UINT(kWallArea.width),
                                     .BackBufferHeight = UINT(kWallArea.height),
                                     .SwapEffect = D3DSWAPEFFECT_DISCARD,
                                     .hDeviceWindow = hWindow,
                                     .Windowed = TRUE};
    IDirect3DDevice9Ex* pDevice = nullptr;
    REQUIRE_OK(pDirect3D->CreateDeviceEx(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr,
                                         D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_MULTITHREADED, &parameters,
                                         nullptr, &pDevice));
    pDevice->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    pDevice->SetRenderState(D3DRS_LIGHTING, FALSE);
    pDevice->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    REQUIRE_OK(pDevice->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_XRGB(0, 0, 0), 1.0f, 0));
    REQUIRE_OK(pDevice->BeginScene());
    REQUIRE_OK(pDevice->EndScene());
    pDevice->PresentEx(nullptr, nullptr, nullptr, nullptr, 0);
    pDevice->Release();
    pDirect3D->Release();
    FreeLibrary(hLibrary);
    PumpMessages();
}

// The heap's busy bytes and the kernel handles gained, for each of the rounds after those that warm up.
void ReportGrowth(const char* szBytes, const char* szHandles, int nRounds, const std::function<void()>& round)
{
    for (int i = 0; i < kWarmUpRounds; ++i)
        round();
    const double dFirstBytes = HeapBusyBytes();
    const double dFirstHandles = KernelHandles();
    for (int i = 0; i < nRounds; ++i)
        round();
    bench::Report(szBytes, (HeapBusyBytes() - dFirstBytes) / nRounds);
    bench::Report(szHandles, (KernelHandles() - dFirstHandles) / nRounds);
}

// A top-level window: Wine shows no Direct3D in a child window.
HWND MakeWindow()
{
    const WNDCLASSW windowClass{
        .lpfnWndProc = DefWindowProcW, .hInstance = GetModuleHandleW(nullptr), .lpszClassName = L"VantuLifetimeBench"};
    RegisterClassW(&windowClass);
    HWND hWindow = CreateWindowExW(0, windowClass.lpszClassName, L"", WS_POPUP | WS_VISIBLE, 0, 0, 320, 180, nullptr,
                                   nullptr, windowClass.hInstance, nullptr);
    Require(hWindow != nullptr, "CreateWindowExW");
    PumpMessages();
    return hWindow;
}

} // namespace
} // namespace vantu

int main(int argc, char** argv)
{
    using namespace vantu;
    const int nRounds = argc > 1 ? std::atoi(argv[1]) : kDefaultRounds;
    Require(nRounds > 0, "a count of rounds");
    const std::vector<std::string_view> kinds = argc > 2 ? std::vector<std::string_view>(argv + 2, argv + argc)
                                                         : std::vector<std::string_view>{"room", "sharing", "camera"};

    // The engine joins the multithreaded apartment, where the camera is listed.
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    const std::unique_ptr<CVirtualCamera> pCamera = CVirtualCamera::Plug();
    const HWND hWindow = MakeWindow();
    CLoadedEngine engine;
    Require(engine.Load(), "loading the engine");
    auto& veneer = *static_cast<GVeneer*>(engine.GetAPISet(kApiSetVeneer));

    const auto round = [&] {
        for (const std::string_view kind : kinds) {
            if (kind == "room")
                RoomLifetime(veneer);
            else if (kind == "sharing")
                SharingLifetime(veneer);
            else if (kind == "camera")
                CameraLifetime(veneer, hWindow);
            else
                Require(false, "a kind of engine");
        }
    };
    ReportGrowth("engine_lifetime_heap_bytes_per_round", "engine_lifetime_handles_per_round", nRounds, round);
    if (std::find(kinds.begin(), kinds.end(), "camera") != kinds.end())
        ReportGrowth("system_heap_bytes_per_round", "system_handles_per_round", nRounds, [&] { SystemCalls(hWindow); });

    DestroyWindow(hWindow);
    return 0;
}
