// The toolkit settings the window layer makes before the application object exists: each
// one only where the user has not set it. Run once per environment (see CMakeLists.txt),
// so each run starts the toolkit afresh.

#include "platform/window/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

std::optional<std::string> Setting(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
}

TEST(StartUpSettings, EachSettingIsMadeOnlyWhereTheUserHasNone) {
    struct Case {
        const char* name;
        const char* ours;
    };
    const Case cases[] = {
        {"QT_XCB_NO_MITSHM", "1"},
    };
    std::optional<std::string> before[std::size(cases)];
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        before[i] = Setting(cases[i].name);
    }
    afxtest::InitTestApplication();
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(Setting(cases[i].name), before[i] ? before[i] : std::string(cases[i].ours))
            << cases[i].name;
    }
}

} // namespace
