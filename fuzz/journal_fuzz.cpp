// The journal window over an arbitrary journal file: reading keeps every entry's paragraphs and
// cut-scene name terminated within their fields, the important list a part of all entries and
// every cut-scene name a bare one; paging through both lists with every button keeps each page
// start within its list; painting (without a display) follows each step.
#include "campaign/campaign.h"
#include "campaign/campaign_journal_screen.h"
#include "campaign/campaign_progress.h"
#include "core/user_folders.h"
#include "fuzz_files.h"
#include "platform/paths.h"
#include "ui/interface_event.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

bool terminated(const char* field, size_t size) { return std::memchr(field, 0, size) != nullptr; }

void checkEntries(const std::vector<campaign::JournalEntry>& list) {
    for (const campaign::JournalEntry& entry : list) {
        for (const auto& paragraph : entry.paragraphs)
            if (!terminated(paragraph, sizeof paragraph)) __builtin_trap();
        if (!terminated(entry.cutScene, sizeof entry.cutScene)) __builtin_trap();
        if (entry.cutScene[0] && !campaign::isCutSceneName(entry.cutScene)) __builtin_trap();
    }
}

void checkStart() {
    const campaign::JournalView& v = campaign::journalView();
    const auto within = [](int32_t start, size_t count) {
        return start >= 0 && (start == 0 || static_cast<size_t>(start) + 2 <= count);
    };
    if (!within(v.allStart, v.all.size()) || !within(v.importantStart, v.important.size())) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static platform::MemoryFile file;
    static const bool linked = [] {
        const std::filesystem::path folder = fuzzfiles::scratchFolder("journal");
        std::snprintf(core::folderPaths().user, core::kMaxPath, "%s", folder.c_str());
        campaign::setCampaignName("Fuzz");
        return true;
    }();
    (void)linked;
    fuzzfiles::asMemoryFile(file, data, size);
    static const bool atJournal = [] {
        fuzzfiles::linkTo(file, platform::resolvePath(campaign::campaignJournalPath()));
        return true;
    }();
    (void)atJournal;

    campaign::loadJournal();
    // The check box's toggle puts both lists on their last pages, as the opening does.
    ui::InterfaceEvent toggle;
    toggle.kind = ui::kEventCheckToggled;
    toggle.control = campaign::kJournalImportant;
    campaign::journalEvents(toggle);
    campaign::JournalView& v = campaign::journalView();
    checkEntries(v.all);
    checkEntries(v.important);
    size_t important = 0;
    for (const campaign::JournalEntry& entry : v.all) important += entry.important ? 1 : 0;
    if (important != v.important.size()) __builtin_trap();
    checkStart();

    const int steps[] = {campaign::kJournalNext, campaign::kJournalPrevious, campaign::kJournalFirst, campaign::kJournalNext,
                         campaign::kJournalNext,  campaign::kJournalLast,     campaign::kJournalPlay, campaign::kJournalPrevious};
    for (const bool importantOnly : {false, true}) {
        v.importantOnly = importantOnly;
        for (const int control : steps) {
            ui::InterfaceEvent event;
            event.kind = ui::kEventClick;
            event.control = control;
            event.index = control == campaign::kJournalPlay ? 1 : 0;
            campaign::journalEvents(event);
            checkStart();
            campaign::drawJournal();
        }
    }
    campaign::journalEvents(toggle);
    checkStart();
    return 0;
}
