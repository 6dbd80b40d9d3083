#include "various/constructor_fields.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace qel::layout_types;
using qel::various::normalize_constructor_fields;
using Bytes = std::vector<std::uint8_t>;

namespace {

Bytes hex(std::string_view h) {
    Bytes out;
    for (std::size_t i = 0; i + 1 < h.size(); i += 3)
        out.push_back(static_cast<std::uint8_t>(std::stoi(std::string(h.substr(i, 2)), nullptr, 16)));
    return out;
}
Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}
Bytes str(std::string_view s) {
    Bytes out = {17, static_cast<std::uint8_t>(s.size())};
    out.insert(out.end(), s.begin(), s.end());
    return out;
}
Bytes dict1(const Bytes& items) { return cat({{36, static_cast<std::uint8_t>(items.size())}, items}); }
Bytes dict2(const Bytes& items) {
    Bytes out = {37};
    const std::uint64_t n = items.size();
    out.resize(9);
    std::memcpy(out.data() + 1, &n, 8);
    return cat({out, items});
}
// A Dict3 with an index of 4 bytes (byte 17 = 1, byte 16 = 2) in front of the items.
Bytes dict3(const Bytes& items, std::uint64_t count) {
    Bytes out(22, 0);
    out[0] = 82;
    out[1] = 3;
    const std::uint64_t total = 22 + items.size();
    std::memcpy(out.data() + 2, &total, 8);
    std::memcpy(out.data() + 10, &count, 6);
    out[16] = 2;
    out[17] = 1;
    return cat({out, items});
}

std::string hex_of(const Bytes& b) {
    std::string out;
    for (std::uint8_t x : b) {
        static const char* digits = "0123456789abcdef";
        if (!out.empty()) out += ' ';
        out += digits[x >> 4];
        out += digits[x & 15];
    }
    return out;
}

Dict_ as_dict(const Bytes& b) { return *qel_value_from_pointer_no_copy(b.data()).narrow<Dict_>(); }

std::string result_of(const Bytes& input, bool allow_symbolic = true) {
    auto r = normalize_constructor_fields(as_dict(input), allow_symbolic);
    if (!r) return "error: " + r.error();
    return hex_of(Bytes(r->to_bytes().begin(), r->to_bytes().end()));
}

const Bytes kEmptyDict = hex("24 00");
const Bytes kArray = hex("28 02 07 00");
const Bytes kSet = hex("60 02 08 01");
const Bytes kInt5 = hex("0a 05 00 00 00");
const Bytes kSymbolic = hex("3e 07 00");
const Bytes kNil = hex("07 00");

const std::string kInvalidType = " ends with '_' but has invalid value type. Underscore-suffixed fields must be Arrays, Sets, or empty Dicts.";

}  // namespace

TEST(ConstructorFields, Normalization) {
    struct Case { const char* what; Bytes input; bool allow_symbolic; std::string want; };
    const Case cases[] = {
        {"empty", dict1({}), true, "24 00"},
        {"empty dict becomes empty set", dict1(cat({str("tags_"), kEmptyDict})), true,
         hex_of(dict1(cat({str("tags_"), hex("60 00")})))},
        {"array and set stay", dict1(cat({str("a_"), kArray, str("s_"), kSet})), true,
         hex_of(dict1(cat({str("a_"), kArray, str("s_"), kSet})))},
        {"non-empty dict", dict1(cat({str("tags_"), dict1(cat({str("a"), kNil}))})), true,
         "error: Field 'tags_' ends with '_' but has non-empty Dict value. Underscore-suffixed fields must be Arrays, Sets, or empty Dicts."},
        {"integer", dict1(cat({str("x_"), kInt5})), true, "error: Field 'x_'" + kInvalidType},
        {"two underscores", dict1(cat({str("a__"), kArray})), true,
         "error: Invalid field name 'a__': field names can have at most one trailing underscore"},
        {"only underscores", dict1(cat({str("__"), kNil})), true,
         "error: Invalid field name '__': field names can have at most one trailing underscore"},
        {"one underscore alone", dict1(cat({str("_"), kNil})), true, "error: Field '_'" + kInvalidType},
        {"one underscore alone, set", dict1(cat({str("_"), kSet})), true, hex_of(dict1(cat({str("_"), kSet})))},
        {"empty key", dict1(cat({str(""), kInt5})), true, hex_of(dict1(cat({str(""), kInt5})))},
        {"underscores before the end", dict1(cat({str("a__b"), kInt5, str("x_\xc3\xa9"), kNil})), true,
         hex_of(dict1(cat({str("a__b"), kInt5, str("x_\xc3\xa9"), kNil})))},
        {"integer key after a good item", dict1(cat({str("a"), kNil, kInt5, kNil})), true,
         "error: Field names must be strings"},
        {"first failure wins", dict1(cat({str("x_"), kInt5, kInt5, kNil})), true, "error: Field 'x_'" + kInvalidType},
        {"symbolic allowed", dict1(cat({str("e_"), kSymbolic})), true, hex_of(dict1(cat({str("e_"), kSymbolic})))},
        {"symbolic refused", dict1(cat({str("e_"), kSymbolic})), false, "error: Field 'e_'" + kInvalidType},
        {"long string key stays long", dict1(cat({hex("13 03 00 00 00 00 00 00 00 61 62 63"), kNil})), true,
         hex_of(dict1(cat({hex("13 03 00 00 00 00 00 00 00 61 62 63"), kNil})))},
        {"dict2 input", dict2(cat({str("b"), kNil, str("a_"), kEmptyDict})), true,
         hex_of(dict1(cat({str("b"), kNil, str("a_"), hex("60 00")})))},
        {"dict3 input in item order", dict3(cat({str("z"), kNil, str("a"), kInt5}), 2), true,
         hex_of(dict1(cat({str("z"), kNil, str("a"), kInt5})))},
        {"empty dict3 value", dict1(cat({str("t_"), dict3({}, 0)})), true, hex_of(dict1(cat({str("t_"), hex("60 00")})))},
        {"non-empty dict3 value", dict1(cat({str("t_"), dict3(cat({str("a"), kNil}), 1)})), true,
         "error: Field 't_' ends with '_' but has non-empty Dict value. Underscore-suffixed fields must be Arrays, Sets, or empty Dicts."},
    };
    for (const auto& c : cases) EXPECT_EQ(result_of(c.input, c.allow_symbolic), c.want) << c.what;
}

TEST(ConstructorFields, LargeResultTakesTheLongForm) {
    Bytes items;
    for (int i = 0; i < 40; ++i) items = cat({items, str("field" + std::to_string(i)), kInt5});
    const Bytes input = dict2(items);
    auto r = normalize_constructor_fields(as_dict(input), false);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->which(), DictMember::Dict2);
    EXPECT_EQ(Bytes(r->to_bytes().begin(), r->to_bytes().end()), input);
}
