#pragma once
#include <QString>
#include <array>
#include <memory>
#include <vector>

#include "common/Database.h"

namespace velmora {

// Number of statistic columns of a draw (fig's Znum .. Lcz5).
inline constexpr int kStatCount = 32;

// The in-memory copy of the current profile's history, sized by the history itself.
// Row 0 stays empty so that row r is the draw with Idx r.
struct FigHistory {
  std::vector<std::array<qint32, 6>> lngFig{{}};             // issue, then the five numbers
  std::array<std::vector<double>, kStatCount> FigArrays{};   // one column per statistic, figStatColumns() order
  int intFigCount = 0;
  bool blnFigLoaded = false;

  std::array<qint16, 31> intYlqs{};   // omission count of n after the newest draw (index 1..30)
  std::array<qint32, 31> intGlnum{};  // how often n was drawn
  std::array<double, 31> dblGailv{};  // percentage of all drawn numbers that were n
  qint32 lngBallCount = 0;

  void clear() { *this = FigHistory{}; }
};

// What the program knows of the current profile and game. One instance for the run.
struct Session {
  QString strUser;     // profile name
  QString strUserDb;   // <data>/<profile>/<profile>.mdb
  int intBitnum = 28;  // the game's N (10..30)
  bool blnEspeSL = false;  // the fifth number is a special number
  std::array<double, 6> dblPosMean{};  // ideal position means, index 1..5
  int intDayin = 5;   // combinations per printed line
  int intCapacity = 5;

  std::unique_ptr<Database> dbUser;    // history database
  std::unique_ptr<Database> dbSave;    // numsave.mdb
  std::unique_ptr<Database> dbFilnum;  // filnum.mdb

  FigHistory fig;

  // False after every change of the history, so the history analysis window knows to rebuild.
  bool blnPicCurrent = false;

  // The ideal mean of each position, from N and the special-number rule.
  void computePosMean();

  // The per-profile settings application ("Vantro" & profile).
  QString profileApp() const { return QStringLiteral("Vantro") + strUser; }

  // Closes the profile's databases and forgets its history.
  void closeProfile();
};

Session& session();

}  // namespace velmora
