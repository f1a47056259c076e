// The date and time of an input file as the report writes it after the file's name.
#ifndef TRELMOX_REPORT_STAMP_TEXT_H_
#define TRELMOX_REPORT_STAMP_TEXT_H_

#include <cstdint>
#include <string>

namespace trelmox {

// The packed DOS stamp (local time) in the C library's current date format and time format
// (LC_TIME), separated by one blank; the time is left out when it is exactly midnight.
std::string FileStampText(std::int32_t dosStamp);

}  // namespace trelmox

#endif  // TRELMOX_REPORT_STAMP_TEXT_H_
