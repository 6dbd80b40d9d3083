#!/usr/bin/env python3
"""Generates the C++ layout catalogue from src/layout_types/catalogue.

Input:  layouts.tsv (one row per layout type, in handle-variant order) and orders.txt (the kind
        variants, union member orders and named union constants).
Output: catalogue_generated.hpp / .cpp and layout_handles_generated.hpp in the given directory.
Usage:  gen_catalogue.py CATALOGUE_DIR OUT_DIR MEMBERS_DIR

Standard library only.
"""
import re
import sys
from pathlib import Path

# Header codes that are not layouts: filler blocks, graph-reference markers and the handle marker.
EXTRA_HEADER_CODES = [
    ("UnwrittenBlock", 0), ("Space1Byte", 1), ("SpaceU8", 2), ("SpaceU64", 3),
    ("EntityUidGRef", 57), ("EntityLocalIDGRef", 58), ("StoredElsewhere", 255),
]


def parse_layouts(path):
    rows = []
    for line in Path(path).read_text().splitlines():
        if not line.strip() or line.startswith("#"):
            continue
        variant, name, header, held, size = line.split("\t")
        assert name.endswith("_"), name
        if "/" in header:
            fam, sub = (int(x) for x in header.split("/"))
            hdr = (fam, sub)
        else:
            hdr = (int(header),)
        rows.append(dict(variant=int(variant), name=name[:-1], header=hdr,
                         inline=held == "inline", size=size))
    assert [r["variant"] for r in rows] == list(range(len(rows)))
    names = [r["name"] for r in rows]
    assert len(set(names)) == len(names)
    return rows


def parse_orders(path):
    kinds, unions, named, registers = [], {}, [], {}
    for line in Path(path).read_text().splitlines():
        if not line.strip() or line.startswith("#"):
            continue
        if line.startswith("kind "):
            _, var, what, target = line.split()
            kinds.append((var, what, target))
        elif line.startswith("union "):
            head, members = line[len("union "):].split(":")
            unions[head.strip()] = members.split()
        elif line.startswith("named "):
            head, members = line[len("named "):].split(":")
            const, attr = head.split()
            named.append((const, attr, members.split()))
        else:
            head, members = line.split(":")
            registers[head.strip()] = members.split()
    return kinds, unions, named, registers


def size_expr(rule, p="p"):
    """C++ expression for the total size of the value at `p` under one size rule."""
    if rule == "nyi":
        return None
    if re.fullmatch(r"\d+", rule):
        return f"{rule}u"
    m = re.fullmatch(r"(\d+)\+u(\d+)@(\d+)", rule)
    if m:
        return f"std::size_t({m[1]}) + std::size_t(read_le_u{m[2]}({p} + {m[3]}))"
    m = re.fullmatch(r"u(\d+)@(\d+)", rule)
    if m:
        return f"std::size_t(read_le_u{m[1]}({p} + {m[2]}))"
    m = re.fullmatch(r"(\d+)\+value", rule)
    if m:
        return f"{m[1]}u + size_of_qelvalue_at_ptr({p} + {m[1]})"
    m = re.fullmatch(r"(\d+)\+value\+value", rule)
    if m:
        return (f"[&] {{ std::size_t first = size_of_qelvalue_at_ptr({p} + {m[1]}); "
                f"return {m[1]}u + first + size_of_qelvalue_at_ptr({p} + {m[1]} + first); }}()")
    raise ValueError(rule)


def size_rule_init(rule):
    """C++ initialiser of a SizeRule."""
    if rule == "nyi":
        return "{SizeKind::NotYetImplemented, 0, 0, 0}"
    if re.fullmatch(r"\d+", rule):
        return f"{{SizeKind::Fixed, {rule}, 0, 0}}"
    m = re.fullmatch(r"(\d+)\+u(\d+)@(\d+)", rule)
    if m:
        return f"{{SizeKind::LengthField, {m[1]}, {int(m[2]) // 8}, {m[3]}}}"
    m = re.fullmatch(r"u(\d+)@(\d+)", rule)
    if m:
        return f"{{SizeKind::WholeSize, 0, {int(m[1]) // 8}, {m[2]}}}"
    m = re.fullmatch(r"(\d+)\+value", rule)
    if m:
        return f"{{SizeKind::Nested, {m[1]}, 0, 0}}"
    m = re.fullmatch(r"(\d+)\+value\+value", rule)
    if m:
        return f"{{SizeKind::TwoNested, {m[1]}, 0, 0}}"
    raise ValueError(rule)


