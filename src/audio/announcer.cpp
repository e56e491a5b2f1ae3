// Interim announcements.
#include "audio/announcer.h"

namespace audio {

std::vector<int>& announcementsMade() {
    static std::vector<int> made;
    return made;
}

void announce(int number) { announcementsMade().push_back(number); }

}  // namespace audio
