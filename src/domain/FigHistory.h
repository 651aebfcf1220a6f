#pragma once
#include <QtGlobal>
#include <array>
#include <vector>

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
  // What the stored `fig` table was when these draws were read or last written: its stamp and the
  // file's change counter then (-1: not known). A write checks them before it builds on this copy.
  qint64 storedStamp = 0;
  qint64 storedCounter = -1;

  std::array<qint16, 31> intYlqs{};   // omission count of n after the newest draw (index 1..30)
  std::array<qint32, 31> intGlnum{};  // how often n was drawn
  std::array<double, 31> dblGailv{};  // percentage of all drawn numbers that were n
  qint32 lngBallCount = 0;

  void clear() { *this = FigHistory{}; }
};

}  // namespace velmora
