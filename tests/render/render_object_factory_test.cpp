/*
 * Checks which back end the factory picks from the settings file, the kind of session, the display
 * adapter and what Direct3D offers. Each test arranges the scripted machine and then calls
 * Built(), which finds the answer from a device creation that is made to fail.
 */
#include "core/os/windows/module.h"
#include "render/render_object_factory.h"
#include "render/renderer_fixture.h"

namespace vantu {
namespace {

class Factory : public DrawingTest
{
protected:
    // The back end that the factory builds, told by how it traces the attempt to make a device.
    BackEnd Built()
    {
        // Traces of an earlier call would otherwise decide the answer, as one test may call this
        // several times.
        m_log.Clear();
        const auto pObject = CRenderObjectFactory::CreateD3DObject(m_window.Handle(), nullptr);
        if (!pObject)
            return BackEnd::kGdi;

        // The refusal stops the object right after the attempt, so no device is left behind. Plain
        // Direct3D 9 is recognised by the absence of the other two traces.
        m_direct3d.Answer("CreateDevice", E_FAIL);
        EXPECT_FALSE(pObject->UpdateRenderRegion(kWholeWindow));
        return m_log.Has("Direct3D11::CreateDevice")    ? BackEnd::kDirect3D11
               : m_log.Has("Direct3D9Ex::CreateDevice") ? BackEnd::kDirect3D9Ex
                                                        : BackEnd::kDirect3D9;
    }

    void SetAdapter(const char* szDescription, WORD wDriverProduct)
    {
        m_direct3d.hardware.strDescription = szDescription;
        // Captured by value, because the function runs after SetAdapter() has returned.
        m_direct3d.hardware.editIdentifier = [wDriverProduct](D3DADAPTER_IDENTIFIER9& identifier) {
            // The product goes into the high word: 21 gives 0x00150014.
            identifier.DriverVersion.HighPart = MAKELONG(20, wDriverProduct);
        };
    }
};

TEST_F(Factory, ReadsTheSettingsEveryTime)
{
    // GDI wins over any d3dapi, a value that is no number counts as none, and a method outside its
    // section is ignored.
    const std::pair<const char*, BackEnd> cases[] = {
        {"[render]\nmethod=GDI\nd3dapi=11\n", BackEnd::kGdi},
        {"[render]\nmethod=d3d\nd3dapi=11\n", BackEnd::kDirect3D11},
        {"[render]\nd3dapi=eleven\n", BackEnd::kDirect3D9Ex},
        {"method=gdi\n", BackEnd::kDirect3D9Ex},
    };
    for (const auto& [szSettings, expected] : cases) {
        m_direct3d.WriteSettings(szSettings);
        EXPECT_EQ(Built(), expected) << szSettings;
    }

    std::wstring strParent = ModuleFolderW();
    // Starting at size() - 2 skips a trailing backslash, so the last folder name is removed and
    // its parent remains.
    strParent.erase(strParent.find_last_of(L'\\', strParent.size() - 2));
    EXPECT_EQ(m_direct3d.SettingsPathAskedFor(), strParent + L"\\data\\vantu.ini");
}

TEST_F(Factory, RemoteSessionGetsNoDirect3D)
{
    m_direct3d.hardware.bRemoteSession = true;
    EXPECT_EQ(Built(), BackEnd::kGdi);
    EXPECT_TRUE(m_log.Has("CRenderObjectFactory::CreateD3DObject() remote session do not use d3d."));
}

TEST_F(Factory, OneIntelDriverPrefersDirect3D11)
{
    SetAdapter("Intel(R) HD Graphics 520", 21);
    EXPECT_EQ(Built(), BackEnd::kDirect3D11);
    SetAdapter("Intel(R) HD Graphics 520", 20);
    EXPECT_EQ(Built(), BackEnd::kDirect3D9Ex);
    // The driver number alone is not enough; the description has to match as well.
    SetAdapter("Some other adapter", 21);
    EXPECT_EQ(Built(), BackEnd::kDirect3D9Ex);
}

TEST_F(Factory, FallsBackToPlainDirect3D9)
{
    Choose(BackEnd::kDirect3D9);
    EXPECT_EQ(Built(), BackEnd::kDirect3D9);
}

} // namespace
} // namespace vantu
