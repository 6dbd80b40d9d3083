"""Running effects with `run`: routing by type token, the composers, sleep, time, print and the
environment, as Python sees them."""
import os
import subprocess
import sys
import threading
import time

import pytest

import qel

U = lambda f: qel.QelOpEmptyUID_("🧊-" + f + "-547665765756754367657671")
run = U("b7ccd6b3423b30293645")


FX = qel.FXSymbolType_()
SUCCESS_SLEEP = bytes.fromhex("2cd736a7a9ea241d11067374617475731113") + "✅ Sleep completed".encode()


def child_env(**overrides):
    """This process's environment (sanitizer preloads included) with the package importable."""
    return {**os.environ, "PYTHONPATH": ":".join(sys.path), **overrides}


def run_child(code, timeout=300, **env):
    done = subprocess.run([sys.executable, "-c", code], capture_output=True, env=child_env(**env), timeout=timeout)
    assert done.returncode == 0, done.stderr.decode(errors="replace")[-3000:]
    return done.stdout


CHILD_PRELUDE = (
    "import qel, os, sys, time\n"
    "def drain(iterator):\n"
    "    out = []\n"
    "    while True:\n"
    "        try:\n"
    "            out.append(iterator._next_for_patching_())\n"
    "        except StopIteration:\n"
    "            return out\n"
    "U = lambda f: qel.QelOpEmptyUID_('🧊-' + f + '-547665765756754367657671')\n"
    "run = U('b7ccd6b3423b30293645')\n"
    "FX = qel.FXSymbolType_()\n"
)


def drain(iterator):
    out = []
    while True:
        try:
            out.append(iterator._next_for_patching_())
        except StopIteration:
            return out


def fields(error):
    return {str(k): v for k, v in drain(error.items())}


def assert_error(value, type_name, description, /, **extra):
    assert repr(value.error_type()) == "Error." + type_name
    got = fields(value)
    assert str(got["description"]) == description
    for key, expected in extra.items():
        assert key in got, (key, got)
        if callable(expected):
            assert expected(got[key]), (key, got[key])
        else:
            assert str(got[key]) == str(expected), (key, got[key])
    assert list(got) == ["description", *extra], list(got)


def unique(name):
    return "QEL_RUN_TEST_" + name + "_" + str(os.getpid()) + "_" + str(time.monotonic_ns())


# ---- run -----------------------------------------------------------------------------------------

def test_run_returns_the_handlers_value_unchanged():
    assert run(FX.Sleep(duration=0)).to_bytes() == SUCCESS_SLEEP
    e = run(FX.Sleep(duration=-1))
    assert repr(e.error_type()) == "Error.Sleep"
    assert str(e.description) == "duration must be non-negative"


def test_run_over_an_array_runs_every_element_in_order():
    assert len(run([])) == 0
    both = run([FX.Sleep(duration=-1), FX.Sleep(duration=0)])
    assert len(both) == 2
    assert_error(both[0], "Sleep", "duration must be non-negative")
    assert both[1].to_bytes() == SUCCESS_SLEEP


def test_run_over_an_array_panics_at_an_element_that_is_no_effect_after_running_those_before():
    name = unique("ARRAY")
    with pytest.raises(qel.PanicException,
                       match=r"^not yet implemented: only FXInstance allowed in Array passed to 'run' / 'run_'$"):
        run([FX.SetEnvVars(vars={name: "ran"}), 5, FX.SetEnvVars(vars={name: "too far"})])
    assert str(run(FX.GetEnvVar(name=name))) == "ran"


@pytest.mark.parametrize("name", ["MonitorFile", "StartStudio", "WorkerSnapshot",  # declared, never implemented
                                  "AddSecret", "ListTimers", "EntityTypeLookup"])  # their owners come later
def test_table_entries_without_a_handler_panic_before_anything_runs(name):
    with pytest.raises(qel.PanicException, match="^not yet implemented$"):
        run(getattr(FX, name)())


