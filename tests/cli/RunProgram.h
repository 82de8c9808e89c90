// Runs a built program through the shell and collects what it printed and how it ended.
#pragma once

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

struct CProgramRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

inline std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// `command` is a shell command line; `input` becomes its standard input.
inline CProgramRun RunProgram(const std::string& command, const std::string& input = "") {
    // CTest runs the tests side by side: each process has files of its own.
    const std::string stem =
        ::testing::TempDir() + "mosaiq-cli-" + std::to_string(::getpid()) + ".";
    const std::string in = stem + "in";
    const std::string out = stem + "out";
    const std::string err = stem + "err";
    std::ofstream(in, std::ios::binary) << input;
    const std::string line = command + " <'" + in + "' >'" + out + "' 2>'" + err + "'";
    const int status = std::system(line.c_str());
    CProgramRun run;
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = ReadWholeFile(out);
    run.err = ReadWholeFile(err);
    std::remove(in.c_str());
    std::remove(out.c_str());
    std::remove(err.c_str());
    return run;
}

// True when `text` is exactly one line, ending in a newline.
inline bool IsOneLine(const std::string& text) {
    return !text.empty() && text.find('\n') == text.size() - 1;
}
