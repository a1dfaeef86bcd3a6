// The byte code of the files in shaders/, which the build compiles with tools/embed_shaders.
#pragma once

#include <cstdint>
#include <span>

namespace vantu {

using ShaderCode = std::span<const uint32_t>;

// Declares the compiled Direct3D shaders as constant spans of 32-bit words, so that device code
// can hand byte code to shader creation without loading files. A span does not own its words, and
// it counts elements, not bytes: a call that wants a length in bytes needs size_bytes(), which is
// four times size().
extern const ShaderCode g_ps20_copy;
extern const ShaderCode g_ps20_nv12;
extern const ShaderCode g_ps20_rgb;
extern const ShaderCode g_ps20_uyvy;
extern const ShaderCode g_ps20_uyvy_split;
extern const ShaderCode g_ps20_yuv420;
extern const ShaderCode g_ps20_yuy2;
extern const ShaderCode g_ps20_yuy2_split;
extern const ShaderCode g_ps30_customblt;
extern const ShaderCode g_ps30_dcc_getdiff;
extern const ShaderCode g_ps30_dcc_getfinal;
extern const ShaderCode g_ps30_dcc_gethalf;
extern const ShaderCode g_ps40_customblt;
extern const ShaderCode g_ps40_dcc_getdiff;
extern const ShaderCode g_ps40_dcc_getfinal;
extern const ShaderCode g_ps40_dcc_gethalf;
extern const ShaderCode g_ps40_nv12;
extern const ShaderCode g_ps40_rgb;
extern const ShaderCode g_ps40_uyvy;
extern const ShaderCode g_ps40_yuv_planar;
extern const ShaderCode g_ps40_yuy2;
extern const ShaderCode g_vs40_dcc;
extern const ShaderCode g_vs40_main;

} // namespace vantu
