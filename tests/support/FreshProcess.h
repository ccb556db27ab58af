#pragma once

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace pelmora::test {

/// Runs `check` in a fresh process (the test binary started again for this one test), so that
/// process-wide state left by earlier tests (registered fonts) is not seen. The child writes
/// what went wrong to stderr, where the failure message shows it.
inline void expectInFreshProcess(const std::function<std::string()>& check) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const std::string failures = check();
            std::fputs(failures.c_str(), stderr);
            std::exit(failures.empty() ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

} // namespace pelmora::test
