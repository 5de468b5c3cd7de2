"""Python's ctypes as a host: opens the engine library, checks its version, gets the engine
from _GetZANEngine twice and gives both references back through IUnknown's Release (slot 2
of the engine's function table).

    ctypes-host.py VERSION LIBRARY
"""
import ctypes
import sys


def main(version, path):
    library = ctypes.CDLL(path)
    library.zanEngineVersion.restype = ctypes.c_char_p
    if library.zanEngineVersion().decode() != version:
        sys.exit(f"version {library.zanEngineVersion()!r}, expected {version}")

    get_engine = library._GetZANEngine
    get_engine.argtypes = [ctypes.POINTER(ctypes.c_void_p)]
    get_engine.restype = ctypes.c_int32
    engines = []
    for _ in range(2):
        engine = ctypes.c_void_p()
        result = get_engine(ctypes.byref(engine))
        if result != 0 or not engine.value:
            sys.exit(f"_GetZANEngine answered {result} and {engine.value}")
        engines.append(engine)
    if engines[0].value != engines[1].value:
        sys.exit("two calls of _GetZANEngine gave two engines")

    slots = ctypes.cast(engines[0], ctypes.POINTER(ctypes.POINTER(ctypes.c_void_p))).contents
    release = ctypes.CFUNCTYPE(ctypes.c_uint32, ctypes.c_void_p)(slots[2])
    counts = [release(engine) for engine in engines]
    # The process's engine lives as long as the library and is not counted: each Release
    # answers its count as it stands, the library's own reference.
    if counts != [1, 1]:
        sys.exit(f"Release answered {counts}")
    print("ctypes host passed")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
