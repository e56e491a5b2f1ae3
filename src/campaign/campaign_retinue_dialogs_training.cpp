// The trainer of a location's experience row: lots of 10 experience points bought with gold, as
// many as the slider asks and the gold covers.
#include <algorithm>
#include <string>

#include "campaign/campaign.h"
#include "campaign/campaign_map_screen.h"
#include "campaign/campaign_progress.h"
#include "campaign/campaign_retinue_dialogs.h"
#include "campaign/campaign_retinue_dialogs_parts.h"
#include "campaign/campaign_rules.h"
#include "campaign/campaign_screen_parts.h"
#include "core/text_format.h"
#include "gfx/display.h"
#include "rules/hero_files.h"
#include "rules/hero_levels.h"
#include "rules/hero_record.h"
#include "ui/custom_draw.h"
#include "ui/interface_event.h"
#include "ui/interface_manager.h"

namespace campaign {
namespace {

using namespace retinue_dialogs;

// Sells experience in lots of 10 through one modal window. openTraining copies the chosen action
// row into a static record, and refreshTraining sets the starting amount and the slider from the
// price and the gold. Slider events change the amount and redraw, and the painter works out its
// figures from that same amount. The buy button checks the gold again, exchanges it for
// experience, saves and closes the window.
constexpr int kTrainingX = 204, kTrainingY = 88;
constexpr int kLotExperience = 10;
constexpr int kTrainingGroup = 330;  // 330/1 experience, 330/2 price, 330/3 price of a lot, 330/4 the hero's
constexpr int kAmountFont = 27, kAmountX = 350, kExperienceY = 280, kPriceY = 305;
constexpr int kLotFont = 34, kLotY = 397, kHeroFont = 2, kHeroY = 420, kCentreX = 400;
constexpr int kPortraitX = 270, kPortraitY = 276, kPortraitWidth = 70, kPortraitHeight = 110;

// The record is a copy of the action row, so it stays valid while the window is open. The amount
// counts lots, not experience points.
struct TrainingState {
    CampaignAction record;
    int16_t amount = 0;
};

TrainingState& state() {
    static TrainingState s;  // an action record is too large for the stack
    return s;
}

// May be 0 or negative in the data, so each division by it has to come after a test that it is
// above 0.
int price() { return state().record.xp.cost; }

void setSliderState(int sliderState) {
    if (ui::InterfaceManager* m = screenInterface()) m->setSliderState(kTrainingWindow, kTrainingSlider, 0, sliderState);
}

// Nothing is on offer for a price of 0 or less (the data's mistake, not a gift).
void refreshTraining() {
    TrainingState& s = state();
    const int gold = campaignState().crowns;
    s.amount = 0;
    if (price() <= 0 || gold < price()) {
        setState(kTrainingWindow, kRetinueDialogBuy, 0, kStateDisabled);
        setSliderState(kStateDisabled);
        return;
    }
    s.amount = 1;
    setState(kTrainingWindow, kRetinueDialogBuy, 0, kStateEnabled);
    ui::InterfaceManager* m = screenInterface();
    // With a single affordable lot there is nothing to slide, but the buy button stays enabled. At
    // a price of 20, 39 gold gives one lot and a disabled slider, while 50 gold gives a range of 1
    // to 2.
    if (gold / price() < 2 || !m) {
        setSliderState(kStateDisabled);
        return;
    }
    setSliderState(kStateEnabled);
    m->setSliderRange(kTrainingWindow, kTrainingSlider, 0, 1, gold / price(), 1);
    // Puts the slider at the same single lot as the amount set above, so control and painted
    // figures agree.
    m->setSliderValue(kTrainingWindow, kTrainingSlider, 0, 1);
}

void buyTraining() {
    TrainingState& s = state();
    Campaign& c = campaignState();
    // Comparing whole lots keeps the gold from going below 0. With 50 gold, a price of 20 and 2
    // lots, 50 / 20 is 2, so the sale leaves 10 gold and adds 20 experience.
    if (s.amount <= 0 || price() <= 0 || c.crowns / price() < s.amount) return;
    c.crowns -= price() * s.amount;
    // Saves the spent gold before the hero gains anything; the second save follows the new
    // experience.
    saveCampaignProgress();
    rules::HeroRecord& hero = rules::currentHero();
    hero.setExperience(hero.experience() + kLotExperience * s.amount);
    saveCampaignProgress();
    rules::storeCurrentHero();
    refreshCampaignStatus(false);
    setCampaignStatusText("");
    // Works out the offer again from the reduced gold, so the amount no longer stands for the lots
    // just bought.
    refreshTraining();
    redrawWindow(kTrainingWindow);
}

void closeTraining() {
    closeWindow(kTrainingWindow);
    setCampaignStatusText(nullptr);
}

void drawTraining() {
    gfx::Display* d = screenDisplay();
    if (!d) return;
    const TrainingState& s = state();
    const XpPart& xp = s.record.xp;
    drawTitleAndDescription(xp.heading, xp.message);
    // The lambda returns a string that lives until the end of the drawing statement, so c_str()
    // may be passed on but not kept.
    const auto text = [](int index, std::initializer_list<core::TextArg> values) {
        return core::formatText(ui::interfaceStringOrEmpty(kTrainingGroup, index), values);
    };
    d->drawTextLeft(kAmountFont, kAmountX, kExperienceY, text(1, {kLotExperience * s.amount}).c_str());
    d->drawTextLeft(kAmountFont, kAmountX, kPriceY, text(2, {price() * s.amount}).c_str());
    d->drawTextCentred(kLotFont, kCentreX, kLotY, text(3, {price()}).c_str());
    const rules::HeroRecord& hero = rules::currentHero();
    // The hero line shows the experience needed for the next level, not the start of the current
    // one.
    const int32_t next = rules::experienceForLevel(static_cast<int16_t>(hero.level() + 1));
    d->drawTextCentred(kHeroFont, kCentreX, kHeroY, text(4, {hero.experience(), next}).c_str());
    drawPortrait(kTrainerGraphic, xp.image, kPortraitWidth, kPortraitHeight, kPortraitX, kPortraitY);
}

}  // namespace

void openTraining(int location, int row) {
    TrainingState& s = state();
    // The record must be filled before the window opens, since refreshTraining and the painter
    // read it. The row's type is not tested here, so the caller has to pass a training row.
    if (!getLocationAction(location, row, s.record)) return;
    setCampaignStatusText("");
    loadGraphic(kTrainerGraphic);
    if (!openModal(kTrainingWindow, kTrainingX, kTrainingY, kCampaignDialogDepth, trainingEvents)) return;
    setState(kTrainingWindow, kRetinueDialogClose, 0, kStateEnabled);
    refreshTraining();
    playDialogSound("xp.wav");
}

int trainingAmount() { return state().amount; }

int trainingEvents(ui::InterfaceEvent& event) {
    if (event.kind == ui::kEventClick && (event.control == kRetinueDialogClose || event.control == kRetinueDialogBuy)) {
        playCampaignClick();
        // Buying comes first and the dialog closes afterwards either way, even if buyTraining
        // refused the sale.
        if (event.control == kRetinueDialogBuy) buyTraining();
        closeTraining();
    } else if (event.kind == ui::kEventSliderChanged && event.control == kTrainingSlider) {
        if (ui::InterfaceManager* m = screenInterface())
            state().amount = static_cast<int16_t>(m->controlValue(kTrainingWindow, kTrainingSlider, 0));
        // The experience and price are painted, not labels, so they follow the slider only through
        // a redraw.
        redrawWindow(kTrainingWindow);
    }
    return 1;
}

namespace retinue_dialogs {

void installTrainingDialog() {
    ui::registerCustomDrawRoutine(kTrainingDraw, [](const ui::CustomDrawRequest&) { drawTraining(); });
}

}  // namespace retinue_dialogs
}  // namespace campaign
