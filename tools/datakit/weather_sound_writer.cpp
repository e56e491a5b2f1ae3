#include "datakit/weather_sound_writer.h"

namespace datakit {

bool writeDemoWeatherSounds(const std::string&) { return true; }

}  // namespace datakit
