import subprocess
import sys

import pytest

import qel


def test_panic_reaches_python_with_its_text():
    with pytest.raises(qel.PanicException) as info:
        qel.inspect(1)
    assert str(info.value) == "not yet implemented"
    assert issubclass(qel.PanicException, BaseException)
    assert not issubclass(qel.PanicException, Exception)
    assert "PanicException" not in qel.__all__


def test_import_starts_no_thread():
    code = "import threading, os; import qel; print(len(os.listdir('/proc/self/task')))"
    out = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, check=True)
    assert out.stdout.strip() == "1"


def test_arguments_are_checked_before_the_function_runs():
    with pytest.raises(TypeError):
        qel.inspect()
