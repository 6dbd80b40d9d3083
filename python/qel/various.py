"""Python-side helpers that the native core imports by name."""


def parse_py_lambda(fn):
    """Turns a Python callable into an ET.LambdaFunction entity (its parameters as ET.Variable
    entities and its body as an expression entity).

    Reading a callable's body as an expression entity needs the codec of Python expressions,
    which this package does not have yet; until then every callable is refused, and the
    conversion reports the "ParsingPyLambda" error value.
    """
    raise NotImplementedError("Python expressions cannot be read as entities yet")


def parse_py_simple_qel_method(fn, ns=None):
    """Turns a Python function into an ET.SimpleQelMethod entity (its parameters as ET.Variable
    entities, its statements as a body array).

    Reading a function's statements as entities needs the codec of Python code, which this
    package does not have yet; until then every function is refused.
    """
    raise NotImplementedError("Python functions cannot be read as simple methods yet")
