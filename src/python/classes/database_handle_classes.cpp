// The database handles as Python sees them: DictDatabase_ and ArrayDatabase_ name memory-mapped
// databases and read and write them by running effects ("FX.QueryDB", "FX.UpdateDB",
// "FX.DBSnapshot") on the calling thread; RODezivDatabase_ and RODezivDatabaseState_ name a
// graph database (at one transaction) and only show what they hold.
#include <cstring>

#include "fx/effect_dispatch/run_effect.hpp"
#include "layout_types/uid_handles.hpp"
#include "layout_types/uids.hpp"
#include "layout_types/inline_number.hpp"
#include "python/arguments.hpp"
#include "python/class_kit.hpp"
#include "python/conversion.hpp"
#include "python/scalar_protocol.hpp"
#include "python/table_protocol.hpp"
#include "qel_functions/effects/fx_construction.hpp"
#include "various/memory/builders.hpp"

namespace qel::python {

using namespace layout_types;
namespace sp = scalar_protocol;
namespace mem = various::memory;
using qel_functions::effects::fx_instance_of;

namespace {

// A DictDatabase_ object: the value and whether a call holds it exclusively (an attribute
// assignment, whose effect may run Python code that reaches the same object).
struct DictDatabaseObject {
    ValueObject base;
    int held_exclusively;
};

DictDatabaseObject* dict_object(PyObject* self) { return reinterpret_cast<DictDatabaseObject*>(self); }

void check_not_held(PyObject* self) {
    if (dict_object(self)->held_exclusively) raise(PyExc_RuntimeError, "Already mutably borrowed");
}

// Every member of DictDatabase_ first borrows the object.
template <auto F>
struct Borrowing;
template <class R, class... A, R (*F)(PyObject*, A...)>
struct Borrowing<F> {
    static R call(PyObject* self, A... args) {
        check_not_held(self);
        return F(self, args...);
    }
};

class HeldExclusively {
public:
    explicit HeldExclusively(PyObject* self) : self_(self) {
        check_not_held(self);
        dict_object(self)->held_exclusively = 1;
    }
    ~HeldExclusively() { dict_object(self_)->held_exclusively = 0; }
    HeldExclusively(const HeldExclusively&) = delete;
    HeldExclusively& operator=(const HeldExclusively&) = delete;

private:
    PyObject* self_;
};

Any0_ value_argument(PyObject* obj) {
    auto v = py_to_qel_enum(obj);
    if (!v) raise_value_error(v.error());
    return *v;
}

Any0_ string_value(std::string_view text) { return to_any0(mem::StringMut(mem::Shelf::Default).push(text).freeze()); }

Any0_ one_entry_dict(const Any0_& key, const Any0_& value) {
    return to_any0(mem::DictMut(mem::Shelf::Default).insert(key, value).freeze());
}

std::string_view attribute_name(PyObject* name) {
    if (!PyUnicode_Check(name)) raise(PyExc_TypeError, "attribute name must be string");
    Py_ssize_t n = 0;
    const char* text = PyUnicode_AsUTF8AndSize(name, &n);
    if (!text) throw PythonErrorSet{};
    return {text, static_cast<std::size_t>(n)};
}

// Runs the effect; an error value comes back as ValueError: a dictionary database's with the
// error value object itself, an array database's with its debug text.
enum class ErrorAs { Object, Text };

Any0_ run_checked(const FXInstance_& fx, ErrorAs error_as) {
    const Any0_ result = fx::effect_dispatch::run_fx_instance(fx);
    if (result.narrow<Error_>()) {
        if (error_as == ErrorAs::Text) raise_value_error(result.repr());
        PyRef error = into_py(result);
        PyErr_SetObject(PyExc_ValueError, error.get());
        throw PythonErrorSet{};
    }
    return result;
}

Any0_ handle_of(PyObject* self) { return sp::value_of(self); }

// DictDatabase_

PyRef dict_getitem(PyObject* self, PyObject* key) {
    const Any0_ k = value_argument(key);
    const FXInstance_ fx = fx_instance_of("QueryDB", {{"db", handle_of(self)}, {"get", k}});
    return into_py(run_checked(fx, ErrorAs::Object));
}

int dict_ass_subscript(PyObject* self, PyObject* key, PyObject* value) {
    if (!value) raise(PyExc_NotImplementedError, "can't delete item");
    const Any0_ k = value_argument(key);
    const Any0_ v = value_argument(value);
    const Any0_ insert = one_entry_dict(k, v);
    const FXInstance_ fx = fx_instance_of("UpdateDB", {{"db", handle_of(self)}, {"insert", insert}});
    run_checked(fx, ErrorAs::Object);
    return 0;
}

// Every attribute assignment is a write of the database under the attribute's name; nothing is
// stored on the object.
int dict_setattro(PyObject* self, PyObject* name, PyObject* value) {
    const std::string_view n = attribute_name(name);
    HeldExclusively held(self);
    const Any0_ key = string_value(n);
    if (!value) {
        const Any0_ keys = to_any0(mem::array_from_iter(std::vector<Any0_>{key}));
        const FXInstance_ fx = fx_instance_of("UpdateDB", {{"db", handle_of(self)}, {"remove", keys}});
        run_checked(fx, ErrorAs::Object);
        return 0;
    }
    const Any0_ v = value_argument(value);
    const Any0_ insert = one_entry_dict(key, v);
    const FXInstance_ fx = fx_instance_of("UpdateDB", {{"db", handle_of(self)}, {"insert", insert}});
    run_checked(fx, ErrorAs::Object);
    return 0;
}

PyRef handle_repr(PyObject* self) { return sp::str_object(sp::value_of(self).repr()); }

PyRef dict_compare(PyObject* self, PyObject* other, int op) {
    if (sp::is_instance_of(other, Any0Variant::DictDatabase) && dict_object(other)->held_exclusively)
        return not_implemented();
    return sp::encoding_equality_slot<Any0Variant::DictDatabase>(self, other, op);
}

// ArrayDatabase_

PyRef array_append(PyObject* self, PyObject* args, PyObject* kwargs) {
    static constexpr const char* kParams[] = {"value"};
    CallArguments a = bind_arguments("append", kParams, args, kwargs);
    const Any0_ v = value_argument(a[0]);
    const FXInstance_ fx = fx_instance_of("UpdateDB", {{"db", handle_of(self)}, {"append", v}});
    run_checked(fx, ErrorAs::Text);
    return none();
}

PyRef array_extend(PyObject* self, PyObject* args, PyObject* kwargs) {
    static constexpr const char* kParams[] = {"values"};
    CallArguments a = bind_arguments("extend", kParams, args, kwargs);
    // The iterable is consumed whole before anything is converted or run.
    PyRef items = PyRef::checked(PySequence_List(a[0]));
    std::vector<Any0_> values;
    const Py_ssize_t n = PyList_Size(items.get());
    values.reserve(static_cast<std::size_t>(n));
    for (Py_ssize_t i = 0; i < n; ++i) values.push_back(value_argument(PyList_GetItem(items.get(), i)));
    const Any0_ array = to_any0(mem::array_from_iter(values));
    const FXInstance_ fx = fx_instance_of("UpdateDB", {{"db", handle_of(self)}, {"extend", array}});
    run_checked(fx, ErrorAs::Text);
    return none();
}

PyRef array_snapshot(PyObject* self, PyObject*) {
    const FXInstance_ fx = fx_instance_of("DBSnapshot", {{"db", handle_of(self)}});
    return into_py(run_checked(fx, ErrorAs::Text));
}

PyRef array_getitem(PyObject* self, PyObject* index) {
    const std::int64_t i = argument_i64(index, "index");
    const FXInstance_ fx = fx_instance_of("QueryDB", {{"db", handle_of(self)}, {"get", int64_value(i)}});
    return into_py(run_checked(fx, ErrorAs::Text));
}

// The length is read from the database itself, which the memory-mapped databases give.
Py_ssize_t array_len(PyObject*) { not_yet_implemented(); }

template <Any0Variant V>
PyRef handle_new(PyTypeObject* type, PyObject* args, PyObject* kwargs) {
    static constexpr const char* kParams[] = {"uid"};
    const std::string name = std::string(kLayouts[static_cast<std::size_t>(V)].name) + "_";
    CallArguments a = bind_arguments(name.c_str(), kParams, args, kwargs);
    auto value = uid_handle_from_text(V, a.str(0));
    if (!value) raise_value_error(value.error());
    return sp::new_object(type, *value);
}

// RODezivDatabase_ and RODezivDatabaseState_

std::array<std::uint8_t, 10> full_uid(std::string_view text) {
    auto uid = PlatonicUID_::new_(text);
    if (!uid) raise_value_error(uid.error());
    return uid->bytes;
}

PyRef rodeziv_new(PyTypeObject* type, PyObject* args, PyObject* kwargs) {
    static constexpr const char* kParams[] = {"db"};
    CallArguments a = bind_arguments("RODezivDatabase_", kParams, args, kwargs);
    const auto uid = full_uid(a.str(0));
    Any0_ v{};
    v.variant_number = static_cast<std::uint8_t>(Any0Variant::RODezivDatabase);
    v.handle[0] = 81;
    v.handle[1] = 10;
    std::memcpy(v.handle.data() + 2, uid.data(), 10);
    return sp::new_object(type, v);
}

PyRef state_new(PyTypeObject* type, PyObject* args, PyObject* kwargs) {
    static constexpr const char* kParams[] = {"db", "tx"};
    CallArguments a = bind_arguments("RODezivDatabaseState_", kParams, args, kwargs);
    const std::string_view db = a.str(0);
    const TX_ tx = *sp::value_of(a.instance(1, value_class(Any0Variant::TX))).as<TX_>();
    const auto uid = full_uid(db);
    std::array<std::uint8_t, 12> tx_bytes{};
    std::memcpy(tx_bytes.data(), tx.bytes.data() + 1, 12);
    return sp::new_object(type, Any0_::from(RODezivDatabaseState_::new_(uid, tx_bytes)));
}

PyRef handle_uid(PyObject* self, PyObject*) {
    return sp::str_object("\xF0\x9F\x8D\x83-" + to_hex(sp::value_of(self).handle.data() + 2, 10));
}

PyRef state_tx(PyObject* self, PyObject*) {
    TX_ tx{};
    tx.bytes[0] = 29;
    std::memcpy(tx.bytes.data() + 1, sp::value_of(self).handle.data() + 12, 12);
    return into_py(Any0_::from(tx));
}

}  // namespace

QEL_PY_CLASS(DictDatabase_, kit) {
    constexpr auto V = Any0Variant::DictDatabase;
    kit.basic_size(sizeof(DictDatabaseObject))
        .doc(table_protocol::class_doc("DictDatabase_", "(uid)"))
        .new_<&handle_new<V>>()
        .repr<&Borrowing<&handle_repr>::call>()
        .hash<&Borrowing<&sp::hash>::call>()
        .richcompare<&Borrowing<&dict_compare>::call>()
        .getitem<&Borrowing<&dict_getitem>::call>()
        .slot(Py_mp_ass_subscript, entry_pointer<&Borrowing<&dict_ass_subscript>::call>())
        .slot(Py_tp_setattro, entry_pointer<&dict_setattro>())
        .method<&Borrowing<&sp::size>::call>("size", "size($self)\n--\n\n")
        .method<&Borrowing<&sp::to_bytes>::call>("to_bytes", "to_bytes($self)\n--\n\n")
        .static_method<&sp::from_bytes<V>>("from_bytes", "from_bytes(x)\n--\n\n");
}

QEL_PY_CLASS(ArrayDatabase_, kit) {
    constexpr auto V = Any0Variant::ArrayDatabase;
    table_protocol::add<V>(kit, "ArrayDatabase_", "(uid)");
    kit.new_<&handle_new<V>>()
        .repr<&handle_repr>()
        .getitem<&array_getitem>()
        .length<&array_len>()
        .method<&array_append>("append",
                               "append($self, value)\n--\n\nAppend a single element: `db.append(42)`\n"
                               "Dispatches through FX.UpdateDB with append=value.")
        .method<&array_extend>("extend",
                               "extend($self, values)\n--\n\nAppend multiple elements: `db.extend([1, 2, 3])`\n"
                               "Dispatches through FX.UpdateDB with extend=array.")
        .method<&array_snapshot>("snapshot",
                                 "snapshot($self)\n--\n\nGet a snapshot of the current array state.\n"
                                 "Dispatches through FX.DBSnapshot.");
}

QEL_PY_CLASS(RODezivDatabase_, kit) {
    table_protocol::add<Any0Variant::RODezivDatabase>(kit, "RODezivDatabase_", "(db)");
    kit.new_<&rodeziv_new>().repr<&handle_repr>().method<&handle_uid>("uid", "uid($self)\n--\n\n");
}

QEL_PY_CLASS(RODezivDatabaseState_, kit) {
    table_protocol::add<Any0Variant::RODezivDatabaseState>(kit, "RODezivDatabaseState_", "(db, tx)");
    kit.new_<&state_new>()
        .repr<&handle_repr>()
        .method<&handle_uid>("uid", "uid($self)\n--\n\n")
        .method<&state_tx>("tx", "tx($self)\n--\n\n");
}

}  // namespace qel::python
