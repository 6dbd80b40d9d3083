"""qel: values as self-describing byte strings, with content-addressed operations on them."""
from . import qel as _native
from .qel import *  # noqa: F401,F403 - the native module's public names

PanicException = _native.PanicException
__all__ = list(_native.__all__)

# The local-process start-up: it starts the connection attempt to the local supervisor on a
# thread of its own and returns at once; failures stay in the supervisor status.
_native._initialize_default_local_process()
