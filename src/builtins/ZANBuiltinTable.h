// The ordered list of the built-in operators and functions.
#pragma once

#include "functions/ZANBuiltinFactories.h"

// The list in registration order. Filled on the first call (several threads may make it) and
// never changed afterwards.
const ZANBuiltinFactoryTable& zanBuiltinFactories();
