#pragma once

#include "binding/common.hpp"

namespace ostrel::binding {

// Creates the columnar types (`_Features`, `_Column`) in the module's state and adds `_Features`.
int add_columnar_types(PyObject* module, ModuleState* state);

}  // namespace ostrel::binding
