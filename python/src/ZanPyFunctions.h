// Functions written in Python that expressions call like any other, and the list of every
// registered operator and function.
#pragma once

#include <zan/ZANEngine.h>

#include <Python.h>

#include <vector>

namespace zanpy {

// Registers callable as the function name(params...) -> result with the process's engine; a
// repeating parameter list takes any whole number of repetitions. A Python function of the same
// name and parameter list is replaced (trees bound to it keep it). Raises the engine's errors
// for a bad name or type list. Needs the GIL.
void defineFunction(const QString& name, unsigned char result, const std::vector<unsigned char>& params, bool repeat,
                    PyObject* callable, const QString& description);

// Unregisters every Python function and lets go of their callables: called when the
// interpreter exits, so that nothing the engine holds outlives Python.
void releaseFunctions();

// A new list of zanengine.Function, one for each registered operator and function overload,
// or null with the Python error set.
PyObject* registeredFunctions();

} // namespace zanpy
