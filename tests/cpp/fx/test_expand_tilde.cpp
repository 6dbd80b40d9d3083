#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "fx/local_file_io/expand_tilde.hpp"

namespace qel::fx::local_file_io {
namespace {

// Sets HOME for the scope and puts the previous value back.
class Home {
public:
    explicit Home(const char* value) {
        if (const char* old = std::getenv("HOME")) old_ = old;
        if (value) setenv("HOME", value, 1);
        else unsetenv("HOME");
    }
    ~Home() {
        if (old_) setenv("HOME", old_->c_str(), 1);
        else unsetenv("HOME");
    }

private:
    std::optional<std::string> old_;
};

TEST(ExpandTilde, OnlyALeadingTildeSlashIsExpanded) {
    Home home("/h");
    EXPECT_EQ(expand_tilde("~/v/x").value(), "/h/v/x");
    for (const char* unchanged : {"~", "", "~user/x", "/a/~/b", "a~/b"}) EXPECT_EQ(expand_tilde(unchanged).value(), unchanged);
}

TEST(ExpandTilde, WithoutHomeOnlyExpansionFails) {
    Home home(nullptr);
    EXPECT_EQ(expand_tilde("~/v").error(), "Could not determine home directory");
    EXPECT_EQ(expand_tilde("/v").value(), "/v");
}

}  // namespace
}  // namespace qel::fx::local_file_io
