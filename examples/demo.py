"""A short tour of what the qel core does so far."""
import qel

print("Every value is one self-describing byte string:")
for obj in [None, True, 42, 2**40, 2.5, "héllo", b"\x00\x01", [1, "two", 3.0], {"k": [1, 2]}, {3, 1, 2}]:
    value = qel.to_qel_value(obj)
    print(f"  {obj!r:<22} -> {type(value).__name__:<13} {qel.as_bytes_for_real_no_shenanigans(obj).hex(' ')}")

print("\nValues come back from their bytes, and print in the system's text forms:")
value = qel.bytes_to_qel_value_(qel.as_bytes_for_real_no_shenanigans({"name": "Ada", "tags": ["x", "y"]}))
print("  ", type(value).__name__)
qel.inspect(value)

print("Strings count, index and slice by grapheme cluster:")
s = qel.to_qel_value("e\u0301x\U0001F343")
print(f"   len={len(s)}  s[-1]={s[-1]!r}  s[::-1]={s[::-1]!r}")

print("\nLayout type objects are values too:")
print(f"   qel.Int32 -> {qel.Int32!r}, bytes {qel.Int32.to_bytes().hex(' ')}; qel.Int64(5) -> {qel.Int64(5)!r}")
print(f"   a wrapped value: {qel.Value_([1, 'a'])!r}")

print("\nUID texts and their bytes:")
print("  ", qel.parse_platonic_uid("🍃-43657436a67864532541").hex())

try:
    qel.Graph1_()
except qel.PanicException as panic:
    print("\nParts still to come answer with a panic that reaches Python as qel.PanicException:", panic)
