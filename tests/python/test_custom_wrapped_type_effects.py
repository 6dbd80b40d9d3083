"""The registry of custom wrapped types asked through effects: names to encodings and back, and
the refusals of bad requests, each in its own order of checks."""
import pytest

import qel

U = lambda f: qel.QelOpEmptyUID_("🧊-" + f + "-547665765756754367657671")
run = U("b7ccd6b3423b30293645")
FX = qel.FXSymbolType_()


def description(value):
    return value.description


def test_names_and_encodings_map_both_ways():
    html = run(FX.GetCustomWrappedTypeTypeEncoding(name="HTML"))
    assert html.to_bytes() == bytes.fromhex("14051097beadb7")
    for name in ["HTML", "WordDocument", "ExcelDocument", "PowerPointDocument", "SvelteComponent"]:
        enc = run(FX.GetCustomWrappedTypeTypeEncoding(name=name))
        assert run(FX.GetCustomWrappedTypeTypeName(encoding=enc)) == name


@pytest.mark.parametrize(
    "fx, message",
    [
        (FX.GetCustomWrappedTypeTypeEncoding(name="html"),
         "CustomWrappedTypeType not found: 'html'. Only registered custom types are allowed."),
        (FX.GetCustomWrappedTypeTypeName(encoding=bytes([1, 2, 3, 4, 5])),
         "CustomWrappedTypeType not found for encoding: [1, 2, 3, 4, 5]"),
        (FX.GetCustomWrappedTypeTypeName(encoding=bytes(4)), "encoding must be exactly 5 bytes"),
        (FX.GetCustomWrappedTypeTypeName(encoding=bytes(6)), "encoding must be exactly 5 bytes"),
        (FX.GetCustomWrappedTypeTypeName(encoding="HTMLx"), "'encoding' must be Bytes"),
        (FX.GetCustomWrappedTypeTypeName(),
         "'encoding' is required in 'FX.GetCustomWrappedTypeTypeName(encoding=...)'"),
        (FX.GetCustomWrappedTypeTypeEncoding(),
         "'name' is required in 'FX.GetCustomWrappedTypeTypeEncoding(name=...)'"),
        # The name effect looks for unexpected fields before the kind; the encoding effect after.
        (FX.GetCustomWrappedTypeTypeName(encoding="x", other=1),
         "Unexpected field 'other' in 'FX.GetCustomWrappedTypeTypeName'. Expected fields: {\"encoding\"}"),
        (FX.GetCustomWrappedTypeTypeEncoding(name=1, other=1),
         "'name' must be a String in 'FX.GetCustomWrappedTypeTypeEncoding(name=...)'"),
    ],
)
def test_bad_requests_give_error_values(fx, message):
    out = run(fx)
    assert description(out) == message
    # The error type is the effect's own name.
    assert repr(out).startswith("Error." + repr(fx).split("(")[0].removeprefix("FX."))
