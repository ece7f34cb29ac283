// The compact UTC time stamp that names the station's files (automatic copies, station backups,
// log exports): YYYYMMDD-HHMMSS, fifteen characters, no time zone applied.
//
// Threads: any.
#pragma once

#include <cstdint>
#include <string>

namespace poste {

// Whole seconds since 1970-01-01 00:00:00 UTC; a clock set before 1970 reads as 0.
std::int64_t secondes_maintenant();

// `secondes` since 1970 (negative counts as 0) as YYYYMMDD-HHMMSS in the proleptic Gregorian
// calendar.
std::string horodatage_compact(std::int64_t secondes);

}  // namespace poste
