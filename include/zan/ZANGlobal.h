// Basic types and the export macro shared by every public header.
#pragma once

#include "KoCompiler.h"

#include <QString>
#include <QVariant>
#include <QVector>

#include <cstdint>

// What the library exports, as it builds itself and as its users see it.
#if defined(ZAN_BUILDING_LIBRARY)
#  define ZAN_API KO_DECL_EXPORT
#else
#  define ZAN_API KO_DECL_IMPORT
#endif

// Text and variant types used throughout the engine's boundary.
using KoString = QString;
using KoVariant = QVariant;

// Growable array, 0-based.
template <class T>
using KOLVector = QVector<T>;
