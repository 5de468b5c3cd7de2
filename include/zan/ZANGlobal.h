// Basic types and the export macro shared by every public header.
#pragma once

#include <QString>
#include <QVariant>
#include <QVector>

#include <cstdint>

#if defined(_WIN32)
#  if defined(ZAN_BUILDING_LIBRARY)
#    define ZAN_API __declspec(dllexport)
#  else
#    define ZAN_API __declspec(dllimport)
#  endif
#else
#  define ZAN_API __attribute__((visibility("default")))
#endif

// Text and variant types used throughout the engine's boundary.
using KoString = QString;
using KoVariant = QVariant;

// Growable array, 0-based.
template <class T>
using KOLVector = QVector<T>;
