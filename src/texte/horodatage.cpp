/*
 * Reads the system clock as a count of seconds and turns such a count into a calendar stamp with
 * the chrono calendar types.
 */
#include "texte/horodatage.hpp"

#include <algorithm>
#include <chrono>

#include <fmt/format.h>

namespace poste {

std::int64_t secondes_maintenant() {
  const auto s = std::chrono::duration_cast<std::chrono::seconds>(
                     std::chrono::system_clock::now().time_since_epoch())
                     .count();
  return std::max<std::int64_t>(s, 0);
}

std::string horodatage_compact(std::int64_t secondes) {
  using namespace std::chrono;
  const sys_seconds instant{seconds{std::max<std::int64_t>(secondes, 0)}};
  // Taking off the whole days leaves the time of day: 90061 is one day and 3661 seconds, hence
  // 19700102-010101.
  const auto jour = floor<days>(instant);
  const year_month_day date{jour};
  const hh_mm_ss heure{instant - jour};
  return fmt::format("{:04}{:02}{:02}-{:02}{:02}{:02}", static_cast<int>(date.year()),
                     static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                     heure.hours().count(), heure.minutes().count(), heure.seconds().count());
}

}  // namespace poste
