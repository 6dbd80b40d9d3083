#include "fx/qel_service/local_process.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace qel::fx::qel_service;

TEST(LocalProcess, EphemeralProcessesStartNothingAndFailuresAreOnlyRecorded) {
    const std::size_t before = supervisor_status_failures().size();
    setenv("QEL_EPHEMERAL", "1", 1);
    initialize_default_local_process();
    EXPECT_EQ(supervisor_status_failures().size(), before);
    unsetenv("QEL_EPHEMERAL");
    initialize_default_local_process();  // never raises
    auto failures = supervisor_status_failures();
    ASSERT_EQ(failures.size(), before + 1);
    EXPECT_TRUE(failures.back().starts_with("automatic QelNet runtime startup failed: "));
}