def test_an_effect_type_outside_the_table_is_unknown():
    # Names that are not built in need the "generate" policy for a token.
    out = run_child(CHILD_PRELUDE + (
        "e = run(FX.NoSuchEffectXyz(a=1))\n"
        "print(repr(e.error_type()))\n"
        "print(str(e.what))\n"
        "print(str(e.hint))\n"
        "print([str(k) for k in drain(e.keys())])\n"
        "for first in (0, 1, 254, 255):\n"
        "    e = run(qel.FXInstance_.from_bytes(bytes([69, 35, first, 1, 2, 3, 4])))\n"
        "    print(str(e.what))\n"
    ), QEL_UNKNOWN_ENTITY_TYPE="generate").decode().splitlines()
    assert out == [
        "Error.UnknownFX",
        "No FX Module handler found for FX type: NoSuchEffectXyz",
        "Declare the command in a Python FX Module in a configured qel_extension_dir_; restart after changing "
        "external discovery sources",
        "['what', 'hint']",
        *(f"No FX Module handler found for FX type: ET('{first:02x}01020304')" for first in (0, 1, 254, 255)),
    ]
    # Under the default policy "UnknownFX" has no token: the error value cannot be built.
    with pytest.raises(qel.PanicException, match="^ErrorType: Could not get or generate encoding in constructor$"):
        run(qel.FXInstance_.from_bytes(bytes([69, 35, 0, 1, 2, 3, 4])))


# ---- Sleep and CurrentTime -------------------------------------------------------------------------

@pytest.mark.parametrize("kwargs", [{"duration": 0}, {"duration": 0.0}, {"duration": -0.0},
                                    {"duration": qel.UInt64_(0)}, {"duration": qel.Float32_(0.0)}])
def test_sleep_of_zero_succeeds_at_once(kwargs):
    assert run(FX.Sleep(**kwargs)).to_bytes() == SUCCESS_SLEEP


@pytest.mark.parametrize("kwargs,description,extra", [
    ({}, "'duration' is required in 'FX.Sleep(duration=...)'", {}),
    ({"duration": -1}, "duration must be non-negative", {}),
    ({"duration": -0.5}, "duration must be non-negative", {}),
    ({"duration": float("-inf")}, "duration must be non-negative", {}),
    ({"duration": qel.UInt64_(2 ** 63)}, "'duration' Int value out of range in 'FX.Sleep(duration=...)'", {}),
    ({"duration": 2 ** 70}, "'duration' Int value out of range in 'FX.Sleep(duration=...)'", {}),
    ({"duration": -(2 ** 70)}, "'duration' Int value out of range in 'FX.Sleep(duration=...)'", {}),
    ({"duration": "1"}, "'duration' must be a number (Int or Float) in 'FX.Sleep(duration=...)'",
     {"expected_type": "Int | Float", "got_type": lambda t: repr(t) == "String", "got_value": "1"}),
    ({"duration": 0, "unit": "s"}, "Unexpected field 'unit' in 'FX.Sleep'. Expected fields: {\"duration\"}", {}),
    # No span of seconds and nanoseconds holds these: refused instead of sleeping forever or failing.
    ({"duration": float("inf")}, "duration must be finite and below 2^64 seconds", {}),
    ({"duration": float("nan")}, "duration must be finite and below 2^64 seconds", {}),
    ({"duration": 2.0 ** 64}, "duration must be finite and below 2^64 seconds", {}),
])
def test_sleep_refusals(kwargs, description, extra):
    assert_error(run(FX.Sleep(**kwargs)), "Sleep", description, **extra)


@pytest.mark.parametrize("duration,seconds", [(0.15, 0.15), (qel.Float32_(0.125), 0.125), (qel.UInt64_(1), 1.0)])
def test_sleep_blocks_for_at_least_its_duration(duration, seconds):
    start = time.monotonic()
    assert run(FX.Sleep(duration=duration)).to_bytes() == SUCCESS_SLEEP
    assert time.monotonic() - start >= seconds


def test_a_sleep_lets_other_python_threads_run():
    ticks = [0]
    stop = threading.Event()

    def count():
        while not stop.is_set():
            ticks[0] += 1
            time.sleep(0.001)

    t = threading.Thread(target=count)
    t.start()
    try:
        time.sleep(0.05)
        before = ticks[0]
        run(FX.Sleep(duration=0.4))
        during_sleep = ticks[0] - before
        before = ticks[0]
        run(FX.Parallel(fx=[FX.Sleep(duration=0.4), FX.Sleep(duration=0.2)]))
        during_parallel = ticks[0] - before
    finally:
        stop.set()
        t.join()
    # Holding the interpreter lock, the counting thread could not move at all.
    assert during_sleep >= 10 and during_parallel >= 10, (during_sleep, during_parallel)


