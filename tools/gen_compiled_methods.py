#!/usr/bin/env python3
"""Generates the tables of the compiled methods.

Inputs: the signature catalogue (one calling shape per code, codes fixed), the layout catalogue
(layout names and variant numbers) and the operation files, whose registrations

    QEL_COMPILED_METHOD(cross_product, 662d3ae0bd1435edd3bb, 1bedfcade951df96e6d2, Array_,
                        (Array_, data_flow_arg), (Array_, y)) { ... }

name the operation, the function hash, the method hash, the result kind and the parameters.

Outputs (C++ under the output folder):
  method_signatures_generated.hpp  MethodSignatureEnum, the function type of every code
  method_signatures_generated.cpp  the catalogue as data
  method_codes_generated.hpp       the code of every registered method, looked up by shape
  compiled_methods_generated.cpp   the entry points, the method rows (functions by ascending
                                   UID, methods in declaration order) and the descriptors of
                                   the function specifications

A repeated method UID, a hash that is not 20 lowercase hex digits and a shape that the catalogue
does not hold stop the build with a message that names the file.
Standard library only.
"""
import os
import re
import sys

CODE_BASE_PART = "547665765756754367657671"
ENTRY_SUFFIX = CODE_BASE_PART[:12]
MACRO = "QEL_COMPILED_METHOD"

# Union kinds and the named type constant under which the specifications store them.
UNION_CONSTANTS = {
    "Any0_": "Any", "String_": "QelString", "Bytes_": "Bytes", "Int_": "Int", "Float_": "Float",
    "Array_": "Array", "Dict_": "Dict", "Set_": "Set", "Entity_": "Entity", "Type_": "Type",
    "QelOp_": "QelOp", "Error_": "Error", "Graph_": "Graph", "Stream_": "Stream",
}
HASH_RE = re.compile(r"^[0-9a-f]{20}$")
IDENT_RE = re.compile(r"^[A-Za-z_][A-Za-z0-9_]*$")


class BuildFailure(Exception):
    pass


def read_signatures(path):
    rows = []
    for line in open(path, encoding="utf-8"):
        if not line.strip() or line.startswith("#"):
            continue
        code, params, result = line.rstrip("\n").split("\t")
        if int(code) != len(rows):
            raise BuildFailure(f"{path}: code {code} out of order")
        rows.append((tuple(params.split(",")), result))
    if len(set(rows)) != len(rows):
        raise BuildFailure(f"{path}: a shape has two codes")
    return rows


def read_layouts(path):
    layouts = {}
    for line in open(path, encoding="utf-8"):
        if not line.strip() or line.startswith("#"):
            continue
        variant, name = line.split("\t")[:2]
        layouts[name] = int(variant)
    return layouts


def split_top_level(text):
    """Splits at commas that are not inside parentheses."""
    parts, depth, current = [], 0, []
    for ch in text:
        if ch == "(":
            depth += 1
        elif ch == ")":
            depth -= 1
        if ch == "," and depth == 0:
            parts.append("".join(current).strip())
            current = []
        else:
            current.append(ch)
    if "".join(current).strip():
        parts.append("".join(current).strip())
    return parts


def registrations_in(path):
    text = open(path, encoding="utf-8").read()
    found = []
    for m in re.finditer(r"^" + MACRO + r"\(", text, re.M):
        depth, i = 1, m.end()
        while depth and i < len(text):
            depth += {"(": 1, ")": -1}.get(text[i], 0)
            i += 1
        line = text.count("\n", 0, m.start()) + 1
        if depth:
            raise BuildFailure(f"{path}:{line}: unterminated {MACRO}")
        args = split_top_level(text[m.end():i - 1])
        if len(args) < 5:
            raise BuildFailure(f"{path}:{line}: {MACRO} needs a name, two hashes, a result and parameters")
        op, fn_hash, method_hash, result = args[:4]
        params = []
        for p in args[4:]:
            inner = p.strip()
            if not (inner.startswith("(") and inner.endswith(")")):
                raise BuildFailure(f"{path}:{line}: parameter {p!r} is not (Kind, name)")
            kind_name = [x.strip() for x in inner[1:-1].split(",")]
            if len(kind_name) != 2 or not all(IDENT_RE.match(x) for x in kind_name):
                raise BuildFailure(f"{path}:{line}: parameter {p!r} is not (Kind, name)")
            params.append(tuple(kind_name))
        for what, h in (("function", fn_hash), ("method", method_hash)):
            if not HASH_RE.match(h):
                raise BuildFailure(f"{path}:{line}: the {what} hash {h!r} of {op} is not 20 lowercase "
                                   "hexadecimal digits")
        found.append({"file": path, "line": line, "op": op, "fn": fn_hash, "method": method_hash,
                      "result": result.strip(), "params": params})
    return found


