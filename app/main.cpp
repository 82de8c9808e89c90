#include "app/CommandLine.h"
#include "platform/window/Afx.h"
#include "res/Resources.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    const std::span<const char* const> args(argv + (argc > 0 ? 1 : 0),
                                            argc > 0 ? static_cast<std::size_t>(argc - 1) : 0);
    if (const std::optional<int> exitCode = HandleCommandLine(
            args, [](const char* name) { return std::getenv(name); }, stdout, stderr)) {
        return *exitCode;
    }
    RegisterMosaiqResources();
    AfxSetDesktopFileName("io.github.vexa.Mosaiq");
    return AfxWinMain(argc, argv);
}
