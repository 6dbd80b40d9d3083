"""What `import qel` gives Python: the module surface in its fixed order and the entry's rules."""
import importlib
import os
import shutil
import subprocess
import sys
import textwrap

import pytest

import qel
import qel.qel as native

ITERATOR_CLASSES = ["IteratorArray1", "IteratorArray4", "IteratorArray5",
                    "IteratorItemsDict1", "IteratorKeysDict1", "IteratorValuesDict1"]

FUNCTIONS = [
    ("bytes_to_qel_value_", "(b)"),
    ("parse_platonic_uid", "(uid_string)"),
    ("parse_snapshot_uid", "(uid_string)"),
    ("show_current_relation_triple_shorthand_map", "()"),
    ("to_qel_value", "(py_val)"),
    ("qel_value_to_py", "(value)"),
    ("parse_indented_string", "(indented, linebreak)"),
    ("inspect", "(object)"),
    ("get_or_generate_relation_triple_type_encoding_py", "(relation_triple_type)"),
    ("as_bytes_for_real_no_shenanigans", "(value)"),
    ("_initialize_default_local_process", "()"),
    ("_load_user_namespace", "(config)"),
    ("_graceful_shutdown", "()"),
    ("_py_iterable_to_array", "(v)"),
    ("construct_variable_length_array_for_benchmark", "(m)"),
    ("fill_in_missing_list", "(v, vals_to_fill, required_by_keyword)"),
    ("qelop_empty_uid_call_method", "(self_, args, kwargs)"),
]
UNION_TYPES = ["Int", "Float", "String", "Bytes", "Array", "Set", "Dict", "Graph", "QelOp", "Stream",
               "Signal", "Error", "Entity", "Type", "Image", "Sound", "Video", "Any"]
SUBMODULES = {
    "function_specification_store": [("get", "(key)"), ("snapshot", "()"), ("merge", "(other)"),
                                     ("insert", "(key, value)")],
    "monkey_patching_rs": [("combine_qelopchain_qelopchain", "(op1, op2)")],
}


IDENTITY_CLASSES = {
    "EntityType_", "MinusEntityType_", "EntityUnidentified_", "EntityUid_", "EntityLocalName_",
    "EntityUnidentifiedFields_", "EntityUidFields_", "EntityLocalNameFields_", "EntitySnapshot_",
    "EntitySnapshotFields_", "EntitySnapshotPartialFields_", "EntityHashedPartialFields_",
    "PlusEntityUidInstance_", "MinusEntityUidInstance_", "PlusEntityUidInstanceFields_",
    "PlusEntityLocalNameInstance_", "MinusEntityLocalNameInstance_",
    "PlusEntityLocalNameInstanceFields_", "MinusRefinedEntityType_", "RelationType_",
    "RelationInstance_", "PlusRelationInstance_", "MinusRelationInstance_", "RelationTripleType_",
    "PlusRelationTripleType_", "MinusRelationTripleType_", "QelValueHash_", "MerkleHash_",
}


def run_python(code, **kwargs):
    env = kwargs.pop("env", dict(os.environ))
    return subprocess.run([sys.executable, "-c", textwrap.dedent(code)], capture_output=True,
                          text=True, env=env, **kwargs)


def test_all_lists_classes_then_functions_then_submodules_in_order():
    classes = qel.__all__[:164]
    assert classes[:8] == ["FlacSound_", "RefinedOption_", "MinusRefinedEntityType_", "Decimal_",
                           "Array3_", "PDF_", "UInt32_", "Set1_"]
    assert classes[155:158] == ["DictDatabase_", "GraphRef_", "MultiIndexTable_"]
    assert classes[158:] == ITERATOR_CLASSES
    assert len(set(classes)) == 164
    assert all(name.endswith("_") for name in classes[:158])
    assert qel.__all__[164:322] == [name[:-1] for name in classes[:158]]
    assert qel.__all__[322:343] == UNION_TYPES + ["UID", "SnapshotUID", "AnyUID"]
    assert qel.__all__[343:] == [name for name, _ in FUNCTIONS] + list(SUBMODULES)
    assert len(qel.__all__) == len(set(qel.__all__)) == 362
    assert native.__all__ == qel.__all__
    assert "PanicException" not in qel.__all__


def test_every_class_is_a_subclassable_heap_type():
    # The classes of entity types, entities, relations and hashes are final and named in builtins.
    for name in qel.__all__[:164]:
        cls = getattr(qel, name)
        module = "builtins" if name in IDENTITY_CLASSES else "qel"
        assert isinstance(cls, type) and cls.__name__ == name and cls.__module__ == module
    subclass = type("MyGraph1", (qel.Graph1_,), {})
    assert issubclass(subclass, qel.Graph1_)
    # A subclass's constructor makes objects of the subclass.
    assert type(subclass([])) is subclass and subclass([]) == qel.Graph1_([])


def test_functions_have_their_signatures():
    for name, signature in FUNCTIONS:
        function = getattr(qel, name)
        assert function.__name__ == name
        assert function.__text_signature__ == signature
    assert qel.inspect.__text_signature__ == "(object)"
    assert qel._initialize_default_local_process.__doc__ == (
        "Apply normal local-process startup policy after the public Python module is\n"
        "initialized. Failures remain observable through Pelmarix status and do not\n"
        "prevent local-only use of the library.")
    with pytest.raises(TypeError, match="^argument 'op1': 'int' object cannot be converted to 'QelOpChain_'$"):
        qel.monkey_patching_rs.combine_qelopchain_qelopchain(1, op2=2)


