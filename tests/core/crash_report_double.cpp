// Stands in for a host's crash-report library, and remembers how it was called.
#include <cstdint>
#include <cstdio>
#include <cstring>

#if defined(_WIN32)
#define CALL __stdcall
#else
#define CALL
#pragma GCC visibility push(default)
#endif

static char g_szCalls[1024];

extern "C" int CALL crAddFile2A(const char* szPath, const char* szName, const char* szDescription, uint32_t ulFlags)
{
    std::snprintf(g_szCalls, sizeof(g_szCalls) / 2, "%s,%s,%s,%u", szPath, szName, szDescription, ulFlags);
    return 0;
}

extern "C" int CALL crGenerateErrorReport(const void* /*pRequest*/)
{
    std::strcat(g_szCalls, ";report");
    return 0;
}

extern "C" const char* RecordedCalls()
{
    return g_szCalls;
}
