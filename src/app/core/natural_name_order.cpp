#include "natural_name_order.h"

#include <algorithm>

namespace corvane::app {

namespace {

// Only ASCII digits make numbers: other scripts' digits sort as the letters they stand among.
bool isDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// The end of the digit run that starts at begin.
qsizetype digitRunEnd(QStringView text, qsizetype begin) {
    while (begin < text.size() && isDigit(text[begin])) {
        ++begin;
    }
    return begin;
}

qsizetype skipZeros(QStringView text, qsizetype begin, qsizetype end) {
    while (begin < end && text[begin] == QLatin1Char('0')) {
        ++begin;
    }
    return begin;
}

// Compares the values of two digit runs: negative, zero or positive. Runs of any length compare
// correctly, since no number is ever formed.
int compareNumbers(QStringView a, QStringView b) {
    if (a.size() != b.size()) {
        return a.size() < b.size() ? -1 : 1;
    }
    return a.compare(b);
}

QStringView fileName(const QString& path) {
    return QStringView(path).mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

}  // namespace

bool naturalNameLess(QStringView a, QStringView b) {
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        if (isDigit(a[i]) && isDigit(b[j])) {
            const qsizetype endA = digitRunEnd(a, i);
            const qsizetype endB = digitRunEnd(b, j);
            const qsizetype valueA = skipZeros(a, i, endA);
            const qsizetype valueB = skipZeros(b, j, endB);
            if (const int order = compareNumbers(a.sliced(valueA, endA - valueA),
                                                 b.sliced(valueB, endB - valueB));
                order != 0) {
                return order < 0;
            }
            i = endA;
            j = endB;
            continue;
        }
        const QChar foldedA = a[i].toCaseFolded();
        const QChar foldedB = b[j].toCaseFolded();
        if (foldedA != foldedB) {
            return foldedA < foldedB;
        }
        ++i;
        ++j;
    }
    if (i < a.size() || j < b.size()) {
        // One name is the other's beginning: the shorter comes first.
        return j < b.size();
    }
    // Equal but for case or leading zeros: the plain order of the characters decides.
    return a.compare(b) < 0;
}

void sortByNaturalName(QStringList& paths) {
    std::stable_sort(paths.begin(), paths.end(), [](const QString& left, const QString& right) {
        return naturalNameLess(fileName(left), fileName(right));
    });
}

}  // namespace corvane::app
