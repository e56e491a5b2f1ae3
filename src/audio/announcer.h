#pragma once
// Spoken announcements, limited in rate.
//
// Interim: until the sound system is built, announcements are only recorded.
#include <vector>

namespace audio {

void announce(int number);
std::vector<int>& announcementsMade();

}  // namespace audio
