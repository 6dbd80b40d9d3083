"""Small operations around effects: the FX.Log description and its level check, `tap`, the
examples text and the operations that are declared but cannot run yet."""
import pytest

import qel

U = lambda f: qel.QelOpEmptyUID_("🧊-" + f + "-547665765756754367657671")
FX = qel.FXSymbolType_()
ET = qel.EntityType

log = U("9b2b9b7c250f9c7c47c1")
tap = U("7c969aaa27061dc1194b")
fx_examples = U("23c4fb4316a94799a08d")
compile_methods = U("96035ea2d00535ae594d")
to_fx_instance = U("f5b87d0a5ff08ebfd285")
fx_type = U("3b414224f51d48579107")


@pytest.mark.parametrize(
    "level",
    ["WARN", "info", "Trace", "eRRoR", "2.5", "5", "-0", "1e0", 0, 5, -0.0, 2.5, qel.Float32_(1.5), qel.UInt64_(3),
     qel.Int128_(4)],
)
def test_log_keeps_a_valid_level_exactly_as_given(level):
    inst = log(ET.Note(), level)
    assert fx_type(inst) == FX.Log
    ent = inst.extract_entity()
    assert list(ent.keys()) == ["content", "level"]
    assert ent.content == ET.Note()
    assert inst.get("level").to_bytes() == qel.to_qel_value(level).to_bytes()


@pytest.mark.parametrize(
    "level, shown",
    [(5.5, "5.5"), ("verbose", "'verbose'"), (" info", "' info'"), ("nan", "'nan'"), ("inf", "'inf'"), (6, "6"),
     (-1, "-1"), (float("inf"), None), (qel.UInt64_(2**63), None), (None, None), ([1], None)],
)
def test_log_refuses_an_invalid_level_before_describing_anything(level, shown):
    with pytest.raises(qel.PanicException) as e:
        log(ET.Note(), level)
    text = str(e.value)
    assert text.startswith("Invalid log level: ")
    assert text.endswith(". Valid levels: 'trace', 'debug', 'info', 'warn', 'error', or a finite number between 0 and 5")
    if shown is not None:
        assert text.startswith("Invalid log level: " + shown + ". ")


def test_log_without_a_level_has_only_the_content():
    inst = log(ET.Note(a=1))
    assert list(inst.extract_entity().keys()) == ["content"]
    assert inst.extract_entity().content == ET.Note(a=1)


def test_tap_passes_its_input_on_and_reports_only_failed_effects(capfd):
    # A side effect whose value is no effect: nothing is run or written.
    assert tap(FX.Sleep(duration=-1), fx_type) == FX.Sleep(duration=-1)
    assert capfd.readouterr().err == ""
    # The side effect's effect runs; its success is silent.
    assert tap(ET.Sleep(duration=0), to_fx_instance) == ET.Sleep(duration=0)
    assert capfd.readouterr().err == ""
    # A failing effect is one line on standard error, and the input still comes back.
    assert tap(ET.Sleep(duration=-1), to_fx_instance) == ET.Sleep(duration=-1)
    err = capfd.readouterr().err
    assert err.startswith("Error evaluating f_side_effect in 'tap' QelOp: ErrorWithoutUID(")
    assert err.count("\n") == 1 and err.endswith("\n")


def test_tap_reports_a_failed_call_as_quoted_text(capfd):
    # An op named by hash cannot be called yet: the call's failure text is reported.
    op = qel.QelOpEmptyHash_("🗿-" + "ab" * 32)
    assert tap(7, op) == 7
    err = capfd.readouterr().err
    assert err.startswith("Error evaluating f_side_effect in 'tap' QelOp: \"") and err.endswith("\"\n")


def test_examples_text_is_one_medium_string_of_fifteen_sections():
    text = fx_examples(FX)
    assert isinstance(text, qel.StringMedium_)
    raw = str(text)
    assert len(raw.encode()) == 8131
    assert raw.startswith("\nQel FX Examples")
    lines = raw.splitlines()
    titles = [lines[i + 1] for i in range(len(lines) - 2)
              if lines[i].startswith("# ===") and lines[i + 2].startswith("# ===") and not lines[i + 1].startswith("# ===")]
    assert len(titles) == 15
    for title, shown in zip(titles, ["Time", "Clipboard", "Browser and editor", "Configuration management", "HTTP",
                                     "Database operations", "Publish and subscribe", "Signals", "Nuv list files",
                                     "Directory and file listing", "File and directory management",
                                     "File input and output", "System operations", "Memory management",
                                     "not yet implemented"]):
        assert shown in title
    for effect in ["FX.CurrentTime(", "FX.HTTPRequest(", "FX.CreateDB(", "FX.SignalsSnapshot(", "FX.FXHistory("]:
        assert effect in raw
    with pytest.raises(qel.PanicException, match="^not yet implemented$"):
        fx_examples(5)


def test_compiling_methods_checks_every_element_first():
    with pytest.raises(qel.PanicException, match="^elements of 'methods' must be strings$"):
        compile_methods(["fn a() {}", 3], "/nonexistent")
    # The build itself is not available here.
    with pytest.raises(qel.PanicException, match="^not yet implemented$"):
        compile_methods(["fn a() {}"], "/nonexistent")
