#pragma once
// The battle results screen (324 with its four tab screens 325-328): up to six player sides
// compared in bars, opened from the victory or defeat screen, which it hands the events back to.
namespace frontend {

constexpr int kBattleResultsScreen = 324;

void showBattleResults(int outcome);
bool isBattleResultsOpen();

}  // namespace frontend
