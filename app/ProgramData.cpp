/*
 * Derives the candidate data folders from the running program's own path, without checking that
 * they exist.
 */
#include "app/ProgramData.h"

#include "platform/kernel/Kernel.h"

#include <array>
#include <filesystem>

std::vector<std::string> ProgramDataFolders() {
    std::array<char, 4096> file{};
    const DWORD length = GetModuleFileNameA(nullptr, file.data(), file.size());
    // A length that fills the buffer means a cut path, which counts as unknown.
    if (length == 0 || length >= file.size()) {
        return {};
    }
    const std::filesystem::path folder = std::filesystem::path(file.data()).parent_path();
    return {(folder / MOSAIQ_DATA_FROM_PROGRAMS).lexically_normal().string(),
            (folder.parent_path() / MOSAIQ_DATA_FROM_PROGRAMS).lexically_normal().string()};
}
