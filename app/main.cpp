#include "app/CommandLine.h"
#include "app/ProgramData.h"
#include "app/PuzzleApp.h"
#include "platform/window/Afx.h"
#include "res/Resources.h"
#include "solver/PatternTableFile.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    const std::span<const char* const> args(argv + (argc > 0 ? 1 : 0),
                                            argc > 0 ? static_cast<std::size_t>(argc - 1) : 0);
    const FnGetEnv getEnv = [](const char* name) { return std::getenv(name); };
    if (const std::optional<int> exitCode =
            HandleCommandLine(args, getEnv, stdout, stderr, SocketAnswers)) {
        return *exitCode;
    }
    // Only when the user has named no platform: the toolkit reads it as it starts.
    if (const std::optional<std::string> platform = DefaultPlatform(args, getEnv, SocketAnswers)) {
        setenv("QT_QPA_PLATFORM", platform->c_str(), 0);
    }
    RegisterMosaiqResources();
    // Only where to look: the fewest-moves tables are read at the first search that needs them.
    SetPatternTableFolders(ProgramDataFolders());
    AfxSetDesktopFileName("io.github.vexa.Mosaiq");
    // The toolkit sees its own options only; the picture files go to the dialog.
    ProgramArguments split = SplitArguments(argc, argv);
    theApp.SetPictureFiles(std::move(split.files));
    split.toolkit.push_back(nullptr);
    return AfxWinMain(static_cast<int>(split.toolkit.size() - 1), split.toolkit.data());
}
