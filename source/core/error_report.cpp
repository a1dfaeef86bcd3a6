#include "core/error_report.h"

#include "core/os/library.h"
#include "core/os/system.h"

#include <cstddef>

#if defined(_WIN32)
#define CRASH_REPORT_CALL __stdcall
#else
#define CRASH_REPORT_CALL
#endif

namespace vantu {
namespace {

constexpr uint32_t kAddFileFlags = 3;
constexpr int32_t kThrownError = 14;

// The crash-report library's record; what has no name here stays zero.
struct ErrorReportRequest
{
    uint16_t usSize = sizeof(ErrorReportRequest);
    void* pUnused = nullptr;
    int32_t nKind = kThrownError;
    uintptr_t unused[8] = {};
    int32_t bManual = 1;
    uintptr_t unusedTail[2] = {};
};
static_assert(sizeof(void*) != 4 || (sizeof(ErrorReportRequest) == 56 && offsetof(ErrorReportRequest, nKind) == 8 &&
                                     offsetof(ErrorReportRequest, bManual) == 44));

using AddFileFunction = int CRASH_REPORT_CALL(const char* szPath, const char* szName, const char* szDescription,
                                              uint32_t ulFlags);
using GenerateReportFunction = int CRASH_REPORT_CALL(ErrorReportRequest* pRequest);

} // namespace

bool ReportErrorWithDataFile(const char* szFileName, std::span<const uint8_t> data, const char* szDescription)
{
    const std::string strFolder = TemporaryFolder();
    const std::string strPath = strFolder + szFileName;
    if (strFolder.empty() || !WriteWholeFile(strPath, data))
        return false;

    CLibrary reporter;
    if (!reporter.AttachIfLoaded("kCrashReport.dll"))
        return true;
    if (AddFileFunction* pfnAddFile = nullptr; reporter.Resolve("crAddFile2A", pfnAddFile))
        pfnAddFile(ToAnsiPath(strPath).c_str(), szFileName, szDescription, kAddFileFlags);
    if (GenerateReportFunction* pfnGenerate = nullptr; reporter.Resolve("crGenerateErrorReport", pfnGenerate)) {
        ErrorReportRequest request;
        pfnGenerate(&request);
    }
    return true;
}

} // namespace vantu
