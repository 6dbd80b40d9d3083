// Text dressed for display: terminal colours and styles (SGR escape sequences), and letters
// swapped for the look-alike characters of a styled alphabet.
#include <unicode/utf8.h>

#include <algorithm>
#include <array>
#include <initializer_list>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "fx/codebase_manager/compiled_method.hpp"
#include "kit/panic.hpp"
#include "qel_functions/strings/case_styles.hpp"
#include "kit/utf8.hpp"

namespace {

using qel::layout_types::String_;

struct Colour {
    std::string_view name;
    std::string_view first;   // parameters of the first sequence
    std::string_view second;  // of the second one, empty when there is none
};

// Foreground colours, background colours (each with a foreground that stays readable on it),
// and the bold forms (bold, then the colour).
constexpr std::array kColours = std::to_array<Colour>({
    {"red", "31", ""}, {"green", "32", ""}, {"yellow", "33", ""}, {"blue", "34", ""}, {"magenta", "35", ""},
    {"cyan", "36", ""}, {"white", "37", ""}, {"black", "30", ""}, {"pink", "95", ""}, {"gold", "93", ""},
    {"orange", "91", ""},
    {"bright_red", "38;5;196", ""}, {"bright_green", "38;5;46", ""}, {"bright_yellow", "38;5;226", ""},
    {"bright_blue", "38;5;21", ""}, {"bright_magenta", "38;5;201", ""}, {"bright_cyan", "38;5;51", ""},
    {"bright_white", "38;5;15", ""}, {"bright_black", "38;5;8", ""}, {"bright_pink", "38;5;213", ""},
    {"bright_gold", "38;5;220", ""}, {"bright_orange", "38;5;208", ""},
    {"laser_red", "38;2;255;0;0", ""}, {"laser_green", "38;2;0;255;0", ""}, {"laser_blue", "38;2;0;100;255", ""},
    {"laser_cyan", "38;2;0;255;255", ""}, {"laser_pink", "38;2;255;20;147", ""},
    {"laser_white", "38;2;255;255;255", ""}, {"laser_yellow", "38;2;255;255;0", ""},
    {"laser_orange", "38;2;255;69;0", ""}, {"laser_magenta", "38;2;255;0;255", ""},
    {"lime", "38;5;118", ""}, {"electric_blue", "38;5;27", ""}, {"electric_lime", "38;2;50;255;50", ""},
    {"hot_pink", "38;5;198", ""}, {"deep_pink", "38;2;255;20;147", ""}, {"violet", "38;5;129", ""},
    {"turquoise", "38;5;80", ""}, {"sky_blue", "38;2;135;206;250", ""}, {"fire_orange", "38;2;255;69;0", ""},
    {"neon_green", "38;5;46", ""}, {"neon_blue", "38;5;21", ""}, {"neon_pink", "38;5;213", ""},

    {"bg_red", "41", "37"}, {"bg_green", "42", "30"}, {"bg_yellow", "43", "30"}, {"bg_blue", "44", "37"},
    {"bg_magenta", "45", "37"}, {"bg_cyan", "46", "30"}, {"bg_white", "47", "30"}, {"bg_black", "40", "37"},
    {"bg_orange", "101", "30"}, {"bg_gold", "103", "30"}, {"bg_pink", "105", "30"},
    {"bg_bright_red", "48;5;196", "38;5;15"}, {"bg_bright_green", "48;5;46", "38;5;0"},
    {"bg_bright_yellow", "48;5;226", "38;5;0"}, {"bg_bright_blue", "48;5;21", "38;5;15"},
    {"bg_bright_magenta", "48;5;201", "38;5;15"}, {"bg_bright_cyan", "48;5;51", "38;5;0"},
    {"bg_bright_pink", "48;5;213", "38;5;0"}, {"bg_bright_gold", "48;5;220", "38;5;0"},
    {"bg_bright_orange", "48;5;208", "38;5;0"}, {"bg_electric_blue", "48;5;27", "38;5;15"},
    {"bg_hot_pink", "48;5;198", "38;5;0"},

    {"bold_red", "1", "31"}, {"bold_green", "1", "32"}, {"bold_yellow", "1", "33"}, {"bold_blue", "1", "34"},
    {"bold_magenta", "1", "35"}, {"bold_cyan", "1", "36"}, {"bold_white", "1", "37"}, {"bold_pink", "1", "95"},
    {"bold_gold", "1", "93"}, {"bold_orange", "1", "91"}, {"bold_lime", "1", "38;5;118"},
    {"bold_violet", "1", "38;5;129"}, {"bold_hot_pink", "1", "38;5;198"}, {"bold_bright_red", "1", "38;5;196"},
    {"bold_bright_green", "1", "38;5;46"}, {"bold_bright_yellow", "1", "38;5;226"},
    {"bold_bright_blue", "1", "38;5;21"}, {"bold_bright_magenta", "1", "38;5;201"},
    {"bold_bright_cyan", "1", "38;5;51"}, {"bold_bright_pink", "1", "38;5;213"},
    {"bold_bright_gold", "1", "38;5;220"}, {"bold_bright_orange", "1", "38;5;208"},
    {"bold_laser_red", "1", "38;2;255;0;0"}, {"bold_laser_green", "1", "38;2;0;255;0"},
    {"bold_laser_yellow", "1", "38;2;255;255;0"}, {"bold_laser_blue", "1", "38;2;0;100;255"},
    {"bold_laser_cyan", "1", "38;2;0;255;255"}, {"bold_laser_magenta", "1", "38;2;255;0;255"},
    {"bold_fire_orange", "1", "38;2;255;69;0"}, {"bold_electric_blue", "1", "38;5;27"},
    {"bold_electric_lime", "1", "38;2;50;255;50"},
});
static_assert(kColours.size() == 96);

std::string sgr(std::string_view parameters) { return fmt::format("\x1b[{}m", parameters); }

String_ wrapped(std::string_view opening, std::string_view text) {
    std::string out(opening);
    out.append(text);
    out.append(sgr("0"));
    return String_::new_(out);
}

using qel::kit::append_utf8;

struct Exception {
    char from;
    char32_t to;
};

// One styled alphabet: where 'A', 'a' and '0' go (0 keeps that class unchanged) and the letters
// whose styled form lives outside the run.
struct Alphabet {
    char32_t upper, lower, digit;
    std::initializer_list<Exception> exceptions;
};

String_ restyled(std::string_view text, const Alphabet& alphabet, bool fullwidth = false) {
    std::string out;
    out.reserve(text.size() * 4);
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0x80) {  // bytes of other characters are copied as they stand
            out.push_back(c);
            continue;
        }
        const auto e = std::find_if(alphabet.exceptions.begin(), alphabet.exceptions.end(),
                                    [c](const Exception& x) { return x.from == c; });
        if (e != alphabet.exceptions.end()) append_utf8(out, e->to);
        else if (c >= 'A' && c <= 'Z' && alphabet.upper) append_utf8(out, alphabet.upper + (c - 'A'));
        else if (c >= 'a' && c <= 'z' && alphabet.lower) append_utf8(out, alphabet.lower + (c - 'a'));
        else if (c >= '0' && c <= '9' && alphabet.digit) append_utf8(out, alphabet.digit + (c - '0'));
        else if (fullwidth && c >= '!' && c <= '~') append_utf8(out, 0xFF01 + (c - '!'));
        else if (fullwidth && c == ' ') append_utf8(out, 0x3000);
        else out.push_back(c);
    }
    return String_::new_(out);
}

}  // namespace