def test_current_time_reads_the_clock():
    first = run(FX.CurrentTime())
    second = run(FX.CurrentTime())
    assert type(first).__name__ == "Time_"
    assert first.to_underlying_i64() <= second.to_underlying_i64()
    now_ticks = time.time() * 1e8
    assert abs(second.to_underlying_i64() - now_ticks) < 60 * 1e8
    assert_error(run(FX.CurrentTime(zone="UTC")), "CurrentTime",
                 "Unexpected field 'zone' in 'FX.CurrentTime'. Expected fields: {}")


# ---- Print ---------------------------------------------------------------------------------------

def test_print_writes_to_file_descriptor_one():
    out = run_child(CHILD_PRELUDE + (
        "results = []\n"
        "results.append(run(FX.Print(content='héllo')))\n"
        "results.append(run(FX.Print(content='ab', end='')))\n"
        "results.append(run(FX.Print(content='ab', end='xyz')))\n"
        "results.append(run(FX.Print(content=42)))\n"
        "results.append(run(FX.Print(content='no', end=0)))\n"
        "results.append(run(FX.Print(content='no', flush=True)))\n"
        "results.append(run(FX.Print(end='no')))\n"
        "sys.stdout.flush()\n"
        "os.write(1, b'--\\n')\n"
        "for r in results[:4]:\n"
        "    os.write(1, repr(r).encode() + b'\\n')\n"
        "for r in results[4:]:\n"
        "    f = dict((str(k), v) for k, v in drain(r.items()))\n"
        "    os.write(1, repr((str(f['description']), [(k, repr(v)) for k, v in f.items()][1:])).encode() + b'\\n')\n"
        "os.write(1, bytes(results[0]['bytes_written'].to_bytes()) + b'\\n')\n"
    ))
    printed, reported = out.split(b"--\n")
    assert printed == "héllo\n".encode() + b"ababxyzInt32(42)\n"
    lines = reported.decode().splitlines()
    assert lines[0] == "ET.Success(status='✅ Content printed to stdout', bytes_written=6)"
    assert lines[1] == lines[2] == "ET.Success(status='✅ Content printed to stdout', bytes_written=2)"
    assert lines[3] == "ET.Success(status='✅ Content printed to stdout', bytes_written=9)"
    assert eval(lines[4]) == ("'end' must be a String in 'FX.Print(end=...)'",
                              [("expected_type", "'String'"), ("got_type", "Int"), ("got_value", "0")])
    assert eval(lines[5]) == ("Unexpected field 'flush' in 'FX.Print'. Expected fields: {\"content\", \"end\"}", [])
    assert eval(lines[6]) == ("'content' is required in 'FX.Print(content=...)'", [])
    assert out.endswith(bytes([14, 6, 0, 0, 0, 0, 0, 0, 0]) + b"\n")


def test_print_must_show_writes_exactly_the_text():
    out = run_child(CHILD_PRELUDE + (
        "r = run(FX.Print(content='héllo'))\n"
        "assert r['bytes_written'].to_bytes() == bytes([14, 6, 0, 0, 0, 0, 0, 0, 0])\n"
    ))
    assert out == "héllo\n".encode()


def test_parallel_prints_are_never_interleaved():
    out = run_child(CHILD_PRELUDE + (
        "a, b = 'A' * 50000, 'B' * 50000\n"
        "for _ in range(5):\n"
        "    run(FX.Parallel(fx=[FX.Print(content=a), FX.Print(content=b)]))\n"
    ))
    lines = out.split(b"\n")
    assert lines[-1] == b""
    assert sorted(set(lines[:-1])) == [b"A" * 50000, b"B" * 50000]
    assert len(lines) == 11


# ---- The composers -------------------------------------------------------------------------------

