// launch.exe PROGRAM [ARGUMENT...]: what scripts/wine runs inside Wine. It starts the program, waits for it and
// exits with its exit code, which Wine's server records when the program calls ExitProcess. The exit status of
// the program's own Unix process is not to be trusted: the server kills a process that needs over a second to go
// away, as one that has drawn may on a busy machine.
//
// On a busy machine Wine now and then loses a new process while it is still setting up, before any of the
// program's code, DLLs included, has run. CreateProcess then fails with ERROR_INTERNAL_ERROR, which Wine gives for
// nothing else, and Wine's start.exe would answer "ShellExecuteEx failed: Internal error". Only that is tried again.
#include <windows.h>

#include <stdio.h>

enum
{
    kTries = 5,
    kPauseMs = 200
};

// The command line less its first word, which names this program.
static wchar_t* ProgramCommandLine(void)
{
    wchar_t* p = GetCommandLineW();
    if (*p == L'"') {
        for (++p; *p && *p != L'"'; ++p) {
        }
        if (*p)
            ++p;
    } else {
        while (*p && *p != L' ' && *p != L'\t')
            ++p;
    }
    while (*p == L' ' || *p == L'\t')
        ++p;
    return p;
}

static BOOL Start(wchar_t* commandLine, PROCESS_INFORMATION* process)
{
    STARTUPINFOW startup = {.cb = sizeof(startup), .dwFlags = STARTF_USESHOWWINDOW, .wShowWindow = SW_SHOWNORMAL};
    for (int attempt = 1;; ++attempt) {
        if (CreateProcessW(NULL, commandLine, NULL, NULL, FALSE, 0, NULL, NULL, &startup, process))
            return TRUE;
        const DWORD error = GetLastError();
        if (error != ERROR_INTERNAL_ERROR || attempt == kTries) {
            fprintf(stderr, "launch: cannot start %ls: error %lu\n", commandLine, error);
            return FALSE;
        }
        fprintf(stderr, "launch: Wine lost the new process of %ls before it ran; starting it again\n", commandLine);
        Sleep(kPauseMs * attempt);
    }
}

int main(void)
{
    wchar_t* commandLine = ProgramCommandLine();
    if (!*commandLine) {
        fputs("usage: launch.exe PROGRAM [ARGUMENT...]\n", stderr);
        return 2;
    }
    PROCESS_INFORMATION process;
    if (!Start(commandLine, &process))
        return 1;

    // Ending this program, as scripts/wine does on a signal, ends the program with it.
    HANDLE job = CreateJobObjectW(NULL, NULL);
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {
        .BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE | JOB_OBJECT_LIMIT_SILENT_BREAKAWAY_OK};
    SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof(limits));
    AssignProcessToJobObject(job, process.hProcess);
    SetConsoleCtrlHandler(NULL, TRUE);

    DWORD exitCode = 1;
    WaitForSingleObject(process.hProcess, INFINITE);
    GetExitCodeProcess(process.hProcess, &exitCode);
    // A status rather than a code of the program's own: it crashed, or Wine could not set it up.
    if (exitCode >= 0xC0000000u)
        fprintf(stderr, "launch: %ls ended with status 0x%08lX\n", commandLine, exitCode);
    ExitProcess(exitCode);
}
