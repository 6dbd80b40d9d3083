"""The runtime statistics effects through `run`: the thread-memory reporting switch and the
runtime report, as Python sees them."""
import os
import subprocess
import sys

import pytest

import qel

U = lambda f: qel.QelOpEmptyUID_("🧊-" + f + "-547665765756754367657671")
run = U("b7ccd6b3423b30293645")
FX = qel.FXSymbolType_()

CHILD_PRELUDE = (
    "import qel\n"
    "U = lambda f: qel.QelOpEmptyUID_('🧊-' + f + '-547665765756754367657671')\n"
    "run = U('b7ccd6b3423b30293645')\n"
    "FX = qel.FXSymbolType_()\n"
)


def run_child(code, **env):
    done = subprocess.run([sys.executable, "-c", CHILD_PRELUDE + code], capture_output=True, timeout=300,
                          env={**os.environ, "PYTHONPATH": ":".join(sys.path), **env})
    assert done.returncode == 0, done.stderr.decode(errors="replace")[-3000:]
    return done.stdout.decode().splitlines()


def test_switching_thread_memory_reporting_in_a_fresh_process():
    out = run_child(
        "print(repr(run(FX.SetThreadMemoryReporting(enabled=True))))\n"
        "print(repr(run(FX.SetThreadMemoryReporting(enabled=False))))\n"
        "e = run(FX.SetThreadMemoryReporting(enabled=1))\n"
        "print(str(e.description), str(e.expected_type), repr(e.got_type))\n"
        "print(repr(run(FX.SetThreadMemoryReporting(enabled=True))))\n"  # the refusal raised nothing
    )
    assert out == [
        "{'kind': 'thread_memory_reporting_config', 'enabled': True, 'epoch': 1}",
        "{'kind': 'thread_memory_reporting_config', 'enabled': False, 'epoch': 2}",
        "'enabled' must be a Bool in 'FX.SetThreadMemoryReporting(enabled=...)' Bool Int",
        "{'kind': 'thread_memory_reporting_config', 'enabled': True, 'epoch': 3}",
    ]


@pytest.mark.parametrize("kwargs, description", [
    ({}, "'enabled' is required in 'FX.SetThreadMemoryReporting(enabled=...)'"),
    ({"x": 1, "enabled": True}, "Unexpected field 'x' in 'FX.SetThreadMemoryReporting'. Expected fields: ['enabled']"),
])
def test_switch_refusals(kwargs, description):
    e = run(FX.SetThreadMemoryReporting(**kwargs))
    assert repr(e.error_type()) == "Error.SetThreadMemoryReporting"
    assert str(e.description) == description


def test_runtime_report_names_types_no_local_store_knows():
    # Without a parent process only the "generate" policy gives the report's entity types a token.
    out = run_child(
        "r = run(FX.RuntimeStats(max_active=5, slow_after_ms=10))\n"
        "print(repr(r).splitlines()[0])\n"
        "print(r.schema_version, r.status, r.active_invocations.count, r.qelnet['status'])\n"
        "print(r.python_executor.config.python_queue_limit, r.stream_graph.status)\n",
        QEL_UNKNOWN_ENTITY_TYPE="generate")
    assert out == ["ET.RuntimeStatsSnapshot(", "1 ok 0 idle", "512 not_started"]
    with pytest.raises(qel.PanicException, match="Entity type 'RuntimeStatsSnapshot' not found in local cache"):
        run(FX.RuntimeStats())


@pytest.mark.parametrize("kwargs, description", [
    ({"include_active": 1, "extra": 2}, "'include_active' must be a Bool in 'FX.RuntimeStats(include_active=...)'"),
    ({"max_active": 1.5}, "'max_active' must be an Int in 'FX.RuntimeStats(max_active=...)'"),
    ({"max_active": 101}, "'max_active' must be <= 100"),
    ({"slow_after_ms": -1}, "'slow_after_ms' must be >= 0"),
])
def test_runtime_report_refusals(kwargs, description):
    e = run(FX.RuntimeStats(**kwargs))
    assert repr(e.error_type()) == "Error.RuntimeStats"
    assert str(e.description) == description