@pytest.mark.parametrize("composer", ["Race", "Parallel", "Sequential"])
def test_composer_field_errors(composer):
    make = getattr(FX, composer)
    assert_error(run(make()), composer, f"'fx' is required in 'FX.{composer}(fx=...)'")
    s = qel.to_qel_value({1, 2})
    assert_error(run(make(fx=s)), composer, f"'fx' must be an Array in 'FX.{composer}(fx=...)'",
                 expected_type="Array", got_type=lambda t: repr(t) == "Set", got_value=lambda v: v == s)
    name = unique("TIMEOUT")
    assert_error(run(make(fx=[FX.SetEnvVars(vars={name: "1"})], timeout=1)), composer,
                 f"Unexpected field 'timeout' in 'FX.{composer}'. Expected fields: {{\"fx\"}}")
    assert_error(run(FX.GetEnvVar(name=name)), "GetEnvVar", f"Environment variable '{name}' not found",
                 variable=name, error_type="NotPresent")


def test_an_element_that_is_no_effect():
    names = [unique("E0"), unique("E1")]
    fx = [FX.SetEnvVars(vars={names[0]: "1"}), FX.SetEnvVars(vars={names[1]: "1"}), 5]
    # Race and Parallel run nothing; Sequential runs the effects before the element.
    assert_error(run(FX.Race(fx=fx)), "Race", "fx array element 2 must be an FX instance")
    assert_error(run(FX.Parallel(fx=fx)), "Parallel", "fx array element 2 must be an FX instance, got Int")
    for name in names:
        assert "not found" in str(run(FX.GetEnvVar(name=name)).description)
    assert_error(run(FX.Sequential(fx=fx)), "Sequential", "fx array element 2 must be an FX instance, got Int")
    for name in names:
        assert str(run(FX.GetEnvVar(name=name))) == "1"
    assert_error(run(FX.Parallel(fx=[FX.Sleep(duration=0), 5])), "Parallel",
                 "fx array element 1 must be an FX instance, got Int")


def test_empty_composers():
    assert_error(run(FX.Race(fx=[])), "Race", "fx array must not be empty for Race")
    assert len(run(FX.Parallel(fx=[]))) == 0
    assert len(run(FX.Sequential(fx=[]))) == 0


def test_race_returns_the_first_finished_after_every_racer_ended():
    start = time.monotonic()
    won = run(FX.Race(fx=[FX.Sleep(duration=0.5), FX.Sleep(duration=0.05), FX.Sleep(duration=0.3)]))
    assert time.monotonic() - start >= 0.5
    assert won.to_bytes() == SUCCESS_SLEEP
    # An error value that finishes first wins too; a single racer also runs on its own thread.
    assert_error(run(FX.Race(fx=[FX.Sleep(duration=0.3), FX.Sleep(duration=-1)])), "Sleep",
                 "duration must be non-negative")
    assert str(run(FX.Race(fx=[FX.GetEnvVar(name="PATH")]))) == os.environ["PATH"]


def test_race_winner_outlives_the_racers_next_jobs():
    # The winner's bytes must stay intact while the reused threads run other effects.
    won = run(FX.Race(fx=[FX.SetEnvVars(vars={unique("W"): "x" * 1000})]))
    for _ in range(5):
        run(FX.Parallel(fx=[FX.SetEnvVars(vars={unique("Z"): "y" * 1000}) for _ in range(4)]))
    assert str(won.status) == "✅ Set 1 environment variables"
    assert [str(v) for v in drain(won.variables.values())] == ["x" * 1000]


def test_a_racer_that_panics_fails_the_race():
    start = time.monotonic()
    with pytest.raises(qel.PanicException, match="^a scoped thread panicked$"):
        run(FX.Race(fx=[FX.Sleep(duration=0), FX.MonitorFile(), FX.Sleep(duration=0.2)]))
    assert time.monotonic() - start >= 0.2


def test_parallel_keeps_the_order_of_fx_and_puts_errors_in_place():
    out = run(FX.Parallel(fx=[FX.Sleep(duration=0.2), FX.Sleep(duration=-1), FX.Sleep(duration=0),
                              FX.MonitorFile(), FX.Sequential(fx=[FX.Sleep(duration=0), FX.Sleep(duration=-2)])]))
    assert len(out) == 5
    assert out[0].to_bytes() == out[2].to_bytes() == SUCCESS_SLEEP
    assert_error(out[1], "Sleep", "duration must be non-negative")
    assert_error(out[3], "Parallel", "Thread panicked during effect execution")
    assert len(out[4]) == 2 and out[4][0].to_bytes() == SUCCESS_SLEEP
    assert_error(out[4][1], "Sleep", "duration must be non-negative")


