// Linked into every Windows DLL. The C++ library, linked in statically, gives each DLL its own emergency pool for
// exceptions, which it allocates when the DLL loads and never frees: every load after an unload would leave one more
// behind. The pool is let go of with this DLL's other static objects.

namespace __gnu_cxx {
void __freeres() noexcept; // the C++ library's own, which memory checkers call at exit; no header declares it
} // namespace __gnu_cxx

namespace {

struct CExceptionPoolRelease
{
    CExceptionPoolRelease() = default;
    CExceptionPoolRelease(const CExceptionPoolRelease&) = delete;
    CExceptionPoolRelease& operator=(const CExceptionPoolRelease&) = delete;
    ~CExceptionPoolRelease() { __gnu_cxx::__freeres(); }
};

// Made before any other static object of the DLL, and so destroyed after all of them, once nothing can need the pool.
[[maybe_unused]] __attribute__((init_priority(101))) const CExceptionPoolRelease g_release;

} // namespace