# A stored parameter name that is a C++ keyword is written with one "_" after it in the
# registration ("default_"); the function specification keeps the stored name, which keyword calls use.
CPP_KEYWORDS = {"default", "new", "delete", "class", "template", "operator", "this", "union", "namespace",
                "typename", "register", "explicit", "friend", "virtual", "private", "public", "protected",
                "switch", "case", "goto", "throw", "try", "catch", "typedef", "sizeof", "and", "or", "not",
                "xor", "bool", "int", "char", "float", "double", "long", "short", "auto", "const", "static"}


def stored_parameter_name(name):
    return name[:-1] if name.endswith("_") and name[:-1] in CPP_KEYWORDS else name


def collect(roots):
    methods = []
    for root in roots:
        for folder, dirs, files in os.walk(root):
            dirs.sort()
            for f in sorted(files):
                if f.endswith(".cpp"):
                    methods.extend(registrations_in(os.path.join(folder, f)))
    return methods


def kind_ref(kind, layouts):
    if kind in UNION_CONSTANTS:
        form = "Any" if kind == "Any0_" else "Union"
        return f"{{KindForm::{form}, static_cast<std::uint8_t>(union_types::NamedType::{UNION_CONSTANTS[kind]})}}"
    return f"{{KindForm::Layout, {layouts[kind]}}}"


def write_if_changed(path, text):
    try:
        if open(path, encoding="utf-8").read() == text:
            return
    except FileNotFoundError:
        pass
    with open(path + ".tmp", "w", encoding="utf-8") as f:
        f.write(text)
    os.replace(path + ".tmp", path)