def test_sequential_runs_on_after_an_inner_error_and_stops_at_a_panic():
    names = [unique("S0"), unique("S1")]
    out = run(FX.Sequential(fx=[FX.SetEnvVars(vars={names[0]: "a"}), FX.Sleep(duration=-1),
                                FX.GetEnvVar(name=names[0])]))
    assert len(out) == 3 and str(out[2]) == "a"
    assert_error(out[1], "Sleep", "duration must be non-negative")
    with pytest.raises(qel.PanicException, match="^not yet implemented$"):
        run(FX.Sequential(fx=[FX.MonitorFile(), FX.SetEnvVars(vars={names[1]: "b"})]))
    assert "not found" in str(run(FX.GetEnvVar(name=names[1])).description)


def test_composers_nest():
    out = run(FX.Parallel(fx=[FX.Sequential(fx=[FX.Sleep(duration=0)] * k) for k in range(4)]))
    assert [len(out[i]) for i in range(4)] == [0, 1, 2, 3]
    # "fx" in another array form.
    assert len(run(FX.Parallel(fx=qel.Array2_([FX.Sleep(duration=0), FX.Sleep(duration=0)])))) == 2
    deep = FX.Sleep(duration=0)
    for i in range(6):
        deep = (FX.Race if i % 2 else FX.Parallel)(fx=[deep, deep])
    assert len(run(deep)) == 2


def test_composer_threads_are_reused():
    # The threads that ran inner effects wait for the next ones: repeated calls start no thread
    # and end none (each new thread would also map a shelf of its own).
    out = run_child(CHILD_PRELUDE + (
        "def tasks():\n"
        "    # Threads of our own that are named (the log collector, ...) are not composer threads.\n"
        "    out = set()\n"
        "    for t in os.listdir('/proc/self/task'):\n"
        "        with open(f'/proc/self/task/{t}/comm') as f:\n"
        "            if not f.read().startswith('qel-'):\n"
        "                out.add(t)\n"
        "    return out\n"
        "before = tasks()\n"
        "par = FX.Parallel(fx=[FX.Sleep(duration=0.01)] * 3)\n"
        "run(par)\n"
        "first = tasks()\n"
        "for _ in range(30):\n"
        "    run(par)\n"
        "    run(FX.Race(fx=[FX.Sleep(duration=0)] * 2))\n"
        "print(len(first - before), first == tasks())\n"
    )).decode().split()
    assert out == ["3", "True"]


# ---- The environment -----------------------------------------------------------------------------

def test_set_then_get_environment_variables():
    name = unique("T")
    r = run(FX.SetEnvVars(vars={name: "1"}))
    assert str(r.status) == "✅ Set 1 environment variables"
    assert str(run(FX.GetEnvVar(name=name))) == "1"
    assert str(run(FX.GetEnvVars())[name]) == "1"
    # The variable is the process's: a child started now inherits it.
    child = subprocess.run([sys.executable, "-c", f"import os; print(os.environ['{name}'])"],
                           capture_output=True, text=True, env=None)
    assert child.stdout == "1\n"
    empty = unique("EMPTY")
    run(FX.SetEnvVars(vars={empty: ""}))
    assert str(run(FX.GetEnvVar(name=empty))) == ""


def test_set_env_vars_result_and_partial_failure():
    a, b = unique("A"), unique("B")
    r = run(FX.SetEnvVars(vars={a: "x", b: "y"}))
    assert str(r.status) == "✅ Set 2 environment variables"
    assert [str(k) for k in drain(r.variables.keys())] == [a, b]
    assert [str(v) for v in drain(r.variables.values())] == ["x", "y"]
    assert repr(run(FX.SetEnvVars(vars={}))) == "ET.Success(status='✅ Set 0 environment variables', variables={})"
    # Any dict form: a hashed dict is walked in its stored order too.
    e, f = unique("E"), unique("F")
    r = run(FX.SetEnvVars(vars=qel.Dict3_({e: "1", f: "2"})))
    assert [str(k) for k in drain(r.variables.keys())] == [e, f]
    assert str(run(FX.GetEnvVar(name=f))) == "2"
    c, d = unique("C"), unique("D")
    assert_error(run(FX.SetEnvVars(vars={c: "set", d: 7})), "SetEnvVars",
                 f"Value for key '{d}' must be a string, found: Int32(7)", key=d, got_value=7)
    assert str(run(FX.GetEnvVar(name=c))) == "set"
    assert_error(run(FX.SetEnvVars(vars={1: "x"})), "SetEnvVars", "Key in 'vars' must be a string, found: Int32(1)",
                 got_value=1)


