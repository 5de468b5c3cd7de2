// The declared parameter types of an operator or function, for the errors that explain a call
// binding to no overload (zanSignatureOf, <zan/ZANDiagnostics.h>, writes them as text).
#pragma once

#include <zan/ZANFunctionBase.h>

// The data type declared at each position (0: any type) of a row or of a function the host
// declared, in *types; false for an object whose parameters a fixed list does not describe
// (a list that repeats, a rule of its own, an object the engine knows nothing of).
bool zanParameterTypes(CZANFunctionBase* function, KOLVector<unsigned char>* types);
