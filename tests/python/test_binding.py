"""The binding layer, driven through the test-only probe extension built beside the package."""
import threading

import pytest

import _qel_binding_probe as probe


class TestArgumentBinding:
    @pytest.mark.parametrize("args, kwargs, bound", [
        ((1, 2), {}, (1, 2)),
        ((1,), {"b": 2}, (1, 2)),
        ((), {"b": 2, "a": 1}, (1, 2)),
    ])
    def test_positional_and_keyword_arguments_bind_by_name(self, args, kwargs, bound):
        assert probe.bind(*args, **kwargs) == bound

    @pytest.mark.parametrize("args, kwargs, message", [
        ((1,), {}, "bind() missing required argument 'b' (pos 2)"),
        ((1, 2, 3), {}, "bind() takes 2 positional arguments but 3 were given"),
        ((1, 2), {"c": 3}, "bind() got an unexpected keyword argument 'c'"),
        ((1, 2), {"a": 3}, "argument for bind() given by name ('a') and position (1)"),
    ])
    def test_wrong_calls_are_type_errors(self, args, kwargs, message):
        with pytest.raises(TypeError) as info:
            probe.bind(*args, **kwargs)
        assert str(info.value) == message

    def test_a_conversion_type_error_names_the_parameter(self):
        assert probe.as_str(text="héllo 🌿") == "héllo 🌿"
        with pytest.raises(TypeError) as info:
            probe.as_str(5)
        assert str(info.value) == "argument 'text': 'int' object cannot be converted to 'str'"
        assert isinstance(info.value.__cause__, TypeError)
        with pytest.raises(TypeError, match="^argument 'n': 'str' object cannot be interpreted as an integer$"):
            probe.as_i32("5")

    def test_other_conversion_errors_pass_unchanged(self):
        assert probe.as_i32(-2**31) == -2**31
        with pytest.raises(OverflowError) as info:
            probe.as_i32(2**31)
        assert not str(info.value).startswith("argument")


class TestPanicsAndTheLock:
    def test_an_entry_counts_one_hold_of_the_lock(self):
        assert probe.hold_count() == 1

    def test_release_guard_puts_the_count_aside_and_restores_it_when_unwinding(self):
        with pytest.raises(probe.PanicException) as info:
            probe.release_then_panic()
        assert str(info.value) == "holds inside the release: 0"
        assert probe.hold_count() == 1
        assert issubclass(probe.PanicException, BaseException)
        assert not issubclass(probe.PanicException, Exception)

    def test_any_cxx_exception_becomes_the_panic_exception(self):
        with pytest.raises(probe.PanicException, match="^plain C\\+\\+ failure$"):
            probe.throw_std_exception()

    def test_a_reference_dropped_on_a_thread_without_the_lock_takes_it(self):
        dropped_on = []

        class Witness:
            def __del__(self):
                dropped_on.append(threading.get_ident())

        holds_seen = probe.drop_last_on_other_thread([Witness()])
        assert holds_seen == 0
        assert len(dropped_on) == 1 and dropped_on[0] != threading.get_ident()


@pytest.fixture(scope="module")
def Thing():
    return probe.thing_class()


class TestClassKit:
    def test_construction_repr_hash_and_comparison(self, Thing):
        t = Thing(5)
        assert type(t) is Thing and Thing.__module__ == "_qel_binding_probe"
        assert repr(t) == "Thing(5)"
        assert hash(t) == 5
        assert Thing(5) == Thing(5) and Thing(4) < Thing(5)
        assert (Thing(5) == 5) is False  # NotImplemented falls back to identity
        with pytest.raises(TypeError):
            Thing(4) <= Thing(5)
        assert Thing.__text_signature__ == "(value)"

    def test_call_item_access_and_iteration(self, Thing):
        t = Thing(3)
        assert t(factor=4) == 12
        assert t[10] == 13
        assert len(t) == 3
        assert 2 in t and 3 not in t
        assert list(t) == [2, 1, 0]
        with pytest.raises(TypeError, match="^argument 'key': "):
            t["x"]

    def test_methods_static_methods_and_properties(self, Thing):
        t = Thing(6)
        assert t.add(other=1) == 7
        assert t.twice() == 12
        assert Thing.make(2).value == 2
        assert t.value == 6
        with pytest.raises(AttributeError):
            t.value = 1
        assert Thing.add.__text_signature__ == "($self, other)"
        with pytest.raises(TypeError):
            t.twice(1)

    def test_panics_in_slots_and_methods_reach_python(self, Thing):
        with pytest.raises(probe.PanicException, match="^unlucky Thing$"):
            Thing(13)
        with pytest.raises(probe.PanicException, match="^no hash for seven$"):
            hash(Thing(7))
        with pytest.raises(probe.PanicException, match="^💥 boom 💥$"):
            Thing(1).boom()

    def test_classes_are_subclassable(self, Thing):
        class Sub(Thing):
            def extra(self):
                return self.value + 100

        s = Sub(1)
        assert isinstance(s, Thing) and s.extra() == 101 and repr(s) == "Thing(1)"

    def test_a_refused_type_is_a_python_error_not_a_crash(self):
        with pytest.raises(Exception) as info:
            probe.broken_class()
        assert not isinstance(info.value, probe.PanicException)


class TestTypeValueRegistrations:
    def test_a_failure_drops_the_rest_of_its_registration_only(self):
        import types
        target = types.ModuleType("target")
        assert probe.run_registrations(target) is None
        assert target.__all__ == ["A1", "B1", "B2"]
        assert not hasattr(target, "A2")

    def test_a_panic_inside_a_registration_is_not_swallowed(self):
        import types
        target = types.ModuleType("target")
        with pytest.raises(probe.PanicException, match="^registration panicked$"):
            probe.run_panicking_registration(target)
        assert target.__all__ == ["B1", "B2"]


@pytest.mark.parametrize("register", [probe.register_classes_into, probe.register_functions_into])
def test_a_failing_class_or_function_registration_stops_with_its_error(register):
    # The module entry lets this error end the import instead of going on.
    with pytest.raises(TypeError):
        register(object())
