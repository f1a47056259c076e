// The report saved as a text file the way the viewers show it: for each list a line of one
// blank, the list's header and every row with its row number; the lists five one-blank lines
// apart.
#ifndef TRELMOX_REPORT_LISTING_TEXT_H_
#define TRELMOX_REPORT_LISTING_TEXT_H_

#include <vector>

#include "report/document_sink.h"
#include "report/row_colour.h"

namespace trelmox {

// Writes the lists in order, each line ended by a line feed; false when a piece could not be
// written (the pieces before it were).
bool WriteListingText(const std::vector<ViewerList>& lists, DocumentSink sink);

}  // namespace trelmox

#endif  // TRELMOX_REPORT_LISTING_TEXT_H_
