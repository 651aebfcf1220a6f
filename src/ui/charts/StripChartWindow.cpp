/*
 * Builds a parameter trend window from its entry in the strip table: one chart area per strip,
 * plotted once in the constructor, with a caption above or beside it. Clicks on strips that allow
 * them go to one of two replaceable functions.
 */
#include "ui/charts/StripChartWindow.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "app/AppContext.h"
#include "app/Session.h"
#include "ui/analysis/AnalysisOpeners.h"
#include "ui/charts/ChartSurface.h"

namespace velmora {

namespace {

// A caption beside a strip stands one character a line.
QString upright(const QString& text) {
  QStringList chars;
  for (const QChar c : text) chars << QString(c);
  return chars.join(QLatin1Char('\n'));
}

// The names of a strip's series in their colours, for the strips that plot two.
QString legend(const charts::StripSpec& spec) {
  QStringList items;
  // The colour is padded to six hex digits, as HTML needs: 0x00FF00 is written 00ff00, not ff00.
  // Names are escaped because the label reads them as rich text.
  for (const charts::StripSeriesSpec& s : spec.series)
    items << QStringLiteral("<span style=\"color:#%1\">&#9644;</span> %2")
                 .arg(s.color, 6, 16, QLatin1Char('0'))
                 .arg(s.name.toHtmlEscaped());
  return items.join(QStringLiteral("<br>"));
}

// What a screen reader calls a strip: its caption when that names a trend, else what it plots.
QString stripName(const charts::StripSpec& spec, QString caption) {
  if (caption.endsWith(QLatin1Char(':'))) caption.chop(1);
  if (caption.contains(QStringLiteral("走势"))) return caption;
  // A strip with one series is called by that series, one with several by its caption. A single
  // series named 和数 gives 和数走势.
  return (spec.series.size() == 1 ? spec.series[0].name : caption) + QStringLiteral("走势");
}

}  // namespace

StripChartWindow::StripChartWindow(AppContext& ctx, charts::StripWindow which, QWidget* parent)
    : ChartWindow(ctx, parent), spec_(charts::stripWindow(which)) {
  setObjectName(QString::fromLatin1(spec_.objectName));
  setWindowTitle(spec_.caption);
  openSumTrend = [this] { analysis::openSumTrend(context(), this); };
  openZonePie = [this] { analysis::openOccurrencePie(context(), this, false); };

  auto* grid = new QGridLayout(this);
  grid->setVerticalSpacing(4);
  const FigHistory& h = session().fig();
  int row = 0;
  for (const charts::StripSpec& s : spec_.strips) {
    auto* chart = new ChartSurface(this);
    chart->setObjectName(QString::fromLatin1(s.objectName));
    chart->setScaleMargin(32);
    chart->setPlot(charts::stripPlot(h, s, session().intBitnum()));
    // The caption is worked out from the finished plot, so setPlot has to come first.
    const QString captionText = charts::stripCaption(s, chart->plot());
    chart->setAccessibleName(stripName(s, captionText));
    chart->setContextMenuPassed(s.contextMenu);
    chart->setToolTip(s.tooltip);
    if (s.click != charts::StripClick::None) {
      chart->setClickable(true);
      const bool sum = s.click == charts::StripClick::SumTrend;
      // The function is looked up at the time of the click, so one assigned after construction
      // replaces the default.
      connect(chart, &ChartSurface::clicked, this, [this, sum] { (sum ? openSumTrend : openZonePie)(); });
    }
    auto* caption = new QLabel(this);
    caption->setObjectName(QStringLiteral("caption_%1").arg(QString::fromLatin1(s.objectName)));
    if (s.series.size() > 1) {
      caption->setTextFormat(Qt::RichText);
      caption->setText(legend(s));
    } else {
      caption->setText(spec_.captionsAbove || !spec_.uprightCaptions ? captionText : upright(captionText));
    }
    caption->setAlignment(Qt::AlignCenter);
    if (spec_.captionsAbove) {
      // Captions above take a row of their own: the first strip uses rows 0 and 1, the second 2
      // and 3. Captions beside share the chart's row.
      grid->addWidget(caption, row++, 0, Qt::AlignLeft);
      grid->addWidget(chart, row, 0);
    } else {
      grid->addWidget(caption, row, 0);
      grid->addWidget(chart, row, 1);
    }
    // Spare height is shared in proportion to the design heights, so strips of 200 and 100 grow
    // two to one. The increment moves on to the next strip's first row.
    grid->setRowStretch(row++, s.designHeight);
    strips_.push_back(chart);
  }
  // Column 1 holds the charts only when captions stand beside them; it then takes all the spare
  // width.
  if (!spec_.captionsAbove) grid->setColumnStretch(1, 1);
  resize(792, 567);
}

ChartSurface* StripChartWindow::strip(const QString& objectName) const {
  for (ChartSurface* s : strips_)
    if (s->objectName() == objectName) return s;
  return nullptr;
}

}  // namespace velmora
