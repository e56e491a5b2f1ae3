// The campaign journal's writing side: the template copied at a campaign's start, and entries
// appended before the closing "</Journal>", which stays the file's last text without a line end.
#include "campaign/campaign_journal.h"

#include <cstring>
#include <string_view>
#include <vector>

#include "campaign/campaign_progress.h"
#include "campaign/campaign_rules.h"
#include "core/command_line.h"
#include "core/text_format.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "ui/interface_manager.h"

namespace campaign {

namespace {

// Keeps the journal as an XML file that can be extended at its end, whose last ten bytes have to
// be the closing tag. copyJournalTemplate sets this up by trimming the template;
// appendJournalEntry checks it, cuts the tag off in memory, adds the entry and puts the tag back.
// journalSource finds the text and effects of the record in the campaign state, and
// journalEntryText turns them into escaped XML. Both writers replace the file through
// writeFileAtomically.
constexpr size_t kJournalEndBytes = 10;
constexpr int kDateGroup = 313;
constexpr int kDateEntry = 1;

// The fixed-size fields may be filled to the last byte without a terminator, so the search for the
// end stops at size.
std::string_view field(const char* text, size_t size) { return {text, strnlen(text, size)}; }

// Reads each input character once, so the ampersand of an entity just written is not escaped
// again.
void appendEscaped(std::string& out, std::string_view text) {
    for (const char ch : text) {
        switch (ch) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            // The reader drops a bare quote of either kind.
            case '\'': out += "&apos;"; break;
            default: out += ch;
        }
    }
}

bool endsWithJournalEnd(const std::vector<unsigned char>& text) {
    // The size is tested first; with a shorter text the pointer would fall before the buffer.
    return text.size() >= kJournalEndBytes &&
           std::memcmp(text.data() + text.size() - kJournalEndBytes, kJournalEnd, kJournalEndBytes) == 0;
}

// The block and the effects that record i has for n; false when it has none.
bool journalSource(int record, int n, bool fromAmbush, const JournalBlock*& block, const CampaignReward*& rewards,
                   int& rewardCount) {
    // n is used as an array index for choices, so other values are refused before any lookup.
    if (n != 0 && n != 1) return false;
    const Campaign& c = campaignState();
    if (fromAmbush) {
        // Tested against both the stored count and the array's size, so a count that is too large
        // cannot lead past the array.
        if (record < 0 || record >= c.ambushCount || record >= kMaxAmbushes) return false;
        const CampaignAmbush& a = c.ambushes[record];
        // The outcome selects only the text; the effects are the same list for victory and defeat.
        // A choice has a separate list for each answer.
        block = n == 1 ? &a.victory : &a.defeat;
        rewards = a.rewards;
        rewardCount = a.rewardCount;
        return true;
    }
    if (record < 0 || record >= c.actionCount || record >= kMaxActions) return false;
    const CampaignAction& a = c.actions[record];
    if (a.type == kActionChoice) {
        block = &a.choice.journal[n];
        rewards = a.choice.rewards[n];
        rewardCount = a.choice.rewardCount[n];
        return true;
    }
    if (a.type == kActionBattle) {
        block = n == 1 ? &a.battle.victory : &a.battle.defeat;
        rewards = a.battle.rewards;
        rewardCount = a.battle.rewardCount;
        return true;
    }
    return false;
}

// The cut scene of the first video effect, when its name is a bare file name; else empty.
std::string videoName(const CampaignReward* rewards, int count) {
    if (count > kMaxRewards) count = kMaxRewards;
    for (int r = 0; r < count; ++r) {
        if (rewards[r].type != kRewardVideo) continue;
        const char* name = rewards[r].variable;
        const size_t length = strnlen(name, kCodeBytes);
        // A name without a terminator, or one that is not a bare file name, ends the search with
        // no video; later video effects are not tried.
        if (length == kCodeBytes || !platform::isSafeFileName({name, length})) return {};
        return {name, length};
    }
    return {};
}

}  // namespace

std::string escapeXml(const char* text) {
    std::string out;
    if (text) appendEscaped(out, text);
    return out;
}

std::string journalEntryText(const JournalBlock& block, const char* heading, const char* video) {
    std::string out = "\t<Entry important=\"";
    out += block.important ? "yes" : "no";
    out += '"';
    if (video && video[0]) {
        out += " video=\"";
        appendEscaped(out, video);
        out += '"';
    }
    out += ">\r\n\t\t<Heading>";
    if (heading) appendEscaped(out, heading);
    out += "</Heading>\r\n";
    for (const auto& paragraph : block.paragraphs) {
        const std::string_view text = field(paragraph, kParagraphBytes);
        // The first empty paragraph ends the entry, so texts after a gap are not written.
        if (text.empty()) break;
        out += "\t\t<Paragraph>";
        appendEscaped(out, text);
        out += "</Paragraph>\r\n";
    }
    out += "\t</Entry>\r\n";
    return out;
}

bool copyJournalTemplate() {
    const std::string target = campaignJournalPath();
    std::vector<unsigned char> text;
    if (target.empty() || !platform::readWholeFile(std::string(core::languageSelection().folder) + "journal.xml", text))
        return false;
    // The journal ends in its closing tag, without a line end after it.
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n' || text.back() == ' ' || text.back() == '\t'))
        text.pop_back();
    // The folder is made first because the journal is written into it.
    return makeCampaignFolder() && platform::writeFileAtomically(target, text.data(), text.size());
}

bool appendJournalEntry(int record, int n, bool fromAmbush) {
    const JournalBlock* block = nullptr;
    const CampaignReward* rewards = nullptr;
    int rewardCount = 0;
    if (!journalSource(record, n, fromAmbush, block, rewards, rewardCount)) return false;
    const std::string path = campaignJournalPath();
    std::vector<unsigned char> text;
    // A file that does not end in the closing tag is left alone, since cutting ten bytes from it
    // would destroy other text.
    if (path.empty() || !platform::readWholeFile(path, text) || !endsWithJournalEnd(text)) return false;
    // From here to the final write only the copy in memory changes.
    text.resize(text.size() - kJournalEndBytes);
    const std::string heading =
        core::formatText(ui::interfaceStringOrEmpty(kDateGroup, kDateEntry), {campaignYear(), campaignDayOfYear()});
    const std::string video = videoName(rewards, rewardCount);
    const std::string entry = journalEntryText(*block, heading.c_str(), video.c_str());
    text.insert(text.end(), entry.begin(), entry.end());
    // Put back without a line end, so that the next append finds it again.
    text.insert(text.end(), kJournalEnd, kJournalEnd + kJournalEndBytes);
    return platform::writeFileAtomically(path, text.data(), text.size());
}

}  // namespace campaign
