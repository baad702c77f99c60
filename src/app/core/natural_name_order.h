#pragma once

#include <QStringList>
#include <QStringView>

namespace corvane::app {

// Whether name a comes before name b in the order Linux file managers list a folder in: a run of
// digits compares by its value (IMG_2 before IMG_10), other characters without regard to case.
// Names that differ only in case or in leading zeros still get a fixed order, so sorting is
// deterministic. The photo browser, the mapping runs and the batch tool all list photos this way,
// so the same folder maps the same photo to the same fix everywhere.
bool naturalNameLess(QStringView a, QStringView b);

// Sorts paths by their file names (the part after the last '/') in natural name order.
void sortByNaturalName(QStringList& paths);

}  // namespace corvane::app