def generate(signatures_path, layouts_path, out_dir, roots):
    signatures = read_signatures(signatures_path)
    layouts = read_layouts(layouts_path)
    for params, result in signatures:
        for k in params + (result,):
            if k not in layouts and k not in UNION_CONSTANTS:
                raise BuildFailure(f"{signatures_path}: unknown kind {k}")
    code_of = {shape: code for code, shape in enumerate(signatures)}

    methods = collect(roots)
    seen = {}
    for m in methods:
        if m["method"] in seen:
            raise BuildFailure(f"{m['file']}:{m['line']}: the method UID {m['method']} of {m['op']} is repeated "
                               f"(first registered in {seen[m['method']]})")
        seen[m["method"]] = m["file"]
        shape = (tuple(k for k, _ in m["params"]), m["result"])
        if shape not in code_of:
            raise BuildFailure(f"{m['file']}:{m['line']}: no signature code has the shape "
                               f"({', '.join(shape[0])}) -> {shape[1]} of {m['op']}")
        m["code"] = code_of[shape]
    # Functions by ascending UID; a function's methods in declaration order (stable sort).
    methods.sort(key=lambda m: m["fn"])

    os.makedirs(out_dir, exist_ok=True)
    ns_open = "namespace qel::fx::codebase_manager {\n"
    ns_close = "}  // namespace qel::fx::codebase_manager\n"

    # --- the catalogue -----------------------------------------------------------------------
    h = ["// Generated by tools/gen_compiled_methods.py. Do not edit.", "#pragma once",
         "#include <array>", "#include <cstdint>", "#include <string_view>", "",
         '#include "layout_types/any0.hpp"', "", ns_open,
         f"inline constexpr std::uint32_t kMethodSignatureCount = {len(signatures)};",
         "enum class MethodSignatureEnum : std::uint32_t {"]
    h += [f"    S{c} = {c}," for c in range(len(signatures))]
    h += ["};", "",
          "// The function type of a compiled method of code C: every parameter by const reference.",
          "template <std::uint32_t C>", "struct MethodSignatureFn;"]
    for c, (params, result) in enumerate(signatures):
        args = ", ".join(f"const layout_types::{p}&" for p in params)
        h.append(f"template <> struct MethodSignatureFn<{c}> {{ using type = layout_types::{result}({args}); }};")
    h += ["", "struct MethodSignatureRow {", "    std::uint8_t arity;",
          "    std::array<std::string_view, 5> params;  // kind names, call order",
          "    std::string_view result;", "};",
          "extern const std::array<MethodSignatureRow, kMethodSignatureCount> kMethodSignatures;", "", ns_close]
    write_if_changed(os.path.join(out_dir, "method_signatures_generated.hpp"), "\n".join(h))

    c = ["// Generated by tools/gen_compiled_methods.py. Do not edit.",
         '#include "fx/codebase_manager/method_signatures_generated.hpp"', "", ns_open,
         "const std::array<MethodSignatureRow, kMethodSignatureCount> kMethodSignatures = {{"]
    for params, result in signatures:
        names = ", ".join(f'"{p}"' for p in params)
        c.append(f'    {{{len(params)}, {{{names}}}, "{result}"}},')
    c += ["}};", "", ns_close]
    write_if_changed(os.path.join(out_dir, "method_signatures_generated.cpp"), "\n".join(c))

    # --- the codes of the registered methods ----------------------------------------------------
    k = ["// Generated by tools/gen_compiled_methods.py. Do not edit.", "#pragma once", "#include <cstdint>", "",
         "namespace qel::fx::codebase_manager::method_codes {"]
    for m in sorted(methods, key=lambda m: m["method"]):
        k.append(f"inline constexpr std::uint32_t code_{m['method']} = {m['code']};  // {m['op']}")
    k += ["}  // namespace qel::fx::codebase_manager::method_codes", ""]
    write_if_changed(os.path.join(out_dir, "method_codes_generated.hpp"), "\n".join(k))

    # --- entry points, rows and specification descriptors ---------------------------------------
    g = ["// Generated by tools/gen_compiled_methods.py. Do not edit.",
         '#include "fx/codebase_manager/compiled_methods_table.hpp"',
         '#include "fx/codebase_manager/method_signatures_generated.hpp"',
         '#include "union_types/type_definitions.hpp"', ""]
    for m in methods:
        g.append(f"namespace qel::qel_functions::qel_function_{m['fn']}_{ENTRY_SUFFIX} {{")
        g.append(f"fx::codebase_manager::MethodSignatureFn<{m['code']}>::type "
                 f"qel_method_{m['method']}_{ENTRY_SUFFIX};  // {m['op']}")
        g.append("}")
    g += ["", ns_open, "namespace {", "template <class F>",
          "EntryPoint entry(F* f) noexcept { return reinterpret_cast<EntryPoint>(f); }", "}  // namespace", ""]
    g.append(f"const std::array<GeneratedMethodRow, {len(methods)}> kGeneratedMethodRowArray = {{{{")
    for m in methods:
        fn = f"qel_functions::qel_function_{m['fn']}_{ENTRY_SUFFIX}::qel_method_{m['method']}_{ENTRY_SUFFIX}"
        g.append(f'    {{"🧊-{m["method"]}-{CODE_BASE_PART}", {m["code"]}, entry(&{fn})}},')
    g += ["}};", "const std::span<const GeneratedMethodRow> kGeneratedMethodRows{kGeneratedMethodRowArray};", ""]

    params_flat, functions, method_specs = [], [], []
    for i, m in enumerate(methods):
        if not functions or functions[-1][0] != m["fn"]:
            functions.append([m["fn"], i, 0])
        functions[-1][2] += 1
        method_specs.append((len(params_flat), len(m["params"]), m["result"]))
        params_flat.extend(m["params"])
    g.append(f"const std::array<GeneratedParameter, {len(params_flat)}> kGeneratedParameterArray = {{{{")
    for kind, name in params_flat:
        g.append(f'    {{"{stored_parameter_name(name)}", {kind_ref(kind, layouts)}}},')
    g.append("}};")
    g.append(f"const std::array<GeneratedMethodSpec, {len(method_specs)}> kGeneratedMethodSpecArray = {{{{")
    for first, count, result in method_specs:
        g.append(f"    {{{first}, {count}, {kind_ref(result, layouts)}}},")
    g.append("}};")
    g.append(f"const std::array<GeneratedFunction, {len(functions)}> kGeneratedFunctionArray = {{{{")
    for fn, first, count in functions:
        g.append(f'    {{"🧊-{fn}-{CODE_BASE_PART}", {first}, {count}}},')
    g += ["}};",
          "const std::span<const GeneratedParameter> kGeneratedParameters{kGeneratedParameterArray};",
          "const std::span<const GeneratedMethodSpec> kGeneratedMethodSpecs{kGeneratedMethodSpecArray};",
          "const std::span<const GeneratedFunction> kGeneratedFunctions{kGeneratedFunctionArray};", ""]
    # The kinds of every catalogue code, in code order: the signature code store keys on them.
    g.append(f"const std::array<SignatureKinds, {len(signatures)}> kSignatureKindArray = {{{{")
    none = "{KindForm::Any, 0}"
    for params, result in signatures:
        refs = [kind_ref(p, layouts) for p in params] + [none] * (5 - len(params))
        g.append(f"    {{{len(params)}, {{{', '.join(refs)}}}, {kind_ref(result, layouts)}}},")
    g += ["}};", "const std::span<const SignatureKinds> kSignatureKinds{kSignatureKindArray};", "", ns_close]
    write_if_changed(os.path.join(out_dir, "compiled_methods_generated.cpp"), "\n".join(g))


def main(argv):
    if len(argv) < 5:
        print("usage: gen_compiled_methods.py SIGNATURES LAYOUTS OUT_DIR SOURCE_ROOT...", file=sys.stderr)
        return 2
    try:
        generate(argv[1], argv[2], argv[3], argv[4:])
    except BuildFailure as e:
        print(f"error: {e}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