def main():
    src, out = Path(sys.argv[1]), Path(sys.argv[2])
    layouts = parse_layouts(src / "layouts.tsv")
    kinds, unions, named, registers = parse_orders(src / "orders.txt")
    by_name = {r["name"]: r for r in layouts}
    one_byte = sorted((r for r in layouts if len(r["header"]) == 1), key=lambda r: r["header"])
    two_byte = sorted((r for r in layouts if len(r["header"]) == 2), key=lambda r: r["header"])
    families = sorted({r["header"][0] for r in two_byte})

    # Consistency checks: every layout belongs to exactly one kind; unions name real layouts.
    covered = []
    for var, what, target in kinds:
        if what == "union":
            covered += [m[:-1] for m in unions[target]]
        else:
            covered.append(target[:-1])
    assert sorted(covered) == sorted(by_name), "kind table must cover every layout once"
    for const, attr, members in named:
        for m in members:
            assert m in by_name, (const, m)
    for u, members in unions.items():
        for m in members:
            assert m[:-1] in by_name, (u, m)

    h = []
    w = h.append
    w("// Generated by tools/gen_catalogue.py from src/layout_types/catalogue. Do not edit.")
    w("#pragma once")
    w("#include <array>\n#include <cstddef>\n#include <cstdint>\n#include <string_view>\n")
    w("namespace qel::layout_types {\n")
    w("// One-byte header codes: the value codes, the filler-block codes and the handle marker.")
    w("enum class HeaderCode : std::uint8_t {")
    codes = [(r["name"], r["header"][0]) for r in one_byte] + EXTRA_HEADER_CODES
    for name, code in sorted(codes, key=lambda c: c[1]):
        w(f"    {name} = {code},")
    w("};\n")
    w("// Two-byte headers: family + 256 * sub-code, so that the family byte is stored first.")
    w("enum class HeaderCode2 : std::uint16_t {")
    for r in two_byte:
        f, s = r["header"]
        w(f"    {r['name']} = {f + 256 * s},  // {f}/{s}")
    w("};\n")
    w(f"inline constexpr std::size_t kLayoutCount = {len(layouts)};")
    w(f"inline constexpr std::size_t kHeaderCode2Count = {len(two_byte)};")
    w(f"inline constexpr std::array<std::uint8_t, {len(families)}> kFamilyBytes = {{"
      + ", ".join(map(str, families)) + "};\n")
    w("// The variants of the universal value handle, one per layout type. Variant numbers are")
    w("// not header codes.")
    w("enum class Any0Variant : std::uint8_t {")
    for r in layouts:
        w(f"    {r['name']} = {r['variant']},")
    w("};\n")
    w("// How a value's total size follows from its bytes.")
    w("enum class SizeKind : std::uint8_t {")
    w("    Fixed,          // base")
    w("    LengthField,    // base + the field (width bytes at offset)")
    w("    WholeSize,      // the field (width bytes at offset) holds the whole size")
    w("    Nested,         // base + size of the value at base")
    w("    TwoNested,      // base + size of the value at base + size of the value after it")
    w("    NotYetImplemented,")
    w("};")
    w("struct SizeRule { SizeKind kind; std::uint8_t base; std::uint8_t width; std::uint8_t offset; };\n")
    w("struct LayoutInfo {")
    w("    std::string_view name;     // without the trailing underscore")
    w("    std::uint8_t header0;      // one-byte code, or the family byte")
    w("    std::uint8_t header1;      // sub-code of a two-byte header, else 0")
    w("    bool two_byte;")
    w("    std::uint8_t inline_size;  // fixed size of a layout held inline in the handle, else 0")
    w("    SizeRule size;")
    w("};")
    w("extern const std::array<LayoutInfo, kLayoutCount> kLayouts;\n")
    w("// Variant of a one-byte value code, or 255 when the byte is not one.")
    w("extern const std::array<std::uint8_t, 256> kVariantOfHeader1;")
    w("// Variant of a two-byte header, or 255 when the pair is not in the table.")
    w("std::uint8_t variant_of_header2(std::uint8_t family, std::uint8_t sub) noexcept;")
    w("bool is_family_byte(std::uint8_t b) noexcept;")
    w("std::size_t size_of_qelvalue_at_ptr(const std::uint8_t* p);\n")

    w("// Kinds: the variants of the kind-level handle, in order.")
    w("enum class Any1Variant : std::uint8_t {")
    for i, (var, what, target) in enumerate(kinds):
        w(f"    {var} = {i},  // {what} {target}")
    w("};")
    w(f"inline constexpr std::size_t kKindCount = {len(kinds)};")
    kind_of = {}
    for i, (var, what, target) in enumerate(kinds):
        members = unions[target] if what == "union" else [target]
        for m in members:
            kind_of[by_name[m[:-1]]["variant"]] = var
    w("// The kind of each layout, by handle variant.")
    w(f"inline constexpr std::array<Any1Variant, kLayoutCount> kKindOfVariant = {{" +
      ", ".join(f"Any1Variant::{kind_of[v]}" for v in range(len(layouts))) + "};\n")
    member_in_kind = {}
    for var, what, target in kinds:
        members = unions[target] if what == "union" else [target]
        for i, m in enumerate(members):
            member_in_kind[by_name[m[:-1]]["variant"]] = i
    w("// The member number of each layout within its kind's union (0 for a kind of one layout).")
    w(f"inline constexpr std::array<std::uint8_t, kLayoutCount> kMemberInKind = {{" +
      ", ".join(str(member_in_kind[v]) for v in range(len(layouts))) + "};\n")
    w("// Union handles: member number = position in the union's list.")
    for u, members in unions.items():
        base = u[:-1]
        w(f"enum class {base}Member : std::uint8_t {{ " +
          ", ".join(f"{m[:-1]} = {i}" for i, m in enumerate(members)) + " };")
        w(f"inline constexpr std::array<Any0Variant, {len(members)}> k{base}Members = {{" +
          ", ".join(f"Any0Variant::{m[:-1]}" for m in members) + "};")
    w("")
    w("// The kinds: name, whether the kind holds a union handle, and its layouts in member order.")
    w("struct KindInfo { std::string_view name; bool is_union; const Any0Variant* members; std::uint8_t count; };")
    for var, what, target in kinds:
        if what == "layout":
            w(f"inline constexpr Any0Variant kKindLayout_{var}[] = {{Any0Variant::{target[:-1]}}};")
    w(f"inline constexpr std::array<KindInfo, kKindCount> kKinds = {{{{")
    for var, what, target in kinds:
        if what == "union":
            n = len(unions[target])
            w(f'    {{"{var}", true, k{target[:-1]}Members.data(), {n}}},')
        else:
            w(f'    {{"{var}", false, kKindLayout_{var}, 1}},')
    w("}};")
    w("")
    w("// Named union type constants: members in the order that enters their encoding.")
    w("struct NamedUnion { std::string_view constant; std::string_view attribute; "
      "const Any0Variant* members; std::size_t count; };")
    w(f"extern const std::array<NamedUnion, {len(named)}> kNamedUnions;")
    for key, vals in registers.items():
        w(f"inline constexpr std::array<std::string_view, {len(vals)}> k_{key} = {{" +
          ", ".join(f'"{v}"' for v in vals) + "};")
    w("\n}  // namespace qel::layout_types")
    (out / "catalogue_generated.hpp").write_text("\n".join(h) + "\n")

    # Layout handles: one struct per layout type. A layout's own operations are declared in
    # src/layout_types/members/<Layout>_.inc when that file exists (member functions and static
    # members only, never data: a handle's bytes are fixed), so adding them never means editing
    # this generator or a central list.
    members_dir = Path(sys.argv[3])
    member_files = {f.name for f in members_dir.glob("*.inc")} if members_dir.is_dir() else set()
    g = []
    w = g.append
    w("// Generated by tools/gen_catalogue.py from src/layout_types/catalogue. Do not edit.")
    w("#pragma once")
    w('#include "layout_types/layout_handle.hpp"\n')
    w("namespace qel::layout_types {\n")
    for r in layouts:
        n = r["name"]
        if r["inline"]:
            base = f"InlineLayoutHandle<{n}_, Any0Variant::{n}, {r['size']}>"
        else:
            base = f"PointerLayoutHandle<{n}_, Any0Variant::{n}>"
        w(f"struct {n}_ : {base} {{")
        if f"{n}_.inc" in member_files:
            w(f'#include "layout_types/members/{n}_.inc"')
        w("};")
    w("")
    w("// Union handles: a member number, then the member's layout handle.")
    for u, members in unions.items():
        base = u[:-1]
        hsize = max((int(by_name[m[:-1]]["size"]) if by_name[m[:-1]]["inline"] else 9) for m in members)
        w(f"struct {u} : UnionHandle<{u}, {base}Member, k{base}Members, {hsize}> {{")
        w(f'    static constexpr std::string_view kUnionName = "{u}";')
        if f"{u}.inc" in member_files:
            w(f'#include "layout_types/members/{u}.inc"')
        w("};")
    w("\n}  // namespace qel::layout_types")
    (out / "layout_handles_generated.hpp").write_text("\n".join(g) + "\n")

    c = []
    w = c.append
    w("// Generated by tools/gen_catalogue.py from src/layout_types/catalogue. Do not edit.")
    w('#include "layout_types/catalogue_generated.hpp"')
    w('#include "layout_types/header_codes.hpp"')
    w('#include "kit/panic.hpp"\n')
    w("namespace qel::layout_types {\n")
    w("const std::array<LayoutInfo, kLayoutCount> kLayouts = {{")
    for r in layouts:
        hd = r["header"]
        two = len(hd) == 2
        inl = int(r["size"]) if r["inline"] else 0
        w(f'    {{"{r["name"]}", {hd[0]}, {hd[1] if two else 0}, {"true" if two else "false"}, '
          f'{inl}, {size_rule_init(r["size"])}}},')
    w("}};\n")
    table = [255] * 256
    for r in one_byte:
        table[r["header"][0]] = r["variant"]
    w("const std::array<std::uint8_t, 256> kVariantOfHeader1 = {" +
      ", ".join(map(str, table)) + "};\n")
    w("std::uint8_t variant_of_header2(std::uint8_t family, std::uint8_t sub) noexcept {")
    w("    switch (family) {")
    for f in families:
        w(f"    case {f}:")
        w("        switch (sub) {")
        for r in two_byte:
            if r["header"][0] == f:
                w(f"        case {r['header'][1]}: return {r['variant']};")
        w("        default: return 255;")
        w("        }")
    w("    default: return 255;")
    w("    }")
    w("}\n")
    w("bool is_family_byte(std::uint8_t b) noexcept {")
    w("    switch (b) {")
    w("    " + " ".join(f"case {f}:" for f in families) + " return true;")
    w("    default: return false;")
    w("    }")
    w("}\n")
    for key in ("named",):
        pass
    for const, attr, members in named:
        w(f"static constexpr Any0Variant kNamed_{const}[] = {{" +
          ", ".join(f"Any0Variant::{m}" for m in members) + "};")
    w(f"const std::array<NamedUnion, {len(named)}> kNamedUnions = {{{{")
    for const, attr, members in named:
        w(f'    {{"{const}", "{attr}", kNamed_{const}, {len(members)}}},')
    w("}};\n")

    w("std::size_t size_of_qelvalue_at_ptr(const std::uint8_t* p) {")
    w("    switch (p[0]) {")
    for r in one_byte:
        e = size_expr(r["size"])
        code = r["header"][0]
        if e is None:
            w(f"    case {code}: panic(\"not yet implemented\");  // {r['name']}")
        else:
            w(f"    case {code}: return {e};  // {r['name']}")
    w('    case 255: panic("💥 The case \'StoredElsewhere\' should never be reached in '
      'size_of_qelvalue_at_ptr 💥");')
    for f in families:
        w(f"    case {f}:")
        w("        switch (p[1]) {")
        for r in two_byte:
            if r["header"][0] != f:
                continue
            e = size_expr(r["size"])
            s = r["header"][1]
            if e is None:
                w(f"        case {s}: panic(\"not yet implemented\");  // {r['name']}")
            else:
                w(f"        case {s}: return {e};  // {r['name']}")
        w('        default: panic("💥 Unknown second byte as header in size_of_qelvalue_at_ptr 💥");')
        w("        }")
    w('    default: panic("💥 Unknown header code in size_of_qelvalue_at_ptr 💥");')
    w("    }")
    w("}\n")
    w("}  // namespace qel::layout_types")
    (out / "catalogue_generated.cpp").write_text("\n".join(c) + "\n")


if __name__ == "__main__":
    main()
