// The layout-specific methods of to_upper_case answer in the layout of their input: Python's
// method choice always lands on the general method for long texts, so they are called here.
#include <gtest/gtest.h>

#include <string>

#include "kit/panic.hpp"
#include "layout_types/string_long.hpp"
#include "layout_types/string_short.hpp"
#include "union_types/type_string.hpp"

namespace qel::qel_functions::qel_function_916a60a2ae17a30b25ba_547665765756 {
layout_types::StringShort_ qel_method_15bdce63901464bc905b_547665765756(const layout_types::StringShort_&);
layout_types::String_ qel_method_475d0924cc94818168ec_547665765756(const layout_types::StringLong_&);
}  // namespace qel::qel_functions::qel_function_916a60a2ae17a30b25ba_547665765756

namespace upper = qel::qel_functions::qel_function_916a60a2ae17a30b25ba_547665765756;
using qel::layout_types::StringLong_;
using qel::layout_types::StringShort_;

TEST(UpperCaseLayouts, LongInputAnswersInTheLongLayoutWhateverTheSize) {
    const auto out = upper::qel_method_475d0924cc94818168ec_547665765756(StringLong_::new_("straße"));
    EXPECT_EQ(out.as_str(), "STRASSE");
    EXPECT_EQ(out.member, 2);  // the long member of the string union
}

TEST(UpperCaseLayouts, ShortInputStaysShortOrIsRefused) {
    const auto out = upper::qel_method_15bdce63901464bc905b_547665765756(*StringShort_::new_("abé"));
    EXPECT_EQ(out.as_str(), "ABÉ");
    // U+0250 takes two bytes and its capital U+2C6F three: 100 of them outgrow the short layout.
    std::string turned_a;
    for (int i = 0; i < 100; ++i) turned_a += "\u0250";
    EXPECT_THROW(upper::qel_method_15bdce63901464bc905b_547665765756(*StringShort_::new_(turned_a)), qel::Panic);
}
