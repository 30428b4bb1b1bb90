#include "formats/playlist_statistics.h"

#include <cmath>
#include <limits>

#include "host/interfaces/handle_array.h"

namespace vantory {

namespace {

constexpr double largest_whole = double(std::numeric_limits<uint32_t>::max());

double length_of(track_handle* handle) {
    if (!handle) return 0.0;
    handle->lock_info();
    const track_info* info = handle->get_info(0);
    const double length = info ? info->get_length() : 0.0;
    handle->unlock_info();
    return length;
}

// Values that the whole-number conversions below can take without leaving their range: NaN
// and anything not above 0 become 0, anything too large becomes `largest`.
double clamp_seconds(double seconds, double largest) {
    if (!(seconds > 0.0)) return 0.0;
    return seconds > largest ? largest : seconds;
}

}  // namespace

bool read_playlist_lengths(playlist_service& playlist, track_handle_service& handles,
                           int32_t expected_count, playlist_lengths& out) {
    handle_array list;
    list.reserve(expected_count);  // one allocation in the usual case
    const every_entry_mask every_entry;
    playlist.get_items(list, every_entry);

    const int32_t list_count = list.get_count();
    playlist_lengths lengths;
    for (int32_t index = 0; index < list.get_count(); ++index) {
        const double length = length_of(list.get_item(index));
        // Infinite lengths count as unknown like NaN ones: added up, they would leave no
        // whole numbers to show.
        if (length > 0.0 && std::isfinite(length)) {
            lengths.total += length;
        } else {
            ++lengths.unknown;
        }
    }
    if (list.get_count() > 0) {
        handles.release_handles(list.data(), list.get_count());
        list.clear();
    }
    // A list shorter than the playlist: memory ran short here or in the host. The statistics
    // would be wrong, and the run must not write them as if they were right.
    if (list.refused() > 0 || list_count != expected_count) {
        count_allocation_failure();
        return false;
    }
    out = lengths;
    return true;
}

minutes_and_seconds split_minutes(double seconds) {
    seconds = clamp_seconds(seconds, largest_whole * 60.0 + 59.0);
    const double minutes = std::trunc(seconds / 60.0);
    return {uint32_t(minutes), seconds - 60.0 * minutes};
}

hours_minutes_and_seconds split_hours(double seconds) {
    seconds = clamp_seconds(seconds, largest_whole * 3600.0 + 3599.0);
    const double hours = std::trunc(seconds / 3600.0);
    const minutes_and_seconds rest = split_minutes(seconds - 3600.0 * hours);
    return {uint32_t(hours), rest.minutes, rest.seconds};
}

}  // namespace vantory
