// Interim loading screen.
#include "frontend/loading_screen.h"

namespace frontend {

std::vector<int>& loadingProgressShown() {
    static std::vector<int> shown;
    return shown;
}
void setLoadingProgress(int percent) { loadingProgressShown().push_back(percent); }

}  // namespace frontend