@pytest.mark.parametrize("call", [
    lambda: qel._graceful_shutdown(1),
    lambda: qel.function_specification_store.snapshot(1),
    lambda: qel.inspect(),
    lambda: qel.inspect(1, 2),
    lambda: qel.parse_platonic_uid(uid="x"),
    lambda: qel.parse_platonic_uid("x", uid_string="x"),
    lambda: qel.parse_indented_string("x"),
])
def test_wrong_arguments_raise_type_error_before_the_body_runs(call):
    with pytest.raises(TypeError):
        call()


def test_submodules_are_attributes_only():
    for submodule, functions in SUBMODULES.items():
        module = getattr(qel, submodule)
        assert module.__name__ == submodule
        assert module.__all__ == [name for name, _ in functions]
        for name, signature in functions:
            assert getattr(module, name).__text_signature__ == signature
        assert f"qel.{submodule}" not in sys.modules and submodule not in sys.modules
    assert callable(qel.function_specification_store.get)
    with pytest.raises(ModuleNotFoundError):
        importlib.import_module("qel.function_specification_store")


def test_reimport_returns_the_module_made_first():
    saved = sys.modules.pop("qel.qel")
    try:
        again = importlib.import_module("qel.qel")
        assert again is native
        assert again.UInt32_ is qel.UInt32_
    finally:
        sys.modules["qel.qel"] = saved


def test_import_starts_no_thread():
    # The module entry alone (the shared object loaded first, then the entry run), and the whole
    # import of an ephemeral process, which makes no attempt to reach a supervisor.
    out = run_python("""
        import ctypes, importlib.machinery, importlib.util, os
        path = os.path.join(importlib.util.find_spec('qel').submodule_search_locations[0],
                            'qel.abi3.so')
        ctypes.CDLL(path)
        loader = importlib.machinery.ExtensionFileLoader('qel.qel', path)
        spec = importlib.util.spec_from_loader('qel.qel', loader)
        before = len(os.listdir('/proc/self/task'))
        importlib.util.module_from_spec(spec)
        print(before, len(os.listdir('/proc/self/task')))
    """, check=True)
    before, after = out.stdout.split()
    assert before == after
    out = run_python("""
        import os
        before = len(os.listdir('/proc/self/task'))
        import qel
        print(before, len(os.listdir('/proc/self/task')))
    """, check=True, env={**os.environ, "QEL_EPHEMERAL": "1"})
    before, after = out.stdout.split()
    assert before == after


def test_import_without_a_supervisor_is_silent_and_does_not_wait_for_it(tmp_path):
    # Nothing listens on the socket: the import starts the one attempt thread and returns while
    # the attempt is still running (it gives up only after half a second).
    out = run_python("""
        import qel
        run = qel.QelOpEmptyUID_("🧊-b7ccd6b3423b30293645-547665765756754367657671")
        print(run(qel.FXSymbolType_().PelmarixStatus())["state"], end="")
    """, check=True, env={**os.environ, "QEL_PELMARIX_SOCKET": str(tmp_path / "none.sock")})
    assert out.stderr == ""
    assert out.stdout == "connecting"


@pytest.mark.skipif(shutil.which("strace") is None, reason="needs strace")
def test_module_entry_touches_no_file_or_socket(tmp_path):
    # The shared object is loaded first, so that what remains between the two markers is the
    # module entry alone.
    trace = tmp_path / "trace"
    code = textwrap.dedent("""
        import ctypes, importlib.machinery, importlib.util, os
        path = os.path.join(importlib.util.find_spec('qel').submodule_search_locations[0],
                            'qel.abi3.so')
        ctypes.CDLL(path)
        loader = importlib.machinery.ExtensionFileLoader('qel.qel', path)
        spec = importlib.util.spec_from_loader('qel.qel', loader)
        os.access('/qel-entry-begin', os.F_OK)
        module = importlib.util.module_from_spec(spec)
        os.access('/qel-entry-end', os.F_OK)
        assert len(module.__all__) == 362
    """)
    subprocess.run(["strace", "-f", "-o", str(trace), "-e", "trace=%file,%network",
                    sys.executable, "-c", code], check=True, capture_output=True)
    lines = trace.read_text().splitlines()
    begin = next(i for i, line in enumerate(lines) if "/qel-entry-begin" in line)
    end = next(i for i, line in enumerate(lines) if "/qel-entry-end" in line)
    between = lines[begin + 1:end]
    # The import machinery itself may look at the extension's own file.
    touched = [line for line in between if "qel.abi3.so" not in line]
    assert touched == []


def test_entry_runs_from_a_fresh_process_too():
    out = run_python("""
        import qel
        print(qel.UInt32_.__name__, len(qel.__all__))
    """, check=True)
    assert out.stdout.split() == ["UInt32_", str(164 + 179 + 17 + 2)]


def test_a_second_interpreter_cannot_import_the_module():
    out = run_python("""
        import qel
        import _xxsubinterpreters as interpreters
        interp = interpreters.create()
        try:
            interpreters.run_string(interp, "import qel")
        except Exception as error:
            print(type(error).__name__, error)
        else:
            print("imported")
    """, check=True)
    assert "ImportError" in out.stdout
    assert "one interpreter per process" in out.stdout