@pytest.mark.parametrize("kwargs,description,extra", [
    ({}, "'vars' is required in 'FX.SetEnvVars(vars=...)'", {}),
    ({"vars": [1]}, "'vars' must be a Dict in 'FX.SetEnvVars(vars=...)'",
     {"expected_type": "Dict", "got_type": lambda t: repr(t) == "Array", "got_value": lambda v: len(v) == 1}),
    ({"vars": {}, "overwrite": True}, "Unexpected field 'overwrite' in 'FX.SetEnvVars'. Expected fields: {\"vars\"}",
     {}),
    # Names and values the system cannot hold are refused rather than handed on.
    ({"vars": {"": "x"}}, "Environment variable name '' cannot be set: it must be non-empty and hold no '=' or NUL",
     {"got_value": ""}),
    ({"vars": {"A=B": "x"}},
     "Environment variable name 'A=B' cannot be set: it must be non-empty and hold no '=' or NUL",
     {"got_value": "A=B"}),
    ({"vars": {"QEL_NUL_VALUE": "a\0b"}}, "Value for key 'QEL_NUL_VALUE' cannot be set: it must hold no NUL character",
     {"key": "QEL_NUL_VALUE", "got_value": lambda v: str(v) == "a\0b"}),
])
def test_set_env_vars_refusals(kwargs, description, extra):
    assert_error(run(FX.SetEnvVars(**kwargs)), "SetEnvVars", description, **extra)
    assert "A" not in os.environ or os.environ.get("A") != "B=x"


def test_get_env_var_refusals():
    missing = unique("MISSING")
    assert_error(run(FX.GetEnvVar(name=missing)), "GetEnvVar", f"Environment variable '{missing}' not found",
                 variable=missing, error_type="NotPresent")
    assert_error(run(FX.GetEnvVar()), "GetEnvVar", "'name' is required in 'FX.GetEnvVar(name=...)'")
    assert_error(run(FX.GetEnvVar(name=1)), "GetEnvVar", "'name' must be a String in 'FX.GetEnvVar(name=...)'",
                 expected_type="String", got_type=lambda t: repr(t) == "Int", got_value=1)
    assert_error(run(FX.GetEnvVar(name="PATH", default="x")), "GetEnvVar",
                 "Unexpected field 'default' in 'FX.GetEnvVar'. Expected fields: {\"name\"}")
    assert_error(run(FX.GetEnvVars(prefix="Q")), "GetEnvVars",
                 "Unexpected field 'prefix' in 'FX.GetEnvVars'. Expected fields: {}")


def test_variables_that_are_not_utf8():
    out = run_child(CHILD_PRELUDE + (
        "e = run(FX.GetEnvVar(name='QEL_BAD'))\n"
        "f = dict((str(k), str(v)) for k, v in drain(e.items()))\n"
        "print(f['description'], f['error_type'], f['variable'])\n"
        "all_ = run(FX.GetEnvVars())\n"
        "print('QEL_BAD' in [str(k) for k in drain(all_.keys())], str(all_['QEL_GOOD']))\n"
    ), QEL_BAD=os.fsdecode(b"\xff\xfe"), QEL_GOOD="ok").decode().splitlines()
    assert out == ["Environment variable 'QEL_BAD' contains invalid Unicode NotUnicode QEL_BAD", "False ok"]


def test_a_forked_child_starts_its_own_composer_threads():
    # The parent's idle threads do not exist in a child: a child that counted on them would wait
    # forever for its inner effects.
    out = run_child(CHILD_PRELUDE + (
        "run(FX.Parallel(fx=[FX.Sleep(duration=0)] * 3))\n"
        "pid = os.fork()\n"
        "if pid == 0:\n"
        "    r = run(FX.Parallel(fx=[FX.Sleep(duration=0), FX.Sleep(duration=-1)]))\n"
        "    os.write(1, (str(len(r)) + ' ' + str(r[1].description) + '\\n').encode())\n"
        "    os._exit(0)\n"
        "os.waitpid(pid, 0)\n"
    ), timeout=60)
    assert out == b"2 duration must be non-negative\n"
