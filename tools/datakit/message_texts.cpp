/*
 * Returns the confirmation texts in a new map keyed by game text number; the flag is left unnamed
 * because it does not affect the result.
 */
#include "datakit/message_texts.h"

namespace datakit {

std::map<int, std::string> messageGameTexts(bool /*earlier*/) {
    return {
        {308, "Leave the game"},
        {313, "Do you really want to leave this game?"},
        {314, "Your side stays behind without you."},
        {321, "Quit the program"},
        {381, "OK"},
        {382, "Cancel"},
        {383, "Do you really want to quit?"},
        {384, "The running game ends without being saved."},
    };
}

}  // namespace datakit