QEL_COMPILED_METHOD(colorize, 2d18323597155793179d, 782c45cda050685f76f3, String_, (String_, text), (String_, color)) {
    const std::string name = qel::qel_functions::strings::lower_case(color.as_str());
    const auto c = std::find_if(kColours.begin(), kColours.end(), [&](const Colour& x) { return x.name == name; });
    if (c == kColours.end())
        qel::panic(fmt::format(
            "in 'colorize': Unknown color '{}'. Available: Basic (red, green, yellow, blue, magenta, cyan, white, "
            "black, pink, gold, orange), Bright (bright_*), Laser (laser_*), Special (lime, electric_blue, hot_pink, "
            "violet, turquoise, fire_orange, electric_lime, deep_pink, sky_blue, neon_*), Backgrounds (bg_*), Bold "
            "(bold_*)",
            name));
    std::string opening = sgr(c->first);
    if (!c->second.empty()) opening += sgr(c->second);
    return wrapped(opening, text.as_str());
}
QEL_COMPILED_METHOD(strikethrough, 04fae7af3e75483e3ec6, f03a69733fb5ff6996a9, String_, (String_, text)) {
    return wrapped(sgr("9"), text.as_str());
}
QEL_COMPILED_METHOD(underline, 45f47c14e1e43dc8daac, d21120f34425d0eef142, String_, (String_, text)) {
    return wrapped(sgr("4"), text.as_str());
}

QEL_COMPILED_METHOD(to_bold, b245772229e75fc22133, db4fc2d365bfedfa186d, String_, (String_, text)) {
    return restyled(text.as_str(), {0x1D400, 0x1D41A, 0x1D7CE, {}});
}
QEL_COMPILED_METHOD(to_italic, 495f7421f88190db4b68, 0d93958432076405329c, String_, (String_, text)) {
    return restyled(text.as_str(), {0x1D608, 0x1D622, 0, {}});
}
// The script and Fraktur letters missing from the mathematical runs are taken from the
// letterlike symbols and the mathematical italic letters.
QEL_COMPILED_METHOD(to_script, ad625b2211bd16ef7fab, 3cff9b26f2ee32875589, String_, (String_, text)) {
    return restyled(text.as_str(), {0x1D49C, 0x1D4B6, 0,
                                    {{'B', 0x1D4B7}, {'E', 0x1D438}, {'F', 0x1D4BB}, {'H', 0x1D4BD}, {'I', 0x1D43C},
                                     {'L', 0x1D43F}, {'M', 0x1D440}, {'R', 0x1D445}, {'e', 0x1D452}, {'g', 0x1D454},
                                     {'o', 0x1D45C}}});
}
QEL_COMPILED_METHOD(to_fraktur, 5fdb750dc87eb41aedbe, 8f400ff8da22d07c14b2, String_, (String_, text)) {
    return restyled(text.as_str(),
                    {0x1D504, 0x1D51E, 0, {{'C', 0x212D}, {'H', 0x210C}, {'I', 0x2111}, {'R', 0x211C}, {'Z', 0x2128}}});
}
QEL_COMPILED_METHOD(to_monospace, b0c6acc2965c5fe39d19, 187ef4632e063bc74dd2, String_, (String_, text)) {
    return restyled(text.as_str(), {0x1D670, 0x1D68A, 0x1D7F6, {}});
}
QEL_COMPILED_METHOD(to_fullwidth, ade2d3b17eead2d12d6f, 3011a6782817e616a71b, String_, (String_, text)) {
    return restyled(text.as_str(), {0xFF21, 0xFF41, 0xFF10, {}}, true);
}
