// Rules that real drivers enforce and Wine does not.
#include "windows/direct3d/shader_code.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace vantu {
namespace {

// The register of each semantic in a model 4 signature: "ISGN" for the inputs, "OSGN" for the outputs.
std::map<std::string, uint32_t> Signature(ShaderCode code, std::string_view tag)
{
    constexpr size_t kChunkCountWord = 7, kElementWords = 6, kRegisterWord = 4;
    std::map<std::string, uint32_t> registers;
    for (const uint32_t ulOffset : code.subspan(kChunkCountWord + 1, code[kChunkCountWord])) {
        const ShaderCode chunk = code.subspan(ulOffset / sizeof(uint32_t));
        if (std::string_view(reinterpret_cast<const char*>(chunk.data()), 4) != tag)
            continue;

        const ShaderCode body = chunk.subspan(2);
        for (uint32_t i = 0; i < body[0]; ++i) {
            const ShaderCode element = body.subspan(2 + i * kElementWords);
            registers[reinterpret_cast<const char*>(body.data()) + element[0]] = element[kRegisterWord];
        }
    }
    return registers;
}

TEST(ShaderCode, Model4StagesAgreeOnTheirRegisters)
{
    const auto outputs = Signature(g_vs40_main, "OSGN");
    EXPECT_EQ(Signature(g_vs40_dcc, "ISGN"), Signature(g_vs40_main, "ISGN"));
    EXPECT_EQ(Signature(g_vs40_dcc, "OSGN"), outputs);

    for (const ShaderCode code : {g_ps40_rgb, g_ps40_yuv_planar, g_ps40_yuy2, g_ps40_uyvy, g_ps40_nv12,
                                  g_ps40_customblt, g_ps40_dcc_getdiff, g_ps40_dcc_gethalf, g_ps40_dcc_getfinal}) {
        const auto inputs = Signature(code, "ISGN");
        EXPECT_FALSE(inputs.empty());
        for (const auto& [strSemantic, ulRegister] : inputs)
            EXPECT_EQ(ulRegister, outputs.at(strSemantic)) << strSemantic;
    }
}

// An instruction of models 2 and 3 may read only one constant register, and in model 2 only with simple swizzles.
TEST(ShaderCode, AssemblyKeepsToTheReadPortsAndSwizzles)
{
    constexpr uint32_t kEnd = 0xFFFF, kDcl = 31, kDefI = 48, kDef = 81, kConstantRegister = 2;
    const std::set<uint32_t> model2Swizzles{0xE4, 0x00, 0x55, 0xAA, 0xFF, 0xC9, 0xD2, 0x1B};

    for (const ShaderCode code :
         {g_ps20_copy, g_ps20_rgb, g_ps20_yuv420, g_ps20_nv12, g_ps20_yuy2, g_ps20_uyvy, g_ps20_yuy2_split,
          g_ps20_uyvy_split, g_ps30_customblt, g_ps30_dcc_getdiff, g_ps30_dcc_gethalf, g_ps30_dcc_getfinal}) {
        const bool bModel2 = (code[0] >> 8 & 0xFF) == 2;
        for (size_t i = 1, nOperands = 0; code[i] != kEnd; i += 1 + nOperands) {
            const uint32_t ulOpcode = code[i] & 0xFFFF;
            nOperands = code[i] >> 24 & 0xF;
            if (ulOpcode == kDcl || ulOpcode == kDef || ulOpcode == kDefI || nOperands < 2)
                continue;

            std::set<uint32_t> constants;
            for (const uint32_t ulSource : code.subspan(i + 2, nOperands - 1)) {
                if (((ulSource >> 28 & 7) | (ulSource >> 8 & 0x18)) == kConstantRegister)
                    constants.insert(ulSource & 0x7FF);
                EXPECT_TRUE(!bModel2 || model2Swizzles.contains(ulSource >> 16 & 0xFF)) << "word " << i;
            }
            EXPECT_LE(constants.size(), 1U) << "word " << i << " of " << code.size();
        }
    }
}

} // namespace
} // namespace vantu
