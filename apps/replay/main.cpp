// zevad-replay: reads a hand history (JSON lines, one record each) and shows each hand move
// by move as its player saw it, or checks it: every play legal on its turn by the card rules,
// the cards conserved, the settlement recomputed from the events.

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "Base/CommandLine.h"
#include "Network/RoomCommands.h"
#include "Server/History/CGameRecordReader.h"
#include "Server/History/CHandAccount.h"
#include "Server/History/CHandTranscript.h"

namespace {

constexpr size_t kMaxLine = 64 * 1024;  // a record is at most 8 KB, twice that in hex

struct Options {
    std::vector<std::string> files;
    bool bCheck = false;
    bool bStep = false;
    // The option takes numbers from 1 up, so 0 can only mean that it was not given.
    int64_t nHand = 0;  // 0: every hand
};

}  // namespace

int main(int argc, char** argv) {
    Options o;
    base::CommandLine line("zevad-replay", "[OPTIONS] FILE",
                           "Shows the hands of a hand history move by move, or checks them.");
    line.Flag("--check",
              "check each hand instead of showing it: every play legal on its turn,\nthe cards "
              "conserved, the settlement recomputed from the events",
              o.bCheck)
        .Integer("--hand", "N", "only hand N of the file (counted from 1)", 1, 1'000'000'000,
                 o.nHand)
        .Flag("--step", "wait for Enter after each move (when reading a terminal)", o.bStep)
        .Words("files", 1, o.files)
        .Notes(
            "FILE is written by zevad-sim --transcript FILE or zevad-room-server "
            "--transcript-dir DIR.")
        .ExitCodes({{0, "the hands were shown, or every hand checked out"},
                    {1, "a hand is broken, cut short, or a line is not a record"},
                    {2, "bad arguments, or the file cannot be read"}});
    if (int nExit = 0; !line.Read(argc, argv, nExit)) return nExit;
    if (o.files.empty()) return line.Refuse("a hand history FILE is needed");
    const std::string& path = o.files[0];
    std::ifstream in(path, std::ios::binary);
    if (!in) return line.Refuse("cannot read " + path + ": " + std::strerror(errno));
    // Stepping needs a person at a terminal: with piped input the waits would eat that input, and
    // with --check there are no moves to stop at.
    o.bStep = o.bStep && !o.bCheck && isatty(STDIN_FILENO);

    CHandAccount account;
    uint64_t qwLine = 0;
    uint64_t qwBadLines = 0;
    uint64_t qwBroken = 0;
    uint64_t qwChecked = 0;
    std::string text;
    // Tests the hand now in the account, so the answer changes as soon as a new deal is counted.
    // With --hand 3 it holds from the third deal until the fourth.
    const auto shown = [&] {
        return o.nHand == 0 || account.HandsStarted() == static_cast<uint64_t>(o.nHand);
    };
    // Closes the hand in the account: counts it, and prints the verdict if it is wanted. Hands not
    // shown are counted too, so the totals cover the whole file. It must run before the next deal
    // reaches the account, since the number and the problems are read from there.
    const auto finishHand = [&](const bool bCut) {
        ++qwChecked;
        const bool bBroken = bCut || !account.Problems().empty();
        if (bBroken) ++qwBroken;
        if (!shown()) return;
        const std::string name = "hand " + std::to_string(account.HandsStarted());
        if (bCut)
            std::printf("%s: CUT SHORT: the history ends before the hand does\n", name.c_str());
        for (const std::string& problem : account.Problems())
            std::printf("%s: BROKEN: %s\n", name.c_str(), problem.c_str());
        if (o.bCheck && !bBroken) std::printf("%s: ok\n", name.c_str());
    };
    while (std::getline(in, text)) {
        ++qwLine;
        if (text.empty()) continue;
        tagTranscriptEntry entry;
        std::string why;
        if (text.size() > kMaxLine) {
            why = "longer than " + std::to_string(kMaxLine) + " bytes";
        } else if (CHandTranscript::ReadLine(text, entry, why)) {
            // From here on an empty reason marks a good line, whatever ReadLine may have left in
            // it.
            why.clear();
        }
        if (!why.empty()) {
            // A bad line is reported and skipped and reading goes on; with --check it makes the
            // exit code 1.
            ++qwBadLines;
            std::fprintf(stderr, "zevad-replay: %s line %llu is not a record: %s\n", path.c_str(),
                         static_cast<unsigned long long>(qwLine), why.c_str());
            continue;
        }
        // Seats are 0 to 2. Any other value leaves the player's chair as it was last set.
        if (entry.wChair < 3) account.SetPlayerChair(entry.wChair);
        tagGameRecord record;
        // A record that does not decode is passed over and not counted as a bad line. The size
        // fits 16 bits: a line has at most 65536 characters, and hex takes two for each byte.
        if (!CGameRecordReader::Decode(entry.bFromServer, entry.wMain, entry.wSub,
                                       entry.bytes.data(),
                                       static_cast<uint16_t>(entry.bytes.size()), record)) {
            continue;
        }
        const bool bDeal = record.As<CMD_S_SendCard>() != nullptr;
        // A new deal while a hand is open means that the old one has no end. It is closed before
        // OnRecord sees the deal, or the verdict would carry the new hand's number.
        if (bDeal && account.InHand()) finishHand(true);
        // Taken before the record is applied: a different count afterwards tells that this very
        // record ended the hand.
        const uint64_t qwEndedBefore = account.HandsEnded();
        const std::vector<std::string> lines = account.OnRecord(record);
        if (bDeal && shown() && !o.bCheck)
            std::printf("== hand %llu (line %llu, %s) ==\n",
                        static_cast<unsigned long long>(account.HandsStarted()),
                        static_cast<unsigned long long>(qwLine), entry.strTime.c_str());
        // The record that ends a hand leaves InHand false, so the changed count is what lets its
        // lines through.
        if (!o.bCheck && shown() && (account.InHand() || account.HandsEnded() != qwEndedBefore)) {
            for (const std::string& told : lines) std::printf("%s\n", told.c_str());
            if (o.bStep && !lines.empty() && record.wMain == MAIN_GAME) {
                std::fflush(stdout);
                char ignored[256];
                // End of input turns stepping off, and the rest is printed without waiting.
                if (std::fgets(ignored, sizeof(ignored), stdin) == nullptr) o.bStep = false;
            }
        }
        // Comes after the printing, so the verdict stands below the hand's last move.
        if (account.HandsEnded() != qwEndedBefore) finishHand(false);
    }
    // The file ended inside a hand.
    if (account.InHand()) finishHand(true);
    if (o.nHand > 0 && account.HandsStarted() < static_cast<uint64_t>(o.nHand))
        return line.Fail(1, path + " holds " + std::to_string(account.HandsStarted()) +
                                " hands, not " + std::to_string(o.nHand));
    // When showing, the totals appear only if something was wrong; with --check they appear each
    // time.
    if (o.bCheck || qwBroken > 0 || qwBadLines > 0)
        std::printf("%llu %s checked, %llu broken%s\n", static_cast<unsigned long long>(qwChecked),
                    qwChecked == 1 ? "hand" : "hands", static_cast<unsigned long long>(qwBroken),
                    qwBadLines > 0
                        ? (", " + std::to_string(qwBadLines) + " lines not records").c_str()
                        : "");
    // Showing ends with 0 even after broken hands were reported; --check turns them into 1.
    if (!o.bCheck) return 0;
    return qwBroken > 0 || qwBadLines > 0 ? 1 : 0;
}
