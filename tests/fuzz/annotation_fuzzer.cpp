// The input is a run of changes, each after a byte with its length. The local user erases and undoes in between.

#include "ruxshare/annotation/editor.h"

#include <algorithm>

using namespace vantu;
using namespace vantu::rux;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    Toolbox toolbox;
    toolbox.ulTool = kAnnoToolEraser;
    CEditor editor(1, 1, toolbox, [](const DrawingChange&, bool) {});

    for (std::span rest(pData, nSize); !rest.empty();) {
        const std::span piece = rest.subspan(1, std::min<size_t>(rest[0], rest.size() - 1));
        rest = rest.subspan(1 + piece.size());

        const std::vector<uint8_t> data(piece.begin(), piece.end()); // So that reading past it is noticed.
        if (const std::optional<DrawingChange> change = ReadDrawingChange(data)) {
            if (WriteDrawingChange(*change) != data)
                __builtin_trap();
            editor.ApplyRemote(*change);
            editor.Press({10, 10});
            editor.Release();
        } else {
            editor.Undo();
        }
    }
    return 0;
}
