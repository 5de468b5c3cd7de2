// Tables: a rule evaluated over columns through the engine's batch evaluation. The package's
// Python part (zanengine/_table.py) reads a DataFrame, NumPy arrays or lists into column
// descriptions; this part hands their buffers to the batch and evaluates with the GIL let go.
#pragma once

#include <pybind11/pybind11.h>

namespace zanpy {

// Defines the class Batch (a rule compiled for columns) in the module.
void defineTables(pybind11::module_& module);

} // namespace zanpy
