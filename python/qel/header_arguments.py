"""Which comment headers may be evaluated.

A comment header is evaluated as a call of ``dict``, and documents bring their own headers, so
the text is read with Python's parser first: only ``dict(name=value, ...)`` whose values are
literals (numbers, texts, True/False/None, and lists, tuples, dicts and sets of literals) or names
under ``ET`` (``ET.Person``) pass. Anything else could run code.
"""
import ast

_LITERALS = (int, float, complex, str, bool, type(None))
_NUMBERS = (int, float, complex)


def _first_refused(node):
    """The first node of a keyword value that is not allowed, or None."""
    stack = [node]
    while stack:
        n = stack.pop()
        if isinstance(n, ast.Constant):
            if type(n.value) not in _LITERALS:
                return n
        elif isinstance(n, ast.UnaryOp):
            if not (isinstance(n.op, (ast.USub, ast.UAdd)) and isinstance(n.operand, ast.Constant)
                    and type(n.operand.value) in _NUMBERS):
                return n
        elif isinstance(n, (ast.List, ast.Tuple, ast.Set)):
            stack.extend(n.elts)
        elif isinstance(n, ast.Dict):
            if any(k is None for k in n.keys):  # ** unpacking
                return n
            stack.extend(n.keys)
            stack.extend(n.values)
        elif isinstance(n, ast.Attribute):
            if not (isinstance(n.value, ast.Name) and n.value.id == "ET"):
                return n
        else:
            return n
    return None


def refusal(text):
    """Why `text` may not be evaluated ("<type>: <message>"), or None when it may."""
    try:
        tree = ast.parse(text, mode="eval")
    except Exception as e:  # a syntax error, nesting too deep, a number too long
        return f"{type(e).__name__}: {e}"
    call = tree.body
    if not (isinstance(call, ast.Call) and isinstance(call.func, ast.Name) and call.func.id == "dict"
            and not call.args):
        return "ValueError: a comment header holds keyword arguments only"
    for keyword in call.keywords:
        if keyword.arg is None:
            return "ValueError: a comment header cannot unpack with '**'"
        refused = _first_refused(keyword.value)
        if refused is not None:
            return (f"ValueError: '{ast.unparse(refused)[:40]}' in '{keyword.arg}' is not allowed in a comment "
                    "header: only literals and names under ET are")
    return None
