// The checks of the contiguous containers (arrays, sets, Dict1 and Dict2): one walk over the
// payload with the bounded sizer, then the layout's own iterators and length against that walk.
#include <fmt/format.h>

#include <string>
#include <vector>

#include "layout_types/array_iterators.hpp"
#include "layout_types/container_walkers.hpp"
#include "layout_types/header_codes.hpp"
#include "qel_functions/inspection/validate_layout.hpp"
#include "qel_functions/inspection/validation_support.hpp"
#include "various/equality.hpp"
#include "various/memory/error_builder.hpp"

namespace qel::qel_functions::inspection {

using namespace layout_types;
using various::memory::build_error_without_uid;
using various::memory::DictMut_;

namespace {

enum class Family { Array, Set, Dict };

struct Container {
    const char* name;     // as the reports name the layout
    std::uint8_t code;    // the header code the check expects
    bool long_form;       // a u64 payload length at 1 (else a u8)
    Family family;
};

constexpr Container kArray1{"Array1", 0x28, false, Family::Array};
constexpr Container kArray2{"Array2", 0x29, true, Family::Array};
constexpr Container kSet1{"Set1", 0x60, false, Family::Set};
constexpr Container kSet2{"Set2", 0x61, true, Family::Set};
constexpr Container kDict1{"Dict1", 0x24, false, Family::Dict};
constexpr Container kDict2{"Dict2", 0x25, true, Family::Dict};

Any0_ report(std::string_view kind, auto&& fill) { return Any0_::from(build_error_without_uid(kind, fill)); }

Any0_ invalid_size(const Container& c, std::uint64_t wrapped) {
    const std::string what = c.family == Family::Dict
                                 ? fmt::format("{} bytes is less than minimum size of 9 (header + u64 size)", wrapped)
                                 : fmt::format("{} bytes is less than minimum size of 9", wrapped);
    return report("InvalidSize", [&](DictMut_ d) { return std::move(d).insert("size", wrapped).insert("what", what); });
}

// The walk's result: every element decoded in place (kept for the duplicate checks) and, for a
// dict, whether filler stood between a key and its value.
struct Walk {
    std::vector<Any0_> elements;
    std::size_t count = 0;
};

// Walks the payload [0, L) at `data`. Filler blocks are skipped as the iterators skip them; one
// that runs past the payload is reported like an element that does.
std::expected<Walk, Any0_> walk(const Container& c, const std::uint8_t* data, std::uint64_t len) {
    Walk w;
    std::uint64_t p = 0;
    std::int32_t i = 0;
    auto exceeds = [&](std::uint64_t size) {
        return report("ElementExceedsBounds", [&](DictMut_ d) {
            return std::move(d)
                .insert("element_index", i)
                .insert("offset", p)
                .insert("element_size", size)
                .insert("data_section_size", len)
                .insert("what", fmt::format("element at offset {} with size {} would extend beyond data section (size {})",
                                            p, size, len));
        });
    };
    while (p < len) {
        const std::uint8_t* at = data + p;
        const std::uint64_t avail = len - p;
        if (is_filler(at[0])) {
            const std::uint64_t n = filler_length(at, avail);
            if (n == 0) return std::unexpected(exceeds(at[0] == 2 ? 2 : 9));
            if ((at[0] == 2 && n < 2) || (at[0] == 3 && n < 9)) {
                return std::unexpected(report("InvalidSpaceBlockSize", [&](DictMut_ d) {
                    return std::move(d)
                        .insert("offset", p)
                        .insert("type_", at[0] == 2 ? "SpaceU8" : "SpaceU64")
                        .insert("declared", n)
                        .insert("what", fmt::format("space block at offset {} declares {} bytes, below its own header", p, n));
                }));
            }
            if (n > avail) return std::unexpected(exceeds(n));
            // The dict iterators read a value right after its key: filler there breaks every pair after.
            if (c.family == Family::Dict && w.count % 2 == 1) {
                const std::int32_t count = static_cast<std::int32_t>(w.count);
                return std::unexpected(report("UnpairedKeyValue", [&](DictMut_ d) {
                    return std::move(d).insert("element_count", count).insert(
                        "what", fmt::format("dict key before offset {} is followed by a space block, not by its value", p));
                }));
            }
            p += n;
            continue;
        }
        auto e = declared_size(at, avail);
        if (!e) {
            const std::uint8_t found = e.error();
            return std::unexpected(report("InvalidHeaderCode", [&](DictMut_ d) {
                return std::move(d)
                    .insert("element_index", i)
                    .insert("offset", p)
                    .insert("found", found)
                    .insert("what", fmt::format("element at offset {} begins with {}, which is no header code", p, hex_byte(found)));
            }));
        }
        if (*e > avail) return std::unexpected(exceeds(*e));
        const Any0_ element = qel_value_from_pointer_no_copy(at);
        const std::uint64_t a = element.to_bytes().size();
        if (a != *e) {
            return std::unexpected(report("ElementSizeMismatch", [&](DictMut_ d) {
                return std::move(d)
                    .insert("element_index", i)
                    .insert("offset", p)
                    .insert("calculated_size", *e)
                    .insert("actual_size", a)
                    .insert("what", fmt::format("element {} size mismatch: size_of_qelvalue_at_ptr gave {} but to_bytes gave {}",
                                                i, *e, a));
            }));
        }
        if (c.family != Family::Array) w.elements.push_back(element);
        ++w.count;
        p += a;
        ++i;
    }
    return w;
}

// The number of elements a second walk with the sizer alone finds (filler skipped); the first
// walk has bounded every step already.
std::uint64_t manual_count(const std::uint8_t* data, std::uint64_t len) {
    std::uint64_t n = 0;
    for (std::uint64_t p = 0; p < len;) {
        if (is_filler(data[p])) {
            p += filler_length(data + p, len - p);
            continue;
        }
        p += *declared_size(data + p, len - p);
        ++n;
    }
    return n;
}

template <class It>
std::uint64_t count_of(It it) {
    std::uint64_t n = 0;
    while (it.next()) ++n;
    return n;
}

Any0_ check_sequence(const Container& c, const std::uint8_t* data, std::uint64_t len, const Walk& w) {
    if (c.family == Family::Set) {
        for (std::uint64_t i = 0; i < w.elements.size(); ++i)
            for (std::uint64_t j = i + 1; j < w.elements.size(); ++j)
                if (various::semantic_equal(w.elements[i], w.elements[j]))
                    return report("DuplicateElement", [&](DictMut_ d) {
                        return std::move(d)
                            .insert("first_occurrence_index", i)
                            .insert("duplicate_occurrence_index", j)
                            .insert("what", fmt::format("duplicate element found at positions {} and {} in set", i, j));
                    });
    }
    const std::uint64_t iterated = c.family == Family::Array ? count_of(ArrayIterator::contiguous(data, data + len))
                                                             : count_of(IteratorArray1(data, data + len));
    const std::uint64_t manual = manual_count(data, len);
    if (iterated != manual)
        return report("IteratorCountMismatch", [&](DictMut_ d) {
            return std::move(d)
                .insert("iterator_count", iterated)
                .insert("manual_count", manual)
                .insert("what", fmt::format("iterator produced {} elements but manual parsing found {}", iterated, manual));
        });
    const std::uint64_t length = count_of(IteratorArrayPtr(data, data + len));
    if (length != iterated)
        return report("LengthMethodMismatch", [&](DictMut_ d) {
            return std::move(d)
                .insert("length_method", length)
                .insert("iterator_count", iterated)
                .insert("what", fmt::format("length() returned {} but iterator produced {}", length, iterated));
        });
    return nil_value();
}

Any0_ check_dict(std::uint64_t (*dict_length)(const std::uint8_t*), const std::uint8_t* start, const std::uint8_t* data, std::uint64_t len, const Walk& w) {
    if (w.count % 2 != 0) {
        const std::int32_t count = static_cast<std::int32_t>(w.count);
        return report("UnpairedKeyValue", [&](DictMut_ d) {
            return std::move(d).insert("element_count", count).insert(
                "what", fmt::format("dict has {} elements (odd number) - keys and values must pair", count));
        });
    }
    const std::uint64_t pairs = w.count / 2;
    for (std::uint64_t i = 0; i < pairs; ++i)
        for (std::uint64_t j = i + 1; j < pairs; ++j)
            if (various::semantic_equal(w.elements[2 * i], w.elements[2 * j]))
                return report("DuplicateKey", [&](DictMut_ d) {
                    return std::move(d)
                        .insert("first_occurrence_index", i)
                        .insert("duplicate_occurrence_index", j)
                        .insert("what", fmt::format("duplicate key found at positions {} and {} in dict", i, j));
                });
    const DictItemRegion region{start, data, data + len};
    auto mismatch = [&](std::string_view kind, std::string_view method, std::string_view produced, std::uint64_t n) {
        return report(kind, [&](DictMut_ d) {
            return std::move(d)
                .insert(fmt::format("{}_count", method), n)
                .insert("expected_count", pairs)
                .insert("what", fmt::format("{}() produced {} {} but expected {}", method, n, produced, pairs));
        });
    };
    const std::uint64_t items = count_of(IteratorItemsDict1(region));
    if (items != pairs) return mismatch("ItemsIteratorMismatch", "items", "pairs", items);
    const std::uint64_t keys = count_of(IteratorKeysDict1(region));
    if (keys != pairs) return mismatch("KeysIteratorMismatch", "keys", "keys", keys);
    const std::uint64_t values = count_of(IteratorValuesDict1(region));
    if (values != pairs) return mismatch("ValuesIteratorMismatch", "values", "values", values);
    const std::uint64_t length = dict_length(start);
    if (length != keys)
        return report("LengthMethodMismatch", [&](DictMut_ d) {
            return std::move(d)
                .insert("length_result", length)
                .insert("keys_count", keys)
                .insert("what", fmt::format("length() returned {} but keys().count() gave {}", length, keys));
        });
    return nil_value();
}

Any0_ validate(const Container& c, const std::array<std::uint8_t, 9>& handle,
               std::uint64_t (*dict_length)(const std::uint8_t*) = nullptr) {
    if (c.family == Family::Dict) {
        if (handle[0] != kStoredElsewhere) {
            const std::uint8_t found = handle[0];
            return report("InvalidWrapperHeader", [&](DictMut_ d) {
                return std::move(d)
                    .insert("expected", std::uint8_t{0xff})
                    .insert("found", found)
                    .insert("what", fmt::format("{} wrapper must use StoredElsewhere header (0xff), got {}", c.name, hex_byte(found)));
            });
        }
    }
    const std::uint8_t* p = stored_address(handle.data());
    if (c.family == Family::Dict && p == nullptr)
        return report("NullPointer", [&](DictMut_ d) {
            return std::move(d).insert(
                "what", fmt::format("{} wrapper contains null pointer - cannot access actual dict data", c.name));
        });
    const std::uint64_t len = c.long_form ? read_le_u64(p + 1) : p[1];
    const std::uint64_t head = c.long_form ? 9 : 2;
    // 9 + L below 9 after wrap-around: a length no value can have.
    const std::uint64_t wrapped = 9 + len;
    const bool bad_size = c.long_form && wrapped < 9;
    if (bad_size && c.family == Family::Dict) return invalid_size(c, wrapped);
    if (p[0] != c.code) {
        const std::uint8_t found = p[0];
        return report("InvalidHeaderCode", [&](DictMut_ d) {
            return std::move(d)
                .insert("expected", c.code)
                .insert("found", found)
                .insert("what", fmt::format("expected {} header code 0x{:02x}, got {}", c.name, c.code, hex_byte(found)));
        });
    }
    if (bad_size) return invalid_size(c, wrapped);
    const std::uint8_t* data = p + head;
    auto w = walk(c, data, len);
    if (!w) return w.error();
    if (c.family == Family::Dict) return check_dict(dict_length, p, data, len, *w);
    return check_sequence(c, data, len, *w);
}

}  // namespace

Any0_ validate_array1(const Array1_& a) { return validate(kArray1, a.bytes); }
Any0_ validate_array2(const Array2_& a) { return validate(kArray2, a.bytes); }
Any0_ validate_set1(const Set1_& s) { return validate(kSet1, s.bytes); }
Any0_ validate_set2(const Set2_& s) { return validate(kSet2, s.bytes); }
Any0_ validate_dict1(const Dict1_& d) {
    return validate(kDict1, d.bytes, [](const std::uint8_t* p) -> std::uint64_t { return Dict1_::at(p).length(); });
}
Any0_ validate_dict2(const Dict2_& d) {
    return validate(kDict2, d.bytes, [](const std::uint8_t* p) -> std::uint64_t { return Dict2_::at(p).length(); });
}

}  // namespace qel::qel_functions::inspection
