#pragma once

#include <QByteArray>
#include <QList>

namespace visage::testing {

// How many of this process's memory mappings are of a file whose name
// contains `part`.
int MappingsOfFilesNamed(const QByteArray& part);

// The nice value each of this process's threads runs at. On Windows, where
// threads have priorities instead, the value a priority stands for: normal 0,
// below normal 5, lowest 10, idle 19.
QList<int> ThreadNiceValues();

}  // namespace visage::testing
