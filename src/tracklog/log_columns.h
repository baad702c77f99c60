#pragma once

#include <string_view>

#include "tracklog/track_point.h"

namespace corvane {

// Thrown by splitColumns for a record of more than kMaxLogColumns columns.
struct TooManyColumns {};

// Splits a record at the commas outside quoted stretches and keeps the first kFieldCount
// columns; returns how many it kept. A quote opens a stretch and the next one closes it, but
// inside a stretch a doubled quote stands for one. endsInQuotes tells whether a stretch is still
// open at the record's end, where a quoted text may run on over a line end.
int splitColumns(std::string_view record, std::string_view (&columns)[kFieldCount],
                 bool& endsInQuotes);

// Whether a quoted stretch is open at the end of text, with the rules of splitColumns, when one
// is open (or not) at its start.
bool endsInQuotes(std::string_view text, bool startsInQuotes);

// True when each quote of the record opens or closes a whole column (blanks around it aside) or
// is one of a doubled pair inside such a column: the form the NAV export gives its texts. Only
// such a record is read as one over its line ends.
bool isStrictlyQuoted(std::string_view record);

// The fix of a record's columns: numbers, dates and texts as log files hold them.
TrackPoint fixFromColumns(const std::string_view (&columns)[kFieldCount], int count);

}  // namespace corvane
