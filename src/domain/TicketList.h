#pragma once
#include <QtGlobal>
#include <cstddef>
#include <vector>

namespace velmora {

// Tickets as the generators produce them and the combination tables take them: `width` numbers a
// row (5, or 6 for six-number groups), rows packed one after another. A row keeps the order its
// source gave (ascending for generated rows, the text's order for imported tickets).
struct TicketList {
  int width = 5;
  std::vector<quint8> numbers;

  std::size_t size() const { return width > 0 ? numbers.size() / static_cast<std::size_t>(width) : 0; }
  bool empty() const { return numbers.empty(); }
  const quint8* row(std::size_t i) const { return numbers.data() + i * static_cast<std::size_t>(width); }
  void reserve(std::size_t rows) { numbers.reserve(rows * static_cast<std::size_t>(width)); }
  void append(const quint8* values) { numbers.insert(numbers.end(), values, values + width); }
};

// The highest number any game draws.
inline constexpr int kHighestNumber = 30;

// The bit of number n in a number set; 0 for anything that is no number of a game.
inline quint32 numberBit(int n) { return n >= 1 && n <= kHighestNumber ? 1u << n : 0u; }

// The set of a row's numbers: bit n for each number n from 1 to 30; anything else is no number.
// Rows match as sets through it, whatever order their numbers are stored in.
inline quint32 numberMask(const quint8* numbers, int width) {
  quint32 m = 0;
  for (int p = 0; p < width; ++p) m |= numberBit(numbers[p]);
  return m;
}

}  // namespace velmora
