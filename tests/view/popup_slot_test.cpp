#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ui/popup_window.h"
#include "view/game_view.h"
#include "view/popup_slot.h"

namespace {

using Log = std::vector<std::string>;

// A popup that notes what happens to it; a click may close it from inside its own handler (and
// open another), after which it still reads its own name.
class NotingPopup : public ui::PopupWindow {
public:
    NotingPopup(std::string name, uint8_t kind, Log& log, view::PopupSlot* slot = nullptr)
        : ui::PopupWindow(100, 100, 0, 0), name_(std::move(name)), log_(log), slot_(slot) {
        popupKind = kind;
    }
    ~NotingPopup() override { log_.push_back("destroy " + name_); }
    bool onButtonDown(const ui::InterfaceEvent&) override {
        if (slot_) {
            slot_->closePopup();
            log_.push_back(std::string("slot ") + (slot_->isOpen() ? "open" : "empty"));
            if (!successor.empty()) slot_->openPopup(std::make_unique<NotingPopup>(successor, 0, log_));
        }
        log_.push_back("handled by " + name_);
        return true;
    }
    bool onKey(const ui::InterfaceEvent&) override { return false; }
    void draw(int clipX, int clipY, int clipWidth, int clipHeight) override {
        log_.push_back("draw " + std::to_string(clipX) + " " + std::to_string(clipY) + " " + std::to_string(clipWidth) +
                       " " + std::to_string(clipHeight));
    }
    void applyInventoryChanges() override { log_.push_back("apply " + name_); }

    std::string successor;

private:
    std::string name_;
    Log& log_;
    view::PopupSlot* slot_;
};

class PopupSlotTest : public ::testing::Test {
protected:
    void SetUp() override { view.constructGameView(0, 0, 800, 600, 0, 0, 800, 456, 64, 64); }
    std::unique_ptr<NotingPopup> popup(const char* name, uint8_t kind = 0, view::PopupSlot* closer = nullptr) {
        return std::make_unique<NotingPopup>(name, kind, log, closer);
    }
    bool redrawAsked() {
        const bool asked = view.redrawList().fullRedraw != 0;
        view.redrawList().fullRedraw = 0;
        return asked;
    }

    view::GameView view;
    Log log;
};

TEST_F(PopupSlotTest, ASecondPopupIsRefusedAndFreed) {
    view::PopupSlot slot(view);
    auto first = popup("first", 7);
    ui::PopupWindow* firstPointer = first.get();
    redrawAsked();
    EXPECT_EQ(slot.openPopup(std::move(first)), firstPointer);
    EXPECT_TRUE(redrawAsked());
    EXPECT_EQ(slot.openPopupKind(), 7);

    // The refused one is gone before openPopup returns; the open one stays, nothing is redrawn.
    EXPECT_EQ(slot.openPopup(popup("second")), firstPointer);
    EXPECT_EQ(log, Log{"destroy second"});
    EXPECT_FALSE(redrawAsked());
    EXPECT_EQ(slot.openPopupWindow(), firstPointer);

    slot.closePopup();
    EXPECT_EQ(log, (Log{"destroy second", "destroy first"}));
    EXPECT_TRUE(redrawAsked());
    EXPECT_FALSE(slot.isOpen());
    EXPECT_EQ(slot.openPopupKind(), -1);
    slot.closePopup();  // nothing open: nothing happens
    EXPECT_FALSE(redrawAsked());

    // A popup still open when the slot goes is freed with it.
    {
        view::PopupSlot other(view);
        other.openPopup(popup("third"));
    }
    EXPECT_EQ(log.back(), "destroy third");
}

TEST_F(PopupSlotTest, AnInventoryAppliesItsChangesBeforeItGoes) {
    struct Case {
        uint8_t kind;
        Log expected;
    };
    const Case cases[] = {
        {ui::kPopupInventory, {"apply p", "destroy p"}},
        {3, {"destroy p"}},
        {5, {"destroy p"}},
    };
    for (const Case& c : cases) {
        log.clear();
        view::PopupSlot slot(view);
        slot.openPopup(popup("p", c.kind));
        slot.closePopup();
        EXPECT_EQ(log, c.expected) << int(c.kind);
    }
}

TEST_F(PopupSlotTest, ClosingFromItsOwnHandlerFreesItAfterTheHandler) {
    view::PopupSlot slot(view);
    const ui::InterfaceEvent click;
    EXPECT_FALSE(slot.buttonDown(click));  // nothing open

    auto self = popup("inventory", ui::kPopupInventory, &slot);
    slot.openPopup(std::move(self));
    redrawAsked();
    EXPECT_TRUE(slot.buttonDown(click));
    // The slot is empty at once; the popup lives on until its handler has returned.
    EXPECT_EQ(log, (Log{"apply inventory", "slot empty", "handled by inventory", "destroy inventory"}));
    EXPECT_TRUE(redrawAsked());
    EXPECT_FALSE(slot.isOpen());

    // A popup that closes itself and opens the next one from the same handler.
    log.clear();
    auto menu = popup("menu", 0, &slot);
    menu->successor = "options";
    slot.openPopup(std::move(menu));
    EXPECT_TRUE(slot.buttonDown(click));
    EXPECT_EQ(log, (Log{"slot empty", "handled by menu", "destroy menu"}));
    ASSERT_TRUE(slot.isOpen());
    EXPECT_FALSE(slot.key(click));  // the new one declines keys
    slot.closePopup();
    EXPECT_EQ(log.back(), "destroy options");
}

TEST_F(PopupSlotTest, DrawingGetsTheViewRectangle) {
    view::PopupSlot slot(view);
    slot.draw(-1, -1, -1, -1);  // nothing open
    EXPECT_TRUE(log.empty());
    slot.openPopup(popup("p"));
    slot.draw(-1, -1, -1, -1);
    slot.draw(40, 16, 200, 96);
    EXPECT_EQ(log, (Log{"draw -1 -1 -1 -1", "draw 40 16 200 96"}));
}

}  // namespace
