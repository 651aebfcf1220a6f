#include "engine/charts/AxisLabels.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>

namespace velmora::charts {

namespace {

// 1, 2, 5, 10, 20, 50 ... : the k-th of that sequence.
int niceStep(int k) {
  static const int mantissa[] = {1, 2, 5};
  int scale = 1;
  for (int i = 0; i < k / 3; ++i) scale *= 10;
  return mantissa[k % 3] * scale;
}

}  // namespace

std::vector<int> thinnedLabels(int count, double spacing, double widest, double gap) {
  std::vector<int> shown;
  if (count <= 0) return shown;
  const double needed = widest + gap;
  int step = 1;
  for (int k = 0; step < count; step = niceStep(++k))
    if (step * spacing >= needed) break;
  for (int i = 0; i < count; i += step) shown.push_back(i);
  const int last = count - 1;
  if (shown.back() != last) {
    // The last always stands; a regular label too close to it gives way, the first never does
    // (when even the two ends cannot stand apart, the first alone is shown).
    while (shown.size() > 1 && (last - shown.back()) * spacing < needed) shown.pop_back();
    if ((last - shown.back()) * spacing >= needed) shown.push_back(last);
  }
  return shown;
}

int wholeTickStep(double top, double pixels, double minPixels) {
  if (top <= 0 || pixels <= 0) return 1;
  for (int k = 0;; ++k) {
    const int step = niceStep(k);
    if (step >= top || step * pixels / top >= minPixels) return step;
  }
}

std::vector<QRectF> pieLabelRects(const std::vector<double>& values, double labelRadius, const QSizeF& labelSize) {
  std::vector<QRectF> rects;
  rects.reserve(values.size());
  double total = 0;
  for (double v : values) total += std::max(0.0, v);
  double before = 0;
  for (double v : values) {
    const double share = total > 0 ? (before + std::max(0.0, v) / 2) / total : 0;
    before += std::max(0.0, v);
    // Degrees clockwise from twelve o'clock; an arm does not point straight down.
    double angle = share * 360;
    if (angle > 170 && angle < 180) angle = 170;
    if (angle > 180 && angle < 190) angle = 190;
    const double radians = angle * std::numbers::pi / 180;
    const QPointF end(labelRadius * std::sin(radians), -labelRadius * std::cos(radians));
    const double left = angle < 180 ? end.x() : end.x() - labelSize.width();
    rects.emplace_back(QPointF(left, end.y() - labelSize.height()), labelSize);
  }
  return rects;
}

std::vector<bool> pieLabelsShown(const std::vector<double>& values, double labelRadius, const QSizeF& labelSize,
                                 double gap) {
  const std::vector<QRectF> rects = pieLabelRects(values, labelRadius, labelSize);
  std::vector<size_t> bySize(values.size());
  std::iota(bySize.begin(), bySize.end(), size_t(0));
  std::stable_sort(bySize.begin(), bySize.end(), [&](size_t a, size_t b) { return values[a] > values[b]; });
  std::vector<bool> shown(values.size(), false);
  std::vector<QRectF> taken;
  for (size_t i : bySize) {
    if (values[i] <= 0) continue;
    const QRectF room = rects[i].adjusted(-gap, -gap, gap, gap);
    if (std::any_of(taken.begin(), taken.end(), [&](const QRectF& r) { return r.intersects(room); })) continue;
    shown[i] = true;
    taken.push_back(rects[i]);
  }
  return shown;
}

std::vector<Rgb> distinctColours(int count) {
  std::vector<Rgb> out;
  if (count <= 0) return out;
  // `count` hues evenly round the wheel, neighbouring hues in different lightness; slice i takes
  // hue (i x stride) mod count, the stride near two fifths of the round and sharing no factor
  // with the count, so that every hue is used once and neighbouring slices lie far apart.
  static const double lightness[] = {0.40, 0.62, 0.28};
  static const double saturation[] = {0.85, 0.75, 0.90};
  int stride = std::max(1, int(std::lround(count * 0.42)));
  while (stride > 1 && std::gcd(stride, count) != 1) --stride;
  for (int i = 0; i < count; ++i) {
    const int j = int(qint64(i) * stride % count);
    const double h = j * 360.0 / count;
    const double l = lightness[j % 3], s = saturation[j % 3];
    // HSL to RGB.
    const double c = (1 - std::fabs(2 * l - 1)) * s;
    const double x = c * (1 - std::fabs(std::fmod(h / 60.0, 2.0) - 1));
    const double m = l - c / 2;
    double r = 0, g = 0, b = 0;
    switch (int(h / 60.0) % 6) {
      case 0: r = c, g = x; break;
      case 1: r = x, g = c; break;
      case 2: g = c, b = x; break;
      case 3: g = x, b = c; break;
      case 4: r = x, b = c; break;
      default: r = c, b = x; break;
    }
    auto byte = [m](double v) { return Rgb(std::clamp(int(std::lround((v + m) * 255)), 0, 255)); };
    out.push_back(byte(r) << 16 | byte(g) << 8 | byte(b));
  }
  return out;
}

}  // namespace velmora::charts
