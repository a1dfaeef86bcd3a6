// Compiles shaders and writes their byte code as C++, so that the engine needs no compiler at run time.
//
//     embed_shaders OUTPUT SHADER...
//
// A shader's file name gives its symbol and its profile: ps40_rgb.hlsl is compiled for ps_4_0 and becomes g_ps40_rgb.
// A .psh file is assembly and names its profile itself.
#include <windows.h>

#include <d3dcompiler.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <list>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using ByteCode = std::vector<uint32_t>;

// Exported by the compiler library, but declared in no header.
using AssembleFunction = HRESULT(WINAPI*)(const void*, SIZE_T, const char*, const D3D_SHADER_MACRO*, ID3DInclude*, UINT,
                                          ID3DBlob**, ID3DBlob**);

std::optional<std::string> ReadText(const fs::path& path)
{
    // Binary mode keeps the bytes as they are, so sizes match the file. An empty file gives an
    // empty text, not a failure.
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(file), {});
}

// Finds included files beside the shader.
class CIncluder final : public ID3DInclude
{
public:
    explicit CIncluder(fs::path folder) : m_folder(std::move(folder)) {}

    // Looks in the shader's own folder, whatever the kind of include and whichever file asks, so a
    // nested include is also found relative to the shader. A file that can't be read fails the
    // compilation.
    HRESULT STDMETHODCALLTYPE Open(D3D_INCLUDE_TYPE, const char* szName, const void*, const void** ppData,
                                   UINT* pSize) noexcept override
    {
        const auto text = ReadText(m_folder / szName);
        if (!text)
            return E_FAIL;
        *ppData = m_listTexts.emplace_back(*text).data();
        *pSize = static_cast<UINT>(text->size());
        return S_OK;
    }

    // Frees nothing: the texts stay until the includer is destroyed at the end of Compile.
    HRESULT STDMETHODCALLTYPE Close(const void*) noexcept override { return S_OK; }

private:
    fs::path m_folder;
    // A list, because the compiler holds pointers into earlier texts while later ones are added. A
    // vector would move its strings when it grows, and short strings keep their characters inside
    // the object.
    std::list<std::string> m_listTexts;
};

template <typename Function>
Function CompilerExport(const char* szName)
{
    // The library is never unloaded, so the returned pointers stay valid until the program ends.
    static const HMODULE hCompiler = LoadLibraryA("d3dcompiler_47.dll");
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(hCompiler, szName)));
}

// "ps40_rgb.hlsl" gives "ps_4_0". The name needs at least four characters, or at() throws.
std::string ProfileOf(const std::string& name)
{
    return name.substr(0, 2) + '_' + name.at(2) + '_' + name.at(3);
}

std::optional<ByteCode> Compile(const fs::path& path)
{
    const auto pfnAssemble = CompilerExport<AssembleFunction>("D3DAssemble");
    const auto pfnCompile = CompilerExport<pD3DCompile>("D3DCompile");
    const auto text = ReadText(path);
    // Both exports are required, even for a shader that uses only one of them.
    if (!pfnAssemble || !pfnCompile || !text)
        return std::nullopt;

    const std::string name = path.filename().string();
    CIncluder includer(path.parent_path());
    ID3DBlob* pCode = nullptr;
    ID3DBlob* pMessages = nullptr;
    const HRESULT hr =
        path.extension() == ".psh"
            ? pfnAssemble(text->data(), text->size(), name.c_str(), nullptr, &includer, 0, &pCode, &pMessages)
            : pfnCompile(text->data(), text->size(), name.c_str(), nullptr, &includer, "main", ProfileOf(name).c_str(),
                         D3DCOMPILE_OPTIMIZATION_LEVEL3, 0, &pCode, &pMessages);
    // Warnings arrive here too when compilation succeeds, so messages are printed before the
    // result is checked.
    if (pMessages) {
        std::fwrite(pMessages->GetBufferPointer(), 1, pMessages->GetBufferSize(), stderr);
        pMessages->Release();
    }
    if (FAILED(hr))
        return std::nullopt;

    const auto* pWords = static_cast<const uint32_t*>(pCode->GetBufferPointer());
    // The words are copied out, since the blob's memory goes with its release.
    ByteCode code(pWords, pWords + pCode->GetBufferSize() / sizeof(uint32_t));
    pCode->Release();
    return code;
}

// For ps40_rgb with the words 1 and 2 this writes an array s_ps40_rgb holding "1u, 2u," and a
// g_ps40_rgb that refers to it. A new line starts before words 0, 8, 16 and so on.
std::string Definition(const std::string& name, const ByteCode& code)
{
    constexpr size_t kWordsPerLine = 8;
    std::string text = "\nstatic const uint32_t s_" + name + "[] = {";
    for (size_t i = 0; i < code.size(); ++i)
        text += (i % kWordsPerLine ? " " : "\n    ") + std::to_string(code[i]) + "u,";
    return text + "\n};\nconstinit const ShaderCode g_" + name + "{s_" + name + "};\n";
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fputs("usage: embed_shaders OUTPUT SHADER...\n", stderr);
        return 2;
    }

    std::string output =
        "// Written by embed_shaders.\n#include \"windows/direct3d/shader_code.h\"\n\nnamespace vantu {\n";
    for (int i = 2; i < argc; ++i) {
        const fs::path path = argv[i];
        const auto code = Compile(path);
        if (!code) {
            std::fprintf(stderr, "embed_shaders: cannot compile %s\n", argv[i]);
            return 1;
        }
        // The symbol comes from the name without its extension, so ps40_rgb.hlsl and ps40_rgb.psh
        // in one run would define it twice.
        output += Definition(path.stem().string(), *code);
    }
    output += "\n} // namespace vantu\n";

    // Opened only after every shader has compiled, so a failed compilation leaves an existing
    // output file untouched.
    std::ofstream file(argv[1], std::ios::binary);
    // Flushing first makes a failed write show in the stream's state, and so in the exit code.
    return file << output << std::flush ? 0 : 1;
}
