#pragma once
// The system's text forms, byte for byte: debug-quoted strings and characters, float display
// and debug forms from the shortest round-trip digits, exact decimal expansions of floats,
// 128-bit integers, and the option, struct, tuple and list debug forms.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qel::kit {

// "…" with \" \\ \n \r \t \0 escaped, and \u{..} for characters that do not print
// (controls, format characters, separators other than the space, unassigned and private-use
// code points, and combining marks that extend a grapheme).
std::string debug_str(std::string_view utf8);
void append_debug_str(std::string& out, std::string_view utf8);
// '…' for one character: as debug_str, but the single quote is escaped and the double is not.
std::string debug_char(char32_t c);

// Display form: shortest round-trip digits laid out without an exponent
// (1.0 → "1", 2^65 → "36893488147419103000", 1e-7 → "0.0000001").
std::string display_f64(double v);
std::string display_f32(float v);
// Debug form: as display but always with a fractional part ("1.0"), and in exponent form
// outside [1e-4, 1e16) ("1e16", "1.5e-7").
std::string debug_f64(double v);
std::string debug_f32(float v);
// The exact decimal value with `precision` digits after the point (1e23, 0 → "99999999999999991611392").
std::string exact_fixed_f64(double v, int precision);

std::string to_string_i128(__int128 v);
std::string to_string_u128(unsigned __int128 v);

// "Some(<inner>)" or "None", given the inner value's debug text.
std::string debug_option(const std::optional<std::string>& inner_debug);

// Builders for the struct, tuple and list debug forms, fed with the fields' debug texts:
//   DebugStruct("Point").field("x", "1").field("y", "2").finish()  → Point { x: 1, y: 2 }
//   DebugTuple("Some").field("1").finish()                          → Some(1)
//   DebugTuple("").field("1").finish()                              → (1,)
//   DebugList().entry("1").entry("2").finish()                      → [1, 2]
class DebugStruct {
public:
    explicit DebugStruct(std::string_view name) : out_(name) {}
    DebugStruct& field(std::string_view name, std::string_view value_debug);
    std::string finish();

private:
    std::string out_;
    bool has_fields_ = false;
};

class DebugTuple {
public:
    explicit DebugTuple(std::string_view name) : out_(name), anonymous_(name.empty()) {}
    DebugTuple& field(std::string_view value_debug);
    std::string finish();

private:
    std::string out_;
    bool anonymous_;
    int fields_ = 0;
};

class DebugList {
public:
    DebugList() : out_("[") {}
    DebugList& entry(std::string_view value_debug);
    std::string finish();

private:
    std::string out_;
    bool has_entries_ = false;
};

}  // namespace qel::kit
