// State of the listing pass that lives in the run context between calls.
#ifndef TRELMOX_REPORT_LISTING_STATE_H_
#define TRELMOX_REPORT_LISTING_STATE_H_

namespace trelmox {

struct ListingState {};

}  // namespace trelmox

#endif  // TRELMOX_REPORT_LISTING_STATE_H_
