#pragma once

#include "core/global_share.h"
#include "core/libraries/library_wrapper.h"
#include "pex/pex.h"
#include "tov/tov.h"

namespace vantu {

// Forwards a codec library's trace text to the host.
class CCodecTrace : public tovITraceCallBack
{
public:
    explicit CCodecTrace(TraceModule module) : m_module(module) {}

    tovResult OnTrace(int32_t nLevel, const char* szText, uint32_t ulLength) final;

private:
    const TraceModule m_module;
};

struct TovEntryPoints
{
    decltype(&vantu::CreateEncoderInterface) CreateEncoderInterface = nullptr;
    decltype(&vantu::DestroyEncoderInterface) DestroyEncoderInterface = nullptr;
    decltype(&vantu::EncoderSpecialFeature) EncoderSpecialFeature = nullptr;
    decltype(&vantu::CreateDecoderInterface) CreateDecoderInterface = nullptr;
    decltype(&vantu::DestroyDecoderInterface) DestroyDecoderInterface = nullptr;
    decltype(&vantu::DecoderSpecialFeature) DecoderSpecialFeature = nullptr;
    decltype(&vantu::CreateVppInterface) CreateVppInterface = nullptr;
    decltype(&vantu::DestroyVppInterface) DestroyVppInterface = nullptr;
    decltype(&vantu::VppSpecialFeature) VppSpecialFeature = nullptr;
    decltype(&vantu::CreateGltPlatform) CreateGltPlatform = nullptr;
    decltype(&vantu::DestroyGltPlatform) DestroyGltPlatform = nullptr;
};

// The codec library.
class CTovWrapper : public CCompanionLibrary, public TovEntryPoints, private CCodecTrace
{
public:
    static constexpr const char* kName = "CTovWrapper";

    CTovWrapper() : CCompanionLibrary(kName), CCodecTrace(kModuleCodec) {}
    [[nodiscard]] bool Init();
    void Uninit();
};

struct PexEntryPoints
{
    decltype(&vantu::pexCreateDecoderInterface) pexCreateDecoderInterface = nullptr;
    decltype(&vantu::pexDestroyDecoderInterface) pexDestroyDecoderInterface = nullptr;
    decltype(&vantu::pexDecoderSpecialFeature) pexDecoderSpecialFeature = nullptr;
    decltype(&vantu::pexCreateEncoderInterface) pexCreateEncoderInterface = nullptr;
    decltype(&vantu::pexDestroyEncoderInterface) pexDestroyEncoderInterface = nullptr;
    decltype(&vantu::pexEncoderSpecialFeature) pexEncoderSpecialFeature = nullptr;
};

// The H.263 codec library.
class CPexWrapper : public CCompanionLibrary, public PexEntryPoints, private CCodecTrace
{
public:
    static constexpr const char* kName = "CPexWrapper";

    CPexWrapper() : CCompanionLibrary(kName), CCodecTrace(kModuleH263) {}
    [[nodiscard]] bool Init();
    void Uninit();
};

// The codec library's GPU processing platform, whose errors go to the host's trace sink and monitor.
class CTovGltWrapper : public tovIEventCallBack
{
public:
    static constexpr const char* kName = "CTovGltWrapper";
    static constexpr bool kKept = true;

    [[nodiscard]] bool Init();
    void Uninit();
    tovGltPlatform* Platform() const { return m_pPlatform; }

    tovResult Notify(int32_t nEvent, void* pRecord) override;

private:
    CSharedService<CTovWrapper> m_tov;
    tovGltPlatform* m_pPlatform = nullptr;
};

} // namespace vantu
