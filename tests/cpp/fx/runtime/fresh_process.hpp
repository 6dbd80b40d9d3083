#pragma once
// Runs a test body in a fresh copy of the test binary (a gtest death test in the "threadsafe"
// style), for behaviour that only a process where nothing ran yet shows: first ids, first
// epochs, a scheduler that never started.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace qel::testing_support {

[[noreturn]] inline void exit_with_child_result() {
    const auto* result = ::testing::UnitTest::GetInstance()->current_test_info()->result();
    for (int i = 0; i < result->total_part_count(); ++i) {
        const auto& part = result->GetTestPartResult(i);
        if (part.failed()) std::fprintf(stderr, "%s:%d: %s\n", part.file_name(), part.line_number(), part.message());
    }
    std::exit(::testing::Test::HasFailure() ? 1 : 0);
}

template <class F>
void in_fresh_process(F body) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT({ body(); exit_with_child_result(); }, ::testing::ExitedWithCode(0), "");
}

}  // namespace qel::testing_support
