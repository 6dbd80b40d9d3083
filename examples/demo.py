"""A short tour of what the qel core does so far."""
import qel

print("qel native module loaded:", qel.qel.__file__)
print("public names so far:", qel.__all__)
try:
    qel.inspect(42)
except qel.PanicException as panic:
    print("a native panic arrives in Python as qel.PanicException:", panic)
