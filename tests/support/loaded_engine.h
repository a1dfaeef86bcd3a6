#pragma once

#include "core/os/library.h"
#include "core/os/system.h"
#include "vantu/content.h"
#include "vantu/vantu.h"

namespace vantu {

// The engine as a host has it: a library, reached only through its four exports.
class CLoadedEngine
{
public:
    // By default from the test's own folder.
    [[nodiscard]] bool Load(const std::string& strFolder = ModuleFolder())
    {
        return m_library.LoadByName((strFolder + "vantu.dll").c_str()) && m_library.Resolve("GetAPISet", GetAPISet) &&
               m_library.Resolve("GetMethod", GetMethod) && m_library.Resolve("ConfigrateTrace", ConfigrateTrace) &&
               m_library.Resolve("ConfigrateMonitor", ConfigrateMonitor);
    }

    GContent& Content() const { return *static_cast<GContent*>(GetAPISet(kApiSetContent)); }

    decltype(&vantu::GetAPISet) GetAPISet = nullptr;
    decltype(&vantu::GetMethod) GetMethod = nullptr;
    decltype(&vantu::ConfigrateTrace) ConfigrateTrace = nullptr;
    decltype(&vantu::ConfigrateMonitor) ConfigrateMonitor = nullptr;

private:
    CLibrary m_library;
};

} // namespace vantu
